!$CODE_UTF8
[Description]
A sphere (sphere.tri) cut into the cells of a 3-D octree box, flow at rest, 2 sweeps.
[Macro Variables]
macro(U)
U = 0
[Main]
PrefixResFiles = cutsphere
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
[Special Data]
[PHI Variables]
Used(PF, UGX, UGY, UGZ)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Init("UGX") = U
Init("UGY") = 0
Init("UGZ") = 0
Relax("UGZ") = 0.7
[Solver]
MaxSweep = 2
FVESheme = 3
Eps = 1.0E-6
[XR Grid]
Zone(1) = 2, 4, 1, 1
[YFI Grid]
Zone(1) = 2, 4, 1, 1
[ZZ Grid]
Zone(1) = 2, 4, 1, 1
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
Ball = 3DPATCH(Ball, 2, 0.5, 0.5, 0.5, 1, 1, 1, sphere)
[Boundary Conditions]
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
