!$CODE_UTF8
! The laminar pipe of the real-run fixture: a circle of radius 0.5 (48 sides) about (0.6, 0.6)
! cut from a Block domain 1.2 wide on 24 x 24 cells, two cells long along Z and periodic there,
! two layers of cut boundary-layer cells along its wall, the mass rate held by the Default
! model. Results and VTK files per cell.
[Description]
Real-run fixture: laminar pipe with cut boundary layers.
[Macro Variables]
[Main]
VariantTitle = "Pipe"
PrefixResFiles = pipe
WayOfSolve = 2
TypeMesh = 3
IsCycleBCZ = T
IsSteady = T
IsSaveVTKRES = T
[Special Data]
C("ModelMassRate") = "Default"
I("StepDPDZ") = 1
R("Relax.DPDZ") = 1
R("CorrEpsStopLES") = 1.0E-4
C("CBLpatch") = "Pipe"
R("CBLsize.Pipe") = 0.03
I("CBLNoSubCell.Pipe") = 2
R("CBLRadiusPIPE.Pipe") = 0.5
V("CBLCenterPIPE.Pipe") = 0.6, 0.6, 0
L("KRS.OUTCELL") = T
L("VTK.OUTCELL") = T
[PHI Variables]
Used(UGX, UGY, UGZ)
Solved("UGX") = F
Solved("UGY") = F
Init("UGZ") = 0
Relax("UGZ") = 1
MaxIter("UGZ") = 2000
Eps("UGZ") = 1.0E-7
[Solver]
MaxSweep = 60
Eps = 1.0E-9
[XR Grid]
Zone(1) = 1.2, 24, 1, 1
[YFI Grid]
Zone(1) = 1.2, 24, 1, 1
[ZZ Grid]
Zone(1) = 0.1, 2, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 0
IsNoRefZ = T
[Control]
MonX = 0.6
MonY = 0.6
MonZ = 0.05
[Properties]
PROP("Water.Dens") = 1
PROP("Water.Visc") = 1
[Patches]
Box = Domain(2)
Pipe = 2DPATCH(Pipe, 10, 0.1, 0.1, 0, 1, 1, 0.1, circle48, 3, Water)
[Parall]
TypeSplit = 1
[User Data]
[Internal Sources]
int(DEV_MODE, DEV_TG_MODE)
var(DEV_MASSRATEZ)
real(DEV_DPDZ)
DEV_MODE = 1
DEV_MASSRATEZ = 0.01
DEV_DPDZ = 8
DEV_TG_MODE = 0
[Boundary Conditions]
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
