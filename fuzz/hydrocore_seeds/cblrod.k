!$CODE_UTF8
[Description]
Boundary-layer cells (CBL) along a square rod on the octree grid; conduction of TG, 3 sweeps.
[Macro Variables]
[Main]
PrefixResFiles = cblrod
TypeMesh = 3
WayOfSolve = 2
IsSteady = T
[Special Data]
C("CBLpatch") = "Low"
R("CBLsize.Low") = 0.3
I("CBLNoSubCell.Low") = 2
[Parall]
[PHI Variables]
Used(TG)
Init("TG") = 20
[Solver]
MaxSweep = 3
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
[Patches]
Box = Domain(10, Water)
Low = 2DPATCH(Low, 2, 0, 0, 0, 3, 1.3, 4, square, 3)
Top = PATCH(Top, 3, 0, 5, 0, 3, 0, 4)
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Cp") = 4200
PROP("Water.Cond") = 0.6
[Boundary Conditions]
COEF("Top.TG") = BC_FIXVAL
VAL("Top.TG") = 30
[Sources]
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
