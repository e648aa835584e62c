!$CODE_UTF8
! Grid objects of every patch type on 6 x 6 x 6 unit cells (the cell of [k, k+1] has the
! index k + 2). marking_objects.txt is the object listing of its .kclst, every range, volume
! and area worked out by hand (see the test that reads it).
[Description]
Cell marking and grid objects
[Macro Variables]
[Main]
PrefixResFiles = mark
TypeMesh = 1
WayOfSolve = 2
[Special Data]
[Parall]
[User Data]
[Internal Sources]
[PHI Variables]
Used(P)
[Solver]
[Control]
[Patches]
Box = Domain(10, Water)
! a blocked corner cell, a wall on the top face of the domain
B = PATCH(B, 2, 0, 0, 0, 1, 1, 1)
W = PATCH(W, 3, 0, 0, 6, 6, 6, 0)
! copper at x 4..5 beside the steel cube [2, 4]^3, a flow cube of oil west of the steel
T = PATCH(T, 8, 4, 2, 2, 1, 2, 2, Copper)
IsCreateSF = T
IsCreateSS = T
IsCreateSIO = T
S = PATCH(S, 8, 2, 2, 2, 2, 2, 2, Steel)
F = PATCH(F, 10, 0, 2, 2, 2, 2, 2, Oil)
P = PATCH(P, 9, 4, 4, 4, 2, 2, 2, Steel, Mesh)
V = PATCH(V, 5, 0, 0, 0, 6, 6, 1)
Su = PATCH(Su, 6, 6, 0, 0, 0, 6, 6, -1)
Pt = PATCH(Pt, 7, 2.5, 2.5, 2.5, 0, 0, 0)
[XR Grid]
Zone(1) = 6, 6, 1, 1
[YFI Grid]
Zone(1) = 6, 6, 1, 1
[ZZ Grid]
Zone(1) = 6, 6, 1, 1
[Properties]
PROP("Water.Dens") = 1000
PROP("Oil.Dens") = 900
PROP("Steel.Cond") = 50
PROP("Copper.Cond") = 400
[Porous Models]
InterFace("Mesh") = Internal(Grid)
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
[Boundary Conditions]
[Sources]
