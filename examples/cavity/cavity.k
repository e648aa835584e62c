!$CODE_UTF8
! Lid-driven cavity: a square box of water whose top wall moves at constant speed.
[Description]
Lid-driven cavity, Re = 100: a 2D square cavity, the lid moves along X.
[Macro Variables]
macro(L, Ulid, Nu)
macroint(N)
L = 0.1
Ulid = 0.001
Nu = 1.0E-6
N = 40
[Main]
VariantTitle = "Lid-driven cavity"
PrefixResFiles = cavity
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[Special Data]
R("Lid.Speed") = Ulid
V("Lid.Direction") = 1, 0, 0
C("Case.Kind") = "cavity"
! each linear solve reduces its residual to 0.01 of the sweep tolerance: stopping it at the
! tolerance itself leaves the sweeps stalled just above it on fine grids
R("CorrEpsStopLES") = 0.01
L("Lid.Moving") = Yes
I("Cells") = N
[PHI Variables]
Used(PF, UGX, UGY)
! SIMPLE with the pressure relaxed by 1 minus the velocity relaxation
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Init("UGX") = 0
Init("UGY") = 0
! a few linear iterations per sweep are enough: the sweeps converge the coupled equations
MaxIter("PF") = 10
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 3000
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
[Control]
MonX = 0.05
MonY = 0.05
[Properties]
! water, with the kinematic viscosity Nu that makes Re = Ulid * L / Nu = 100
PROP("Water.Dens") = 1000
PROP("Water.Visc") = Nu
[Patches]
! a flow domain of water; the lid is the wall face at Y = L (type 3: a wall boundary surface),
! the bottom and the two sides are fixed walls (a block side without a wall patch lets the
! fluid slip along it)
Box = Domain(10, Water)
Lid = PATCH(Lid, 3, 0, L, 0, L, 0, 0.01)
Bottom = PATCH(Bottom, 3, 0, 0, 0, L, 0, 0.01)
West = PATCH(West, 3, 0, 0, 0, 0, L, 0.01)
East = PATCH(East, 3, L, 0, 0, 0, L, 0.01)
[Boundary Conditions]
! the lid drags the water along X: UGX is held at Ulid on it (the kind BC_FIXVAL holds a
! variable at its value); the velocities ask for it by themselves (WallFixNull) and are held at
! 0 on every other wall, UGY on the lid too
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
