!$CODE_UTF8
! Steady flow past a sphere at Re 100 on the octree grid with cut cells, about 10^5 cells,
! compiled for 4 processes: casebuild sphere.k -p:4, then mpirun -np 4 hydrocore sphere.kid -p:
! The sphere is the closed surface of sphere.stl fitted into the box of its 3DPATCH.
[Description]
Sphere at Re 100 in a box: octree grid refined to D/32 at the wall, cut cells.
[Macro Variables]
macro(D, Nu, Rho, Uin, B, Xc, Yc, Zc)
macroint(NX, NY)
D = 0.01
Nu = 1.0E-6
Rho = 1000
! Re = Uin * D / Nu = 100
Uin = 100 * Nu / D
! base cells of size B = 2 D: 12 along X (24 D), 8 across Y and Z (16 D)
B = 2 * D
NX = 12
NY = 8
! the centre: 6 D behind the inlet, on the axis of the box
Xc = 6 * D
Yc = 8 * D
Zc = 8 * D
[Main]
VariantTitle = "Sphere, Re 100, octree grid with cut cells"
PrefixResFiles = sphere
WayOfSolve = 2
TypeMesh = 3
IsSteady = T
IsSaveVTKRES = T
[Special Data]
R("CorrEpsStopLES") = 0.01
! the near wake: cells of level 5 (D/16) at least, 3 D long behind the centre
I("MINLEVEL.Wake") = 5
[PHI Variables]
Used(PF, UGX, UGY, UGZ)
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
Relax("UGZ") = 0.9
Init("UGX") = Uin
MaxIter("PF") = 20
MaxIter("UGX") = 5
MaxIter("UGY") = 5
MaxIter("UGZ") = 5
[Solver]
MaxSweep = 1000
FVESheme = 3
Eps = 1.0E-5
[XR Grid]
Zone(1) = NX * B, NX, 1, 1
[YFI Grid]
Zone(1) = NY * B, NY, 1, 1
[ZZ Grid]
Zone(1) = NY * B, NY, 1, 1
[Unstructed Cartesian Grid]
! the cells the sphere's surface crosses are split 6 times (B/64 = D/32), with 2 layers of
! neighbours at every level; the inlet and the outlet are not refined (BSLevel 0); METIS
! cuts the cells into the -p: sub-domains (AlgoSFC 1), which numbers them part by part
MaxLevel = 6
NoLayers = 2
BSLevel = 0
IsCUTCELL = T
AlgoSFC = 1
[Control]
MonX = Xc + D
MonY = Yc
MonZ = Zc
[Properties]
PROP("Water.Dens") = Rho
PROP("Water.Visc") = Nu
[Patches]
Box = Domain(10, Water)
! a Block(Wall) body: the surface of sphere.stl fitted into the box D x D x D around the centre
Sphere = 3DPATCH(Sphere, 1, Xc - D / 2, Yc - D / 2, Zc - D / 2, D, D, D, sphere)
! the region refined by MINLEVEL.Wake
Wake = PATCH(Wake, 5, Xc, Yc - D, Zc - D, 3 * D, 2 * D, 2 * D)
! the faces X = 0 and X = NX * B of the domain
Inlet = DPATCH(Inlet, 4, -1)
Outlet = DPATCH(Outlet, 4, 1)
[Boundary Conditions]
! a uniform inflow: the mass flux and every velocity component given
COEF("Inlet.PF") = BC_FIXMASS
VAL("Inlet.PF") = Rho * Uin
COEF("Inlet.UGX") = BC_FIXVAL
VAL("Inlet.UGX") = Uin
COEF("Inlet.UGY") = BC_FIXVAL
VAL("Inlet.UGY") = 0
COEF("Inlet.UGZ") = BC_FIXVAL
VAL("Inlet.UGZ") = 0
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
