!$CODE_UTF8
! The example cavity with a heated bottom wall and a source: the solver's reader of the
! conditions and sources holds the same tables serially and on several processes.
[Description]
Lid-driven cavity, Re = 100: a 2D square cavity, the lid moves along X.
[Macro Variables]
macro(L, Ulid, Nu)
macroint(N)
L = 0.1
Ulid = 0.001
Nu = 1.0E-6
N = 12
[Main]
VariantTitle = "Lid-driven cavity"
PrefixResFiles = heated
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[Special Data]
R("Lid.Speed") = Ulid
V("Lid.Direction") = 1, 0, 0
C("Case.Kind") = "cavity"
L("Lid.Moving") = Yes
I("Cells") = N
[PHI Variables]
Used(PF, UGX, UGY, TG)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Init("UGX") = 0
Init("UGY") = 0
MaxIter("PF") = 50
[Solver]
MaxSweep = 3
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
! the heat capacity and the thermal conductivity of the water
PROP("Water.CP") = 4180
PROP("Water.Cond") = 0.6
[Patches]
! a flow domain of water; the lid is the wall face at Y = L (type 3: a wall boundary surface)
Box = Domain(10, Water)
Lid = PATCH(Lid, 3, 0, L, 0, L, 0, 0.01)
Bot = PATCH(Bot, 3, 0, 0, 0, L, 0, 0.01)
[Boundary Conditions]
! the lid drags the water along X: UGX is held at Ulid on it (a coefficient of -1.0E30 holds a
! variable at its value); UGY asks for it by itself (WallFixNull) and is held at 0 on the lid
COEF("Lid.UGX") = -1.0E30
VAL("Lid.UGX") = Ulid
COEF("Bot.TG") = -1.0E30
VAL("Bot.TG") = 290
DH("Bot.TG") = 0.5
DH.C3("Bot.TG") = -2.5
[Sources]
COEF("UGX") = 0
VAL("UGX") = 2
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
