!$CODE_UTF8
! User code of every kind: Virt and Exter values (one routine named twice), a porous
! interface, TKEFun, user events and user fields of a structured grid, user variables and
! subroutines, and names long enough for continued lines.
[Macro Variables]
[Main]
PrefixResFiles = usercode
TypeMesh = 1
WayOfSolve = 2
[Special Data]
[Parall]
[PHI Variables]
Used(P, UGX)
Init("P") = Virt(PInit)
Init("UGX") = Exter(initial_velocity_of_the_gas_along_the_first_axis_of_the_grid)
[Solver]
[Control]
[User Data]
var(HEATFLUX)
HEATFLUX = Virt(PInit)
[Internal Sources]
[VF PInit]
  subroutine PInit()
  end subroutine PInit
[VF BundleFace]
  subroutine BundleFace()
  end subroutine BundleFace
[VF OnInitRoutine]
  subroutine OnInitRoutine()
    HeatField = 0.0
  end subroutine OnInitRoutine
[Patches]
Box = Domain(10, Water)
B = PATCH(B, 9, 0, 0, 0, 1, 1, 1, *, Bundle)
[Properties]
PROP("Water.Dens") = 1000
[Boundary Conditions]
[Sources]
[Porous Models]
InterFace("Bundle") = Virt(BundleFace)
L2Model("Bundle") = Tubes
[Turbulence]
TKEFun = Exter(TurbulentEnergy)
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
OnInit = Virt(OnInitRoutine)
OnStop = Exter(USERSTOP)
[User Fortran Fields]
Fields = ArrCells(HeatField, heat_flux_through_the_faces_of_the_cell_in_watts_per_m2)
[User Fortran Variables]
  TYPE(TUserVariant) :: HEATFLUX
  REAL(4) :: Scale = 1.0
[User Fortran Subroutines]
  subroutine ScaleAll()
    HeatField = HeatField * Scale
  end subroutine ScaleAll
