[Macro Variables]
[Main]
PrefixResFiles = t
TypeMesh = 3
WayOfSolve = 2
[Special Data]
C("CBLpatch") = "Low"
R("CBLsize.Low") = 0.3
I("CBLNoSubCell.Low") = 2
[Parall]
[PHI Variables]
Used(P)
[Solver]
[Control]
MonX = 1.5
MonY = 2.5
MonZ = 0.5
[User Data]
[Internal Sources]
[XR Grid]
Zone(1) = 3, 3, 1, 1
[YFI Grid]
Zone(1) = 5, 5, 1, 1
[ZZ Grid]
Zone(1) = 4, 4, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 0
IsNoRefZ = T
AlgoSFC = 2
[Patches]
Box = Domain(10, Water)
Low = 2DPATCH(Low, 2, 0, 0, 0, 3, 1.3, 4, square, 3)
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
