!$CODE_UTF8
[Description]
The lid-driven cavity on an octree grid of 4 x 4 cells refined once at the walls, 3 sweeps.
[Macro Variables]
macro(L, Ulid, Nu)
macroint(N)
L = 0.1
Ulid = 0.001
Nu = 1.0E-6
N = 4
[Main]
VariantTitle = "Lid-driven cavity, octree grid"
PrefixResFiles = cavityoct
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
[Special Data]
R("Lid.Speed") = Ulid
V("Lid.Direction") = 1, 0, 0
C("Case.Kind") = "cavity"
R("CorrEpsStopLES") = 0.01
L("Lid.Moving") = Yes
I("Cells") = N
[PHI Variables]
Used(PF, UGX, UGY)
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Init("UGX") = 0
Init("UGY") = 0
MaxIter("PF") = 20
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 3
FVESheme = 3
Eps = 1.0E-6
XpfZERO = 0.5 * L
YpfZERO = 0.5 * L
[XR Grid]
Zone(1) = L, N, 1, 1
[YFI Grid]
Zone(1) = L, N, 1, 1
[ZZ Grid]
Zone(1) = 0.01, 1, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
NoLayers = 1
[Control]
MonX = 0.05
MonY = 0.05
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Visc") = Nu
[Patches]
Box = Domain(10, Water)
Lid = PATCH(Lid, 3, 0, L, 0, L, 0, 0.01)
Bottom = PATCH(Bottom, 3, 0, 0, 0, L, 0, 0.01)
West = PATCH(West, 3, 0, 0, 0, 0, L, 0.01)
East = PATCH(East, 3, L, 0, 0, 0, L, 0.01)
[Boundary Conditions]
COEF("Lid.UGX") = BC_FIXVAL
VAL("Lid.UGX") = Ulid
[Sources]
[Parall]
TypeSplit = 1
[User Data]
real(Uref)
Uref = Ulid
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
