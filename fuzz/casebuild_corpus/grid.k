!$CODE_UTF8
! A grid of 3 x 1 x 2 inner cells: one flow material, a block in the middle X cell of the upper
! Z layer (its wall faces are an object with flag rows), a volume over the lower Z layer (one
! word for every cell) and a volume inside the block (no flow cell: inactive, not written).
[Macro Variables]
[Main]
VariantTitle = "KGR fixture"
PrefixResFiles = grid
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[XR Grid]
Zone(1) = 3, 3, 1, 1
[YFI Grid]
Zone(1) = 0.5, 1, 1, 1
[ZZ Grid]
Zone(1) = 2, 2, 1, 1
[Properties]
PROP("Water.Dens") = 1000
[Patches]
Box = Domain(10, Water)
Blk = PATCH(Blk, 1, 1, 0, 1, 1, 0.5, 1)
Low = PATCH(Low, 5, 0, 0, 0, 3, 0.5, 1)
Gone = PATCH(Gone, 5, 1, 0, 1, 1, 0.5, 1)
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
