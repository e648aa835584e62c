! System macro file, read by casebuild before every K-file.
! [Macro]: macro variables every case may use in formulas (macro, macroint, macrochar).
! [Variables]: key declarations (real, int, log, char, variant) valid in every user section.
[Macro]
macro(PI, GRAV)
PI = 3.14159265
GRAV = 9.80665
! Kinds of boundary conditions, the coefficient of COEF("<patch>.<variable>") (or TYPE(...)).
! Any other coefficient is linear: flux density = Coef x (Val - boundary value).
macro(BC_FIXVAL, BC_FIXFLUX, BC_MASSONLY, BC_FIXPRESS, BC_FIXMASS, BC_BYMASS, BC_OUTPRESS)
! the value is held at Val (a wall's velocity, a wall's temperature, an inlet's velocity)
BC_FIXVAL = -1.0E30
! the flux density through the face is Val (a heat flux; 0 is an adiabatic wall)
BC_FIXFLUX = -2.0E30
! only the convective flux of the patch's mass flow carries the variable
BC_MASSONLY = -3.0E30
! PF only: the pressure is held at Val
BC_FIXPRESS = -4.0E30
! PF only: the mass-flux density into the domain is Val (kg/(m2 s)): an inlet
BC_FIXMASS = -5.0E30
! velocity components: the value is the mass-flux density over the density
BC_BYMASS = -6.0E30
! PF only: an outlet at the pressure Val
BC_OUTPRESS = -7.0E30
! Kinds of sources, the coefficient of COEF("<patch>.<variable>") in [Sources].
macro(SR_FIXVAL, SR_FIXSOURCE, SR_MASSONLY, SR_FIXPRESS, SR_FIXMASS, SR_BYMASS)
SR_FIXVAL = -1.0E30
SR_FIXSOURCE = -2.0E30
SR_MASSONLY = -3.0E30
SR_FIXPRESS = -4.0E30
SR_FIXMASS = -5.0E30
SR_BYMASS = -6.0E30
! Values that stand for something else: BC_SAME the value of the cell next to the boundary
! itself; BC_GST and BC_PIG the inlet generators of the turbulence models.
macro(BC_SAME, BC_GST, BC_PIG)
BC_SAME = -1.66E22
BC_GST = -1.76E22
BC_PIG = -1.76E22
! Identifiers of enumerations that casewright writes where a key takes a number
! (casefile/kfilecodes.h).
! [Patches]: the patch types (Domain's media Flow, Struct and Block among them), the domain
! sides of DPATCH, the sides of a Surface patch and the axes of 2DPATCH.
macroint(BlockWall, Block, BSWall, BS, Volume, Surface, Point, Struct, Porous, Flow)
BlockWall = 1
Block = 2
BSWall = 3
BS = 4
Volume = 5
Surface = 6
Point = 7
Struct = 8
Porous = 9
Flow = 10
macroint(W_BS, E_BS, S_BS, N_BS, L_BS, H_BS, SurfUP, SurfDOWN, X_DIR, Y_DIR, Z_DIR)
W_BS = -1
E_BS = 1
S_BS = -2
N_BS = 2
L_BS = -3
H_BS = 3
SurfUP = 1
SurfDOWN = -1
X_DIR = 1
Y_DIR = 2
Z_DIR = 3
! TypeMesh of [Main]: the grid kind.
macroint(TM_CARTES, TM_CYLIND, TM_UnCartes, TM_UnCylind)
TM_CARTES = 1
TM_CYLIND = 2
TM_UnCartes = 3
TM_UnCylind = 4
! The stretching law of a grid zone: zone(length, cells, ratio, law).
macroint(SYM, ASYM, DNS_COS, DNS_TANH)
SYM = 0
ASYM = 1
DNS_COS = 2
DNS_TANH = 3
! The step law of a time zone: TZone(start, end, step, output step, law).
macroint(tsCONST)
tsCONST = 0
! The convection schemes of FVESheme ([Solver] and FVESheme("<variable>")).
macroint(FVES_UPWIND, FVES_POWER, FVES_QUICK, FVES_SUPERBEE, FVES_MUSCL)
macroint(FVES_GAMMA, FVES_SUPERMAK, FVES_BoundCD, FVES_TrueCD)
FVES_UPWIND = 1
FVES_POWER = 2
FVES_QUICK = 3
FVES_SUPERBEE = 4
FVES_MUSCL = 5
FVES_GAMMA = 6
FVES_SUPERMAK = 7
FVES_BoundCD = 8
FVES_TrueCD = 9
! The calculation points of a user field: EntryCalc("<name>") = setOf(...).
macroint(CU_Init, CU_BeforeSweep, CU_AfterSweep, CU_BeforeTime, CU_AfterTime)
macroint(CU_SAVE, CU_Report, CU_FVE)
CU_Init = 0
CU_BeforeSweep = 1
CU_AfterSweep = 2
CU_BeforeTime = 3
CU_AfterTime = 4
CU_SAVE = 5
CU_Report = 6
CU_FVE = 7
! The mass exchange of a porous zone: MassMode("<zone>").
macroint(msNONE, msDEFAULT, msChemical)
msNONE = 0
msDEFAULT = 1
msChemical = 2
[Variables]
