! First template: copied line by line, without trailing blanks.
module first

  integer :: n = 1
end module first
