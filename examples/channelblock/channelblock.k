!$CODE_UTF8
! Channel with a square block: water enters the west end of a plane channel at a uniform
! velocity, flows past a square block on the channel's axis and leaves at the east end at a
! fixed pressure. At Re 30 (block side and inlet velocity) two eddies stand behind the block.
[Description]
Channel with a square block at Re 30: an open inlet, an outlet at a given pressure, two walls.
[Macro Variables]
! D block side, H channel height, L channel length, Xb distance of the block from the inlet
macro(D, H, L, Xb, Nu, Rho, Uin)
macroint(NX, NY)
D = 0.01
H = 4 * D
L = 20 * D
Xb = 5 * D
Nu = 1.0E-6
Rho = 1000
! the inlet velocity that makes Re = Uin * D / Nu = 30
Uin = 30 * Nu / D
! CVs along the channel and across it: 10 across the block
NX = 200
NY = 40
[Main]
VariantTitle = "Channel with a square block"
PrefixResFiles = channelblock
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
! the results as VTK files too, listed in channelblock.vtk.series for ParaView
IsSaveVTKRES = T
[Special Data]
! each linear solve goes to 0.01 of the sweep tolerance Eps
R("CorrEpsStopLES") = 0.01
[PHI Variables]
Used(PF, UGX, UGY)
! SIMPLE: velocities relaxed by 0.9, the pressure by 1 - 0.9
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
! the run starts from the inlet velocity everywhere
Init("UGX") = Uin
Init("UGY") = 0
MaxIter("PF") = 20
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 3000
FVESheme = 3
Eps = 1.0E-6
[XR Grid]
Zone(1) = L, NX, 1, 1
[YFI Grid]
Zone(1) = H, NY, 1, 1
[ZZ Grid]
Zone(1) = 0.01, 1, 1, 1
[Control]
! the monitor point: on the axis, one block side behind the block
MonX = Xb + 2 * D
MonY = 0.5 * H
[Properties]
PROP("Water.Dens") = Rho
PROP("Water.Visc") = Nu
[Patches]
Box = Domain(10, Water)
! the block: type 1, a blocked box whose surface is a wall
Block = PATCH(Block, 1, Xb, 0.5 * (H - D), 0, D, D, 0.01)
! inlet and outlet: type 4, open boundary faces (no wall) at X = 0 and X = L
Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, H, 0.01)
Outlet = PATCH(Outlet, 4, L, 0, 0, 0, H, 0.01)
! the channel's walls: type 3, walls at Y = 0 and Y = H
Bottom = PATCH(Bottom, 3, 0, 0, 0, L, 0, 0.01)
Top = PATCH(Top, 3, 0, H, 0, L, 0, 0.01)
[Boundary Conditions]
! inlet: the mass flux Rho * Uin enters through the face, at the velocity Uin
COEF("Inlet.PF") = BC_FIXMASS
VAL("Inlet.PF") = Rho * Uin
COEF("Inlet.UGX") = BC_FIXVAL
VAL("Inlet.UGX") = Uin
! outlet: the pressure is 0 there; the water leaves with the velocity it has
COEF("Outlet.PF") = BC_OUTPRESS
VAL("Outlet.PF") = 0
! the walls and the block hold the velocities at 0 by themselves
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
