!$CODE_UTF8
[Description]
A circular cylinder cut into the cells of an octree channel (IsCUTCELL), 3 sweeps.
[Macro Variables]
macro(U)
U = 0.01
[Main]
PrefixResFiles = cutcyl
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
[Special Data]
[PHI Variables]
Used(PF, UGX, UGY)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Init("UGX") = U
Init("UGY") = 0
[Solver]
MaxSweep = 3
FVESheme = 3
Eps = 1.0E-6
[XR Grid]
Zone(1) = 2, 8, 1, 1
[YFI Grid]
Zone(1) = 1, 4, 1, 1
[ZZ Grid]
Zone(1) = 0.05, 1, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
NoLayers = 1
IsCUTCELL = T
[Control]
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Visc") = 1.0E-3
[Patches]
Box = Domain(10, Water)
Rod = 2DPATCH(Rod, 2, 0, 0, 0, 1, 1, 0.05, circle, 3)
Inlet = PATCH(Inlet, 3, 0, 0, 0, 0, 1, 0.05)
Outlet = PATCH(Outlet, 3, 2, 0, 0, 0, 1, 0.05)
[Boundary Conditions]
COEF("Inlet.UGX") = BC_FIXVAL
VAL("Inlet.UGX") = U
COEF("Outlet.PF") = BC_FIXPRESS
VAL("Outlet.PF") = 0
[Sources]
[Parall]
[User Data]
[Internal Sources]
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
