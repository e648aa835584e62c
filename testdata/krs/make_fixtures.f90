! Writes the KRS fixtures of this folder with gfortran's own record transfers, independently of
! the suite's writer: binary files as unformatted streams, text files as formatted records.
!   gfortran -o /tmp/make_fixtures make_fixtures.f90 && (cd testdata/krs && /tmp/make_fixtures)
program make_fixtures
  implicit none
  real(4) :: relax(3) = (/ 0.7, 0.3, 1.0 /)
  real(4) :: dev(8) = (/ 101325.0, -0.5, 0.0, 20.0, 25.0, 1500.0, 0.0, 180.0 /)
  real(4) :: scal(2) = (/ 1.5, -2.0 /)
  real(4) :: relax2(2) = (/ 0.5, 0.8 /)
  real(4) :: dev0(8) = 0.0
  real(4) :: empty(0)
  integer(4) :: hs(13) = (/ 1, 1, 12, 8, 1, 0, 0, 3, 1, 0, 8, 10, 3 /)
  integer(4) :: hu(13) = (/ 3, 2, 4, 4, 2, 10, 20, 3, 0, 2, 8, 7, 12 /)
  integer(4) :: hf(13) = (/ 1, 1, 8, 3, 1, 0, 0, 2, 0, 0, 8, 0, 0 /)
  real(4) :: v(8, 3)
  integer :: ix, iy, k

  call header('struct_u0.krs', .true., 0.1, hs, 0.01, 0.2, relax, dev, empty)
  call header('struct_u0_text.krs', .false., 0.1, hs, 0.01, 0.2, relax, dev, empty)
  call header('unstruct_u2.krs', .true., 1.0e5, hu, 0.5, 1.0e5, relax, dev, scal)
  call header('unstruct_u2_text.krs', .false., 1.0e5, hu, 0.5, 1.0e5, relax, dev, scal)

  ! A structured 8 x 3 x 1 grid, steady final save (time 0), two PHI variables whose value at
  ! (ix, iy) is ix + 10 iy + 100 k for variable k; NX lines of 8 values.
  call header('field_8x3.krs', .true., 0.0, hf, 1.0e20, 0.0, relax2, dev0, empty)
  call header('field_8x3_text.krs', .false., 0.0, hf, 1.0e20, 0.0, relax2, dev0, empty)
  open(10, file='field_8x3.krs', access='stream', form='unformatted', position='append')
  open(11, file='field_8x3_text.krs', form='formatted', position='append')
  do k = 1, 2
    do iy = 1, 3
      do ix = 1, 8
        v(ix, iy) = real(ix + 10 * iy + 100 * k)
      end do
      write(10) v(:, iy)
      write(11, '(6E13.6)') v(:, iy)
    end do
  end do
  close(10)
  close(11)

contains

  subroutine header(name, bin, time, h, dtime, nexts, rel, dv, us)
    character(*), intent(in) :: name
    logical, intent(in) :: bin
    real(4), intent(in) :: time, dtime, nexts, rel(:), dv(:), us(:)
    integer(4), intent(in) :: h(13)
    character(12) :: kind, ttext
    write(ttext, '(g12.5)') time
    if (bin) then
      kind = '$B$KRS$3.01$'
      open(10, file=name, access='stream', form='unformatted', status='replace')
      write(10) kind, ttext, time, h, dtime, nexts, rel, dv
      if (size(us) > 0) write(10) us
    else
      kind = '$T$KRS$3.01$'
      open(10, file=name, form='formatted', status='replace')
      write(10, '(A)') kind
      write(10, '(A)') ttext
      write(10, '(E13.6)') time
      write(10, '(8I10)') h
      write(10, '(6E13.6)') dtime, nexts
      write(10, '(6E13.6)') rel
      write(10, '(6E13.6)') dv
      if (size(us) > 0) write(10, '(6E13.6)') us
    end if
    close(10)
  end subroutine header

end program make_fixtures
