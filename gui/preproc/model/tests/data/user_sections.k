!$CODE_UTF8
! The user sections of a small cavity with a statement of every form casewright reads.
[Description]
Sections of every form.
[Macro Variables]
macro(L, N, Ulid, Nu, x)
L = 0.1
N = 4
Ulid = 0.01
Nu = 1.0E-5
x = 2
[Main]
PrefixResFiles = t
WayOfSolve = 2
TypeMesh = 1
IsSteady = T
[Special Data]
R("a") = 2*x
V("g") = vec(0, 0, -9.81)
V("d") = 1, 0, 0
L("SubPatch.A.IsWall") = .F.
R("a") = 3
X("q") = 1
c("Case.Kind") = "fixture"
L("Lid.Moving") = Yes
I("Cells") = N
[PHI Variables]
Used(PF, UGX, UGY)
[Solver]
MaxSweep = 3
[XR Grid]
Zone(1) = L, N, 1, 1
[YFI Grid]
Zone(1) = L, N, 1, 1
[ZZ Grid]
Zone(1) = 0.01, 1, 1, 1
[Control]
[Properties]
IsUseDB = No
prop("Water.Dens") = 1000
PROP("Water.Visc") = Nu
P0 = 101325
DelTMIN = 2000
[Patches]
Box = Domain(10, Water)
Lid = PATCH(Lid, 3, 0, L, 0, L, 0, 0.01)
Bottom = PATCH(Bottom, 3, 0, 0, 0, L, 0, 0.01)
West = PATCH(West, 3, 0, 0, 0, 0, L, 0.01)
[Boundary Conditions]
COEF("Lid.UGX") = BC_FIXVAL
VAL("Lid.UGX") = Ulid
type("Bottom.UGY") = bc_fixval
VAL("BOTTOM.ugy") = 0
COEF("West.UGY") = 100
VAL("West.UGY") = 0
[Sources]
COEF("UGY") = -1.0E30
VAL("UGY") = 0
[Parall]
[User Data]
[Internal Sources]
[Porous Models]
[Turbulence]
[User Variables]
Used(T1, T2, Heat)
Calc("Heat") = 2*x
EntryCalc("T2") = setOf(CU_SAVE)
EntryCalc("Heat") = setof(0, 6)
Saved("T1") = F
[User Scalars]
[Vector Variables]
Flow = Vect(Flow, UGX, UGY, 0)
[User Event]
OnStop = nil
OnReport = Virtual(Rep1)
OnInit = Exter(f)
[User Fortran Fields]
[User Fortran Variables]
[User Fortran Subroutines]
[vf Rep1]
  x = 1
