! User code of a case, part 1: made by casebuild from this file (etc/mu.f90 of the install
! folder). A line that begins with a marker (!&DEFUD, !&DEFUS, !&VF, !&SETUSE, !&SETVF,
! !&SETALLOC, !&SETFREE) is replaced by what the case gives for it: the user fields and
! variables, the user subroutines, the bodies of the user routines, their declarations, the
! calls that bind them, and the allocation and release of the user fields.
module kvor_user_code
  use, intrinsic :: iso_c_binding
  use kvor_user_mn
!&DEFUD

contains

!&DEFUS
!&VF

  ! Binds the case's user routines and allocates its user fields; the solver calls it once at
  ! the start of a run.
  subroutine kvor_user_init() bind(C, name="kvor_user_init")
!&SETUSE
!&SETVF
!&SETALLOC
  end subroutine kvor_user_init

  ! Releases the user fields at the end of the run.
  subroutine kvor_user_free() bind(C, name="kvor_user_free")
!&SETFREE
  end subroutine kvor_user_free

end module kvor_user_code
