!$CODE_UTF8
! Steady flow past a circular cylinder at Re 40 on the octree grid with cut cells. The flow is
! symmetric about the channel's axis, so the case holds the upper half of the channel: the axis
! is the lower face of the domain, a face without a patch, where the water slides (a symmetry
! plane). The cylinder's contour is the circle of cylinder.2gr with its centre on that plane.
[Description]
Cylinder at Re 40 in a channel: octree grid refined to D/16 at the wall, cut cells.
[Macro Variables]
macro(D, Nu, Rho, Uin, L, H, Xc, DZ)
D = 0.01
Nu = 1.0E-6
Rho = 1000
! Re = Uin * D / Nu = 40
Uin = 40 * Nu / D
! 20 D before the cylinder, 20 D behind it, 20 D from the axis to the upper face
L = 40 * D
H = 20 * D
Xc = 20 * D
DZ = 0.01
[Main]
VariantTitle = "Cylinder, Re 40, octree grid with cut cells"
PrefixResFiles = cylinder
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
IsSaveVTKRES = T
IsSaveVTKgrid = T
[Special Data]
! each linear solve reduces its residual to 0.01 of the sweep tolerance
R("CorrEpsStopLES") = 0.01
! the wake: cells of level 4 (D/16) at least, from D before the centre to 4 D behind it
I("MINLEVEL.Wake") = 4
[PHI Variables]
Used(PF, UGX, UGY)
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Init("UGX") = Uin
MaxIter("PF") = 20
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 2000
FVESheme = 3
Eps = 1.0E-5
[XR Grid]
! base cells of size D
Zone(1) = L, 40, 1, 1
[YFI Grid]
Zone(1) = H, 20, 1, 1
[ZZ Grid]
! one cell across: a 2-D case
Zone(1) = DZ, 1, 1, 1
[Unstructed Cartesian Grid]
! the cells the cylinder's wall crosses are split 4 times (D/16), with 2 layers of neighbours
! at every level; the inlet and the outlet are not refined (BSLevel 0)
MaxLevel = 4
NoLayers = 2
BSLevel = 0
IsCUTCELL = T
[Control]
MonX = Xc + D
MonY = 0.25 * D
[Properties]
PROP("Water.Dens") = Rho
PROP("Water.Visc") = Nu
[Patches]
Box = Domain(10, Water)
! a Block(Wall) body: the circle of cylinder.2gr fitted into the box D x D around (Xc, 0),
! extruded along Z (axis 3); its lower half lies outside the domain
Cyl = 2DPATCH(Cyl, 1, Xc - D / 2, -D / 2, 0, D, D, DZ, cylinder, 3)
! the region refined by MINLEVEL.Wake
Wake = PATCH(Wake, 5, Xc - D, 0, 0, 5 * D, D, DZ)
Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, H, DZ)
Outlet = PATCH(Outlet, 4, L, 0, 0, 0, H, DZ)
[Boundary Conditions]
! a uniform inflow: the mass flux and both velocity components given
COEF("Inlet.PF") = BC_FIXMASS
VAL("Inlet.PF") = Rho * Uin
COEF("Inlet.UGX") = BC_FIXVAL
VAL("Inlet.UGX") = Uin
COEF("Inlet.UGY") = BC_FIXVAL
VAL("Inlet.UGY") = 0
COEF("Outlet.PF") = BC_OUTPRESS
VAL("Outlet.PF") = 0
[Sources]
[Parall]
[User Data]
[Internal Sources]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
