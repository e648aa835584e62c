subroutine solve_a
  use grid, only: nx
  implicit none
  print *, "solve_a! nx =", nx
end subroutine solve_a

subroutine solve_b
  use grid,only:nx
  use shared
  implicit none
  print *, nx, s
end subroutine solve_b
