MODULE Grid ! the grid of the case
  implicit none
  integer :: nx = 10
  interface foo_i
    module procedure foo
  end interface foo_i
contains
  subroutine foo(i)
    integer, intent(in) :: i
    print *, 'grid ! nx =', nx + i
  end subroutine foo
end module grid
