!$CODE_UTF8
! The smallest case that casebuild compiles to its end.
[Description]
Smallest case
[Macro Variables]
[Main]
PrefixResFiles = base
TypeMesh = 1
WayOfSolve = 2
[Special Data]
[Parall]
[User Data]
[Internal Sources]
[PHI Variables]
Used(P)
[Solver]
[Control]
[Patches]
Box = Domain(2)
Probe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)
[Properties]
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
