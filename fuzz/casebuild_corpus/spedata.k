[Macro Variables]
macro(h)
h = 0.5
[Main]
PrefixResFiles = spe
TypeMesh = 1
WayOfSolve = 2
[Special Data]
R("Gap") = h
C("Txt") = "a, b"
C("Cut") = a, b
V("Dir") = 1, 0, h
L("On") = .true.
I("N") = 3
R("gap") = 2
L("Off") = No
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
