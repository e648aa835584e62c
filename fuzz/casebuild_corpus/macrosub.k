! A case whose macro-sub file pipes.km (block Variant1) feeds [Parall] and [User Data].
[Macro Sub]
! a line without a bracket is no entry; the closing bracket may be left out
No entry here
Pipes(Variant1   ! the case block
[Macro Variables]
[Main]
PrefixResFiles = msub
TypeMesh = 1
WayOfSolve = 2
[Special Data]
[Parall]
NoSubDomX = 2
[User Data]
real(a)
a = 1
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
