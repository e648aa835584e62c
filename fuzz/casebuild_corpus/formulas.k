!$CODE_UTF8
! Formulas, tables and routine values: MyForm, MyTable (inline and FILE:), Virt, Exter, Inter.
[Description]
Variant values for the compiled-case golden files.
[Macro Variables]
macro(T0)
macrochar(TAB)
T0 = 300
TAB = "heat"
[Main]
VariantTitle = "Formulas and tables"
PrefixResFiles = formulas
WayOfSolve = 2
TypeMesh = 1
IsSteady = F
IsPrintMyTable = T
[Special Data]
[Parall]
[PHI Variables]
Used(P, HG, TG, UGX)
Init("P") = MyForm(1000 + 9.81 * (0.5 - YP))
Init("TG") = MyTable(X, 0, T0, 0.5, T0 + 50, 1, T0 + 20)
Init("HG") = MyTable(TG, FILE:%TAB%.tab)
Init("UGX") = MyForm(MAX(YPLUS, YPLUSMAX) * L2ZONE)
[Solver]
[Control]
[User Data]
var(Heat, Flux, Wall, Pump, Dens, Spare)
Heat = Virt(HeatSrc)
Flux = External(FluxSub)
Wall = Exter(FluxSub)
Pump = Inter(PumpCurve)
Dens = MyTable(Time, 0, 1.2, 10, 1.1)
Spare = Const(T0 / 3)
[Time Grid]
TZone(0, 2, 0.01, 0.5, 0)
TZone(2, T0 / 100, 0.02, 1, 1)
[Internal Sources]
[XR Grid]
Zone(1) = 1, 3, 1, 1
[VF HeatSrc]
  Value = 1.0
[Patches]
Box = Domain(2)
Probe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)
[Properties]
[Porous Models]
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
