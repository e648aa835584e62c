!$CODE_UTF8
[Description]
The heated cavity of 5 x 5 CVs, 4 sweeps, its grid and results files in text form.
[Macro Variables]
macro(L, Th, Tc)
macroint(N)
L = 0.1
Th = 30
Tc = 10
N = 5
[Main]
VariantTitle = "Heated cavity"
PrefixResFiles = heatcav
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
IsBinFormat = F
[Special Data]
[PHI Variables]
Used(PF, UGX, UGY, TG)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Init("UGX") = 0
Init("UGY") = 0
Init("TG") = 20
MaxIter("PF") = 50
[Solver]
MaxSweep = 4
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
PROP("Water.CP") = 4180
PROP("Water.Cond") = 0.6
[Patches]
Box = Domain(10, Water)
Hot = PATCH(Hot, 3, 0, 0, 0, 0, L, 0.01)
Cold = PATCH(Cold, 3, L, 0, 0, 0, L, 0.01)
[Boundary Conditions]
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
