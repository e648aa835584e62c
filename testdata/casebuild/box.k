!$CODE_UTF8
! An unstructured Cartesian case of water, 4 x 4 x 4 base cells with the default grid settings.
[Description]
Unstructured box
[Macro Variables]
[Main]
PrefixResFiles = box
TypeMesh = 3
WayOfSolve = 2
[Special Data]
[Parall]
[User Data]
[Internal Sources]
[XR Grid]
Zone(1) = 1, 4, 1, 1
[YFI Grid]
Zone(1) = 2, 4, 1, 1
[ZZ Grid]
Zone(1) = 4, 4, 1, 1
[PHI Variables]
Used(P)
[Solver]
[Control]
[Patches]
Box = Domain(10, Water)
Probe = PATCH(Probe, 7, 0.5, 1, 2, 0, 0, 0)
[Properties]
PROP("Water.Dens") = 1000
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
[Boundary Conditions]
[Sources]
