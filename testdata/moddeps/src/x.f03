module skipped03
  integer :: q = 0
end module skipped03
