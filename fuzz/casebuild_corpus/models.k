!$CODE_UTF8
! Model and user sections for the compiled-case golden files: porous models and their
! parameters, turbulence settings, user variables, user scalars and vector variables.
[Description]
Models, user variables and user scalars.
[Macro Variables]
macrochar(PHN)
PHN = "TG"
[Main]
VariantTitle = "Models and user data"
PrefixResFiles = models
WayOfSolve = 2
TypeMesh = 1
[Special Data]
[Parall]
[PHI Variables]
Used(P, TG, UGX, UGY)
[Solver]
[Control]
[User Data]
[Internal Sources]
[Patches]
Box = Domain(10, Water)
B1 = PATCH(B1, 9, 1, 2, 3, 4, 6, 8, *, Bundle)
B2 = PATCH(B2, 9, 0, 0, 0, 1, 1, 1, Steel, Other)
[Properties]
PROP("Water.Dens") = 1000
PROP("Steel.Dens") = 7800
[Porous Models]
Param("Bundle.LRow") = 2 * 0.5
MassMode("Bundle") = 2.5
L2Model("Bundle") = Tubes
InterFace("Bundle") = Internal(Shell)
InterFace("Other") = Internal(Mesh)
Param("Other.Pitch") = 0.25
[Turbulence]
real(Cmu)
TKEFun = Internal(KStd)
SigmaTur("TG") = 0.85
Cmu = 0.09
[User Variables]
Used(Heat, rcyl, Flux)
Phase("Heat") = 5
Saved("rcyl") = F
EntryCalc("Heat") = setof(0, 6)
FVE_PHI("Flux") = %PHN%
Calc("Heat") = MyTable(TG, 0, 1, 10, 2)
[User Scalars]
Used(Age)
Restored("Age") = F
Calc("Age") = 2 * 3
[Vector Variables]
V = Vect(Drift, UGY, UGX, None)
[User Event]
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
[Boundary Conditions]
[Sources]
