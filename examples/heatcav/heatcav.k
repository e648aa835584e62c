!$CODE_UTF8
! Differentially heated cavity: a square box of water, the west wall hot, the east wall cold.
[Description]
Heated cavity: a 2D square cavity of water between a hot and a cold vertical wall.
[Macro Variables]
macro(L, Th, Tc)
macroint(N)
L = 0.1
Th = 30
Tc = 10
N = 40
[Main]
VariantTitle = "Heated cavity"
PrefixResFiles = heatcav
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[Special Data]
! each linear solve reduces its residual to 0.01 of the sweep tolerance
R("CorrEpsStopLES") = 0.01
[PHI Variables]
Used(PF, UGX, UGY, TG)
! SIMPLE with the pressure relaxed by 1 minus the velocity relaxation
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Init("UGX") = 0
Init("UGY") = 0
Init("TG") = 20
! a few linear iterations per sweep are enough: the sweeps converge the coupled equations
MaxIter("PF") = 10
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 500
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
PROP("Water.Dens") = 1000
PROP("Water.Visc") = 1.0E-6
! the heat capacity and the thermal conductivity of the water
PROP("Water.CP") = 4180
PROP("Water.Cond") = 0.6
[Patches]
! a flow domain of water; the hot wall is the face at X = 0, the cold wall the face at X = L
Box = Domain(10, Water)
Hot = PATCH(Hot, 3, 0, 0, 0, 0, L, 0.01)
Cold = PATCH(Cold, 3, L, 0, 0, 0, L, 0.01)
[Boundary Conditions]
! the wall temperatures are held (the kind BC_FIXVAL holds a variable at its value)
COEF("Hot.TG") = BC_FIXVAL
VAL("Hot.TG") = Th
COEF("Cold.TG") = BC_FIXVAL
VAL("Cold.TG") = Tc
[Sources]
[Parall]
TypeSplit = 1
[User Data]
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
