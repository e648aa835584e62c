!$CODE_UTF8
! Flow between two coaxial cylinders: the inner cylinder turns, the outer one stands. Far from
! the ends the water turns in circles (circular Couette flow), its azimuthal velocity across the
! gap being v(r) = A r + B / r.
[Description]
Annulus: water between a turning inner and a standing outer cylinder.
[Macro Variables]
! Rin inner radius, H gap, Len length along the axis, Omega angular speed of the inner cylinder
macro(Rin, H, Len, Omega, Nu)
macroint(NR, NFI)
Rin = 0.05
H = 0.05
Len = 0.01
Omega = 0.01
Nu = 1.0E-6
! CVs across the gap and around the axis
NR = 32
NFI = 16
[Main]
VariantTitle = "Annulus"
PrefixResFiles = annulus
WayOfSolve = 2
! a cylindrical grid: X is the radius, Y the angle (radians), Z the axis
TypeMesh = 2
IsSteady = T
! a full turn: the angle is cyclic
IsCycleBCY = T
[Special Data]
! each linear solve goes to 0.01 of the sweep tolerance Eps
R("CorrEpsStopLES") = 0.01
[PHI Variables]
! UGX the radial, UGY the azimuthal velocity; one CV along the axis, so no UGZ
Used(PF, UGX, UGY)
Relax("PF") = 0.1
Relax("UGX") = 0.9
Relax("UGY") = 0.9
MaxIter("PF") = 10
MaxIter("UGX") = 5
MaxIter("UGY") = 5
[Solver]
MaxSweep = 3000
FVESheme = 3
Eps = 1.0E-6
[XR Grid]
! the radial axis starts at the inner radius
Rin = Rin
Zone(1) = H, NR, 1, 1
[YFI Grid]
Zone(1) = 2 * PI, NFI, 1, 1
[ZZ Grid]
Zone(1) = Len, 1, 1, 1
[Control]
! the monitor point in the middle of the gap
MonX = Rin + 0.5 * H
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Visc") = Nu
[Patches]
! the water between the cylinders; the cylinders are walls (type 3) at the two radii
Box = Domain(10, Water)
Inner = PATCH(Inner, 3, Rin, 0, 0, 0, 2 * PI, Len)
Outer = PATCH(Outer, 3, Rin + H, 0, 0, 0, 2 * PI, Len)
[Boundary Conditions]
! the inner wall moves along the angle at Omega * Rin; the outer wall stands (velocities held
! at 0 on walls by themselves)
COEF("Inner.UGY") = BC_FIXVAL
VAL("Inner.UGY") = Omega * Rin
[Sources]
[Parall]
! the processes share the grid as the solver chooses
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
