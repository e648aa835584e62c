!$CODE_UTF8
! The octree heated cavity (heatcavoct.k) in text form: grid and results files written as text
! (IsBinFormat = F), the results per cell (KRS.OUTCELL) beside the VTK cell values.
[Description]
Real-run fixture: differentially heated cavity, Ra 1e4, octree of 20 x 20 base cells, text files.
[Macro Variables]
macro(Ra, Pr)
macroint(N)
Ra = 1.0E4
Pr = 0.71
N = 20
[Main]
VariantTitle = "Heated cavity, octree grid"
PrefixResFiles = heatcavoct
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
IsSaveVTKRES = T
IsBinFormat = F
[Special Data]
L("KRS.OUTCELL") = T
R("CorrEpsStopLES") = 0.01
L("VTK.OUTCELL") = T
I("StepOutSweepRES") = 50
L("IsDebugSweepInfo") = T
[PHI Variables]
Used(PF, UGX, UGY, TG)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Init("UGX") = 0
Init("UGY") = 0
Init("TG") = 0.5
MaxIter("PF") = 50
TypeDiff("TG") = 3
NamDiff("TG") = "Cond"
FVESheme("UGX") = 3
FVESheme("UGY") = 3
FVESheme("TG") = 3
[Solver]
! never converged before the sweep limit: every run saves at sweeps 50, 100 and 150
MaxSweep = 150
Eps = 1.0E-12
XpfZERO = 0.5
YpfZERO = 0.5
[XR Grid]
Zone(1) = 1, N, 1, 1
[YFI Grid]
Zone(1) = 1, N, 1, 1
[ZZ Grid]
Zone(1) = 0.1, 1, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
NoLayers = 1
[Control]
MonX = 0.5
MonY = 0.5
[Properties]
PROP("Fluid.Dens") = 1
PROP("Fluid.Visc") = Pr
PROP("Fluid.CP") = 1
PROP("Fluid.Cond") = 1
PROP("Fluid.BetaT") = 1
[Patches]
Box = Domain(10, Fluid)
Hot = PATCH(Hot, 3, 0, 0, 0, 0, 1, 0.1)
Cold = PATCH(Cold, 3, 1, 0, 0, 0, 1, 0.1)
Bottom = PATCH(Bottom, 3, 0, 0, 0, 1, 0, 0.1)
Top = PATCH(Top, 3, 0, 1, 0, 1, 0, 0.1)
[Boundary Conditions]
COEF("Hot.TG") = BC_FIXVAL
VAL("Hot.TG") = 1
COEF("Cold.TG") = BC_FIXVAL
VAL("Cold.TG") = 0
[Sources]
[Parall]
TypeSplit = 1
[User Data]
[Internal Sources]
integer(ArxForce)
real(AGravY, TArx)
ArxForce = 2
AGravY = -Ra * Pr
TArx = 0.5
[Porous Models]
[Turbulence]
[User Variables]
! the temperature above its mean, saved with the results
Used(DTG)
Calc("DTG") = MyTable(TG, 0, -0.5, 1, 0.5)
EntryCalc("DTG") = setof(2, 6)
[User Scalars]
Used(Rayleigh)
Calc("Rayleigh") = Ra
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
