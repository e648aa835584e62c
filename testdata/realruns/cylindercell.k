!$CODE_UTF8
! The cut-cell cylinder (cylinder.k) with its results and VTK values per cell (KRS.OUTCELL,
! VTK.OUTCELL).
[Description]
Real-run fixture: cut-cell cylinder in a channel, Re 20, values per cell.
[Macro Variables]
macro(D, Xc, Yc, Nu, Rho, Uin)
D = 0.05
Xc = 0.1
Yc = 0.1
Nu = 1.0E-6
Rho = 1000
Uin = 20 * Nu / D
[Main]
VariantTitle = "Cut-cell cylinder"
PrefixResFiles = cylinder
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
IsSaveVTKRES = T
[Special Data]
R("CorrEpsStopLES") = 0.01
I("StepOutSweepRES") = 20
L("KRS.OUTCELL") = T
L("VTK.OUTCELL") = T
[PHI Variables]
Used(PF, UGX, UGY, TG)
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Init("UGX") = Uin
Init("UGY") = 0
Init("TG") = 20
MaxIter("PF") = 20
MaxIter("UGX") = 5
MaxIter("UGY") = 5
TypeDiff("TG") = 3
NamDiff("TG") = "Cond"
[Solver]
MaxSweep = 60
Eps = 1.0E-12
[XR Grid]
Zone(1) = 0.4, 40, 1, 1
[YFI Grid]
Zone(1) = 0.2, 20, 1, 1
[ZZ Grid]
Zone(1) = 0.01, 1, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 1
NoLayers = 1
IsCUTCELL = T
[Control]
MonX = Xc + D
MonY = Yc
[Properties]
PROP("Water.Dens") = Rho
PROP("Water.Visc") = Nu
PROP("Water.CP") = 4180
PROP("Water.Cond") = 0.6
[Patches]
Box = Domain(10, Water)
Cylinder = 2DPATCH(Cylinder, 1, Xc - D / 2, Yc - D / 2, 0, D, D, 0.01, circle36, 3)
Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 0.2, 0.01)
Outlet = PATCH(Outlet, 4, 0.4, 0, 0, 0, 0.2, 0.01)
Bottom = PATCH(Bottom, 3, 0, 0, 0, 0.4, 0, 0.01)
Top = PATCH(Top, 3, 0, 0.2, 0, 0.4, 0, 0.01)
[Boundary Conditions]
COEF("Inlet.PF") = BC_FIXMASS
VAL("Inlet.PF") = Rho * Uin
COEF("Inlet.UGX") = BC_FIXVAL
VAL("Inlet.UGX") = Uin
COEF("Inlet.TG") = BC_FIXVAL
VAL("Inlet.TG") = 20
COEF("Outlet.PF") = BC_OUTPRESS
VAL("Outlet.PF") = 0
COEF("Cylinder.TG") = BC_FIXVAL
VAL("Cylinder.TG") = 30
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
