[Macro Variables]
[Main]
PrefixResFiles = t
TypeMesh = 3
WayOfSolve = 2
[Special Data]
[Parall]
[PHI Variables]
Used(P)
[Solver]
[Control]
[User Data]
[Internal Sources]
[XR Grid]
Zone(1) = 1, 8, 1, 1
[YFI Grid]
Zone(1) = 1, 8, 1, 1
[ZZ Grid]
Zone(1) = 1, 8, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
[Patches]
Box = Domain(10, Water)
Cube = PATCH(Cube, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)
[Properties]
PROP("Water.Dens") = 1000
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[Boundary Conditions]
[Sources]
[User Fortran Variables]
[User Fortran Subroutines]
