subroutine report
  use, intrinsic :: iso_fortran_env, only: output_unit
  use iso_c_binding
  implicit none
  write (output_unit, *) 'report', c_int
end subroutine report
