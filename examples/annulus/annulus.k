!$CODE_UTF8
! Flow in an annulus: water between two coaxial cylinders, a full turn periodic in the angle,
! driven along the axis by the inlet velocity.
[Description]
Annulus: water between the radii Rin and Rin + H over a full turn, flowing along Z.
[Macro Variables]
macro(Rin, H, Len, Uin)
macroint(NR, NFI, NZ)
Rin = 0.05
H = 0.05
Len = 0.5
Uin = 0.01
NR = 10
NFI = 24
NZ = 20
[Main]
VariantTitle = "Annulus"
PrefixResFiles = annulus
WayOfSolve = 2
TypeMesh = 2
IsSteady = T
IsCycleBCY = T
[Special Data]
[PHI Variables]
Used(PF, UGX, UGY, UGZ)
Relax("PF") = 0.3
Relax("UGX") = 0.7
Relax("UGY") = 0.7
Relax("UGZ") = 0.7
Init("UGZ") = Uin
[Solver]
MaxSweep = 200
Eps = 1.0E-6
[XR Grid]
Rin = Rin
Zone(1) = H, NR, 1, 1
[YFI Grid]
Zone(1) = 6.283185307, NFI, 1, 1
[ZZ Grid]
Zone(1) = Len, NZ, 1, 1
[Control]
[Properties]
PROP("Water.Dens") = 1000
PROP("Water.Visc") = 1.0E-6
[Patches]
! the water between the cylinders; the inlet is the face at Z = 0
Box = Domain(10, Water)
Inlet = PATCH(Inlet, 3, Rin, 0, 0, H, 6.283185307, 0)
[Boundary Conditions]
COEF("Inlet.UGZ") = -1.0E30
VAL("Inlet.UGZ") = Uin
[Sources]
[Parall]
! split along the axis only, so the periodic angle is never cut
TypeSplit = 2
NoSubDomZ = 2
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
