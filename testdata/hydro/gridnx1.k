!$CODE_UTF8
! The grid of ../kgr/grid.k turned about Z: X one cell of 0.5 (NX = 1), Y 0..3 in three cells,
! Z 0..2 in two; the block, the volume over the lower Z layer and the inactive volume likewise.
[Macro Variables]
[Main]
VariantTitle = "KGR fixture"
PrefixResFiles = gridnx1
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[XR Grid]
Zone(1) = 0.5, 1, 1, 1
[YFI Grid]
Zone(1) = 3, 3, 1, 1
[ZZ Grid]
Zone(1) = 2, 2, 1, 1
[Properties]
PROP("Water.Dens") = 1000
[Patches]
Box = Domain(10, Water)
Blk = PATCH(Blk, 1, 0, 1, 1, 0.5, 1, 1)
Low = PATCH(Low, 5, 0, 0, 0, 0.5, 3, 1)
Gone = PATCH(Gone, 5, 0, 1, 1, 0.5, 1, 1)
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
