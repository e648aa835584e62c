!$CODE_UTF8
! A Cartesian unsteady case of 4 x 3 x 2 inner cells with a surface body, a contour body
! across Y, an outlet face and a monitor volume.
[Macro Variables]
[Main]
VariantTitle = "Surfaces"
PrefixResFiles = surf
WayOfSolve = 2
TypeMesh = 1
IsSteady = F
IsBinFormat = F
[Time Grid]
TZone(0, 1, 0.1, 0.5, 0)
TZone(1, 2, 0.2, 1, 1)
[XR Grid]
Zone(1) = 4, 4, 1, 1
[YFI Grid]
Zone(1) = 3, 3, 1, 1
[ZZ Grid]
Zone(1) = 2, 2, 1, 1
[Patches]
Box = Domain(10, Water)
Tet = 3DPATCH(Tet, 2, 0, 0, 0, 2, 2, 2, tetra)
Bar = 2DPATCH(Bar, 8, 2, 0, 0, 1, 3, 1, square, 2, Steel)
Out = DPATCH(Out, 4, 1)
Mon = PATCH(Mon, 5, 3, 2, 1, 1, 1, 1)
[Properties]
PROP("Water.Dens") = 1000
PROP("Steel.Dens") = 7800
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
