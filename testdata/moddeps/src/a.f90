module shared
  implicit none
  integer :: s = 1
end module shared
