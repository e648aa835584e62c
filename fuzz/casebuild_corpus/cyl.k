!$CODE_UTF8
! A cylindrical unsteady case: radius 1..3 in four cells, angle 0..1 rad in two, Z 0..2 in
! two; a copper box and a contour body of copper across Z, a wall contour at the top.
[Macro Variables]
[Main]
VariantTitle = "Cylinder"
PrefixResFiles = cyl
WayOfSolve = 2
TypeMesh = 2
IsSteady = F
[Time Grid]
TZone(0, 1, 0.1, 0.5, 0)
[XR Grid]
Rin = 1
Zone(1) = 2, 4, 1, 1
[YFI Grid]
Zone(1) = 1, 2, 1, 1
[ZZ Grid]
Zone(1) = 2, 2, 1, 1
[Patches]
Box = Domain(10, Water)
Ring = PATCH(Ring, 8, 1, 0, 0, 0.5, 1, 1, Copper)
Rod = 2DPATCH(Rod, 8, 2, 0.5, 0, 1, 0.5, 2, square, 3, Copper)
Top = 2DPATCH(Top, 3, 2, 0, 2, 1, 1, 0, square, 3)
[Properties]
PROP("Water.Dens") = 1000
PROP("Copper.Dens") = 8900
[Special Data]
[Boundary Conditions]
[Parall]
[PHI Variables]
Used(P, UGX)
[Solver]
[Control]
[User Data]
[Internal Sources]
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[Sources]
