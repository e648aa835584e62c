!$CODE_UTF8
! A steady Cartesian case with constant values only.
[Description]
Steady case for the compiled-case golden files.
[Macro Variables]
macro(Uin)
Uin = 0.25
[Main]
VariantTitle = "Steady channel"
PrefixResFiles = Steady
NameStart = Start/Old
StartMode = 2
WayOfSolve = 3
TypeFlowPhase = 1
TypeMesh = 1
TimeSolution = 10
IsSteady = T
IsCycleBCX = Y
IsBinFormat = F
IsSaveVTKbin = N
IsSaveVTKRES = T
StepOutCP = 50
ModelCellToNodes = 2
Misspelled = 7
[Special Data]
R("Speed") = Uin
[Parall]
[PHI Variables]
Used(P, UGX, UGY, UGZ)
Used(TG, KTUR, EPSTUR, C1, Melt)
Relax("P") = 0.3
Init("UGX") = Const(Uin * 2)
Init("TG") = 20
TypeDiff("TG") = 2
TypeDiff("C1") = 2
Eps("UGY") = 1.0E-3
MaxIter("P") = -5
Solved("C1") = No
LESSolver("P") = "BiCG"
FVESheme("UGX") = 3
NamDiffY("UGZ") = "Visc2"
[Solver]
MaxSweep = 250
TypeEndSweep = 3
Eps = 1.0E-6
LESSolver = "AMG"
XpfZERO = 0.5
[Control]
TimeOutSweep = 0.5
MonX = 1.234567E+06
NoDialogSweep = 5
[User Data]
[Internal Sources]
[Patches]
Box = Domain(2)
Probe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)
[XR Grid]
Zone(1) = 1, 4, 1, 1
[YFI Grid]
Zone(1) = 0.5, 2, 1, 1
[ZZ Grid]
Zone(1) = 2, 3, 1, 1
[Properties]
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
[Boundary Conditions]
[Sources]
