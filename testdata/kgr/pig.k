[Macro Variables]
[Main]
PrefixResFiles = t
TypeMesh = 3
WayOfSolve = 2
[Special Data]
C("PIG.INLET") = "Inlet"
R("PIG.Size") = 0.9
[Parall]
[PHI Variables]
Used(P)
[Solver]
[Control]
MonX = 0.5
MonY = 0.5
MonZ = 2.5
[User Data]
[Internal Sources]
[XR Grid]
Zone(1) = 1, 4, 1, 1
[YFI Grid]
Zone(1) = 1, 4, 1, 1
[ZZ Grid]
Zone(1) = 5, 20, 1, 1
[Unstructed Cartesian Grid]
MaxLevel = 0
[Patches]
Box = Domain(10, Water)
Inlet = DPATCH(Inlet, 4, -3)
Outlet = DPATCH(Outlet, 4, 3)
[Properties]
PROP("Water.Dens") = 1000
[Porous Models]
[Turbulence]
[User Variables]
[User Scalars]
[Vector Variables]
[User Event]
[User Fortran Fields]
[Boundary Conditions]
[Sources]
[User Fortran Variables]
[User Fortran Subroutines]
