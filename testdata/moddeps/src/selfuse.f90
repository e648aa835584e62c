module own
  implicit none
  integer :: k = 3
end module own

subroutine useown
  use own
  implicit none
  print *, k
end subroutine useown
