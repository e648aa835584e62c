!$CODE_UTF8
! The heated cavity of heated.k carrying the species C1 and C3: the reference enthalpies and the
! DH coefficients given by species digits 1 and 3 move to the concentration positions 1 and 2
! once during the solver's start-up.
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
PrefixResFiles = species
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
Used(PF, UGX, UGY, TG, C1, C3)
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
! the heat capacity and conductivity TG needs, and the heat capacities of the two species
PROP("Water.CP") = 4180
PROP("Water.Cond") = 0.6
PROP("Water.CP.C1") = 1000
PROP("Water.CP.C3") = 2000
! the species' diffusivities
PROP("Water.DDif.C1") = 1.0E-9
PROP("Water.DDif.C3") = 2.0E-9
H0G.C1 = 100
H0G.C3 = 300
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
