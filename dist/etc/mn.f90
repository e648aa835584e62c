! User code of a case, part 0: the solver's side of the user code. casebuild copies this file
! (etc/mn.f90 of the install folder) into the first user-code source; the second source uses
! its module. The routines are thin wrappers over the solver's C interface: integers by
! reference, REAL(4) as float, a text as its address and its length.
module kvor_user_mn
  use, intrinsic :: iso_c_binding
  implicit none

  ! A variant value of a user section whose user routine the solver binds: the solver keeps
  ! the value behind the handle.
  type :: TUserVariant
    type(c_ptr) :: handle = c_null_ptr
  end type TUserVariant

  ! The variant keys of the user sections whose routines the solver binds by name.
  type(TUserVariant) :: NUTVAR, CTMUVAR, DEV_MASSRATEZ

  ! The user routines of the solver's events and of the turbulent kinetic energy.
  procedure(), pointer :: FOnInput => null()
  procedure(), pointer :: FOnInit => null()
  procedure(), pointer :: FBeforeSweep => null()
  procedure(), pointer :: FAfterSweep => null()
  procedure(), pointer :: FBeforeTime => null()
  procedure(), pointer :: FAfterTime => null()
  procedure(), pointer :: FOnReport => null()
  procedure(), pointer :: FOnLESolver => null()
  procedure(), pointer :: FOnStop => null()
  procedure(), pointer :: FOnResume => null()
  procedure(), pointer :: FTKEFUN => null()

  interface
    subroutine c_set_obj_variant_sub(label, nlabel, p, q, sub) &
        bind(C, name="kvor_set_obj_variant_sub")
      import :: c_char, c_int, c_funptr
      character(kind=c_char), intent(in) :: label(*)
      integer(c_int), intent(in) :: nlabel, p, q
      type(c_funptr), value :: sub
    end subroutine c_set_obj_variant_sub

    subroutine c_set_one_variant_sub(name, nname, handle, sub) &
        bind(C, name="kvor_set_one_variant_sub")
      import :: c_char, c_int, c_ptr, c_funptr
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int), intent(in) :: nname
      type(c_ptr), intent(inout) :: handle
      type(c_funptr), value :: sub
    end subroutine c_set_one_variant_sub

    subroutine c_set_fs_model_virtual(model, sub) bind(C, name="kvor_set_fs_model_virtual")
      import :: c_int, c_funptr
      integer(c_int), intent(in) :: model
      type(c_funptr), value :: sub
    end subroutine c_set_fs_model_virtual

    function c_stk_alloc_cells(name, nname, nx, ny, nz) result(cells) &
        bind(C, name="kvor_stk_alloc_cells")
      import :: c_char, c_int, c_ptr
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int), intent(in) :: nname
      integer(c_int), intent(out) :: nx, ny, nz
      type(c_ptr) :: cells
    end function c_stk_alloc_cells

    function c_usk_alloc_cells(name, nname, ncells) result(cells) &
        bind(C, name="kvor_usk_alloc_cells")
      import :: c_char, c_int, c_ptr
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int), intent(in) :: nname
      integer(c_int), intent(out) :: ncells
      type(c_ptr) :: cells
    end function c_usk_alloc_cells

    subroutine c_free_cells(cells) bind(C, name="kvor_free_cells")
      import :: c_ptr
      type(c_ptr), value :: cells
    end subroutine c_free_cells
  end interface

contains

  ! Binds the user routine of a variant value of a case object: its label and two numbers.
  subroutine acSetObjVariantSub(label, p, q, sub)
    character(len=*), intent(in) :: label
    integer, intent(in) :: p, q
    external :: sub
    call c_set_obj_variant_sub(label, len(label, kind=c_int), int(p, c_int), int(q, c_int), &
                               c_funloc(sub))
  end subroutine acSetObjVariantSub

  ! Binds the user routine of a variant key of a user section to the key's variable.
  subroutine acSetOneVariantSub(name, var, sub)
    character(len=*), intent(in) :: name
    type(TUserVariant), intent(inout) :: var
    external :: sub
    call c_set_one_variant_sub(name, len(name, kind=c_int), var%handle, c_funloc(sub))
  end subroutine acSetOneVariantSub

  ! Binds the user routine of the interface of porous model number model.
  subroutine acSetFSmodelVirtual(model, sub)
    integer, intent(in) :: model
    external :: sub
    call c_set_fs_model_virtual(int(model, c_int), c_funloc(sub))
  end subroutine acSetFSmodelVirtual

  ! A user field over the cells of the structured grid, kept by the solver under its name.
  subroutine stkAllocCells(name, cells)
    character(len=*), intent(in) :: name
    real(4), pointer :: cells(:,:,:)
    integer(c_int) :: nx, ny, nz
    type(c_ptr) :: p
    p = c_stk_alloc_cells(name, len(name, kind=c_int), nx, ny, nz)
    call c_f_pointer(p, cells, [nx, ny, nz])
  end subroutine stkAllocCells

  ! A user field over the cells of the unstructured grid, kept by the solver under its name.
  subroutine uskAllocCells(name, cells)
    character(len=*), intent(in) :: name
    real(4), pointer :: cells(:)
    integer(c_int) :: ncells
    type(c_ptr) :: p
    p = c_usk_alloc_cells(name, len(name, kind=c_int), ncells)
    call c_f_pointer(p, cells, [ncells])
  end subroutine uskAllocCells

  subroutine stkFREECells(cells)
    real(4), pointer :: cells(:,:,:)
    if (.not. associated(cells)) return
    call c_free_cells(c_loc(cells))
    nullify(cells)
  end subroutine stkFREECells

  subroutine uskFREECells(cells)
    real(4), pointer :: cells(:)
    if (.not. associated(cells)) return
    call c_free_cells(c_loc(cells))
    nullify(cells)
  end subroutine uskFREECells

  ! The user routine bound to event id (1 OnInput ... 10 OnResume) or, for id 11, to the
  ! turbulent kinetic energy; a null pointer when none is bound.
  function kvor_user_procedure(id) result(f) bind(C, name="kvor_user_procedure")
    integer(c_int), intent(in) :: id
    type(c_funptr) :: f
    f = c_null_funptr
    select case (id)
    case (1)
      if (associated(FOnInput)) f = c_funloc(FOnInput)
    case (2)
      if (associated(FOnInit)) f = c_funloc(FOnInit)
    case (3)
      if (associated(FBeforeSweep)) f = c_funloc(FBeforeSweep)
    case (4)
      if (associated(FAfterSweep)) f = c_funloc(FAfterSweep)
    case (5)
      if (associated(FBeforeTime)) f = c_funloc(FBeforeTime)
    case (6)
      if (associated(FAfterTime)) f = c_funloc(FAfterTime)
    case (7)
      if (associated(FOnReport)) f = c_funloc(FOnReport)
    case (8)
      if (associated(FOnLESolver)) f = c_funloc(FOnLESolver)
    case (9)
      if (associated(FOnStop)) f = c_funloc(FOnStop)
    case (10)
      if (associated(FOnResume)) f = c_funloc(FOnResume)
    case (11)
      if (associated(FTKEFUN)) f = c_funloc(FTKEFUN)
    end select
  end function kvor_user_procedure

end module kvor_user_mn
