!$CODE_UTF8
[Description]
A channel periodic along X with a block on its floor, driven by a source of UGX, 3 sweeps.
[Macro Variables]
macro(U)
U = 0.001
[Main]
PrefixResFiles = cyclic
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
IsCycleBCX = T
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
XpfZERO = 0.1
YpfZERO = 0.9
[XR Grid]
Zone(1) = 2, 8, 1, 1
[YFI Grid]
Zone(1) = 1, 4, 1, 1
[ZZ Grid]
Zone(1) = 0.05, 1, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
NoLayers = 1
[Control]
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Visc") = 1.0E-3
[Patches]
Box = Domain(10, Water)
Step = PATCH(Step, 2, 0.75, 0, 0, 0.5, 0.25, 0.05)
Floor = PATCH(Floor, 3, 0, 0, 0, 2, 0, 0.05)
Roof = PATCH(Roof, 3, 0, 1, 0, 2, 0, 0.05)
[Boundary Conditions]
[Sources]
COEF("UGX") = SR_FIXSOURCE
VAL("UGX") = 0.01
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
