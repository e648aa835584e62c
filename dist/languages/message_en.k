!$CODE_UTF8
! Message catalogue of the console programs (English).
! A message line: number, "#", one separator (a blank), a text of at most 160 characters.
! The numbers must match message_ru.k.

! Messages of the solver hydrocore (1..1000).
! 125: edition text of the banner; left unset, so no edition block is shown.
[Solver]
1# Solver error
2# Porous structure models
3# Mass source
4# The file is not of the expected kind
5# The grid file does not fit the case
6# Patches
7# Calculated CVs along X
8# Calculated CVs along Y
9# Calculated CVs along Z
10# Cartesian coordinates
11# Cylindrical coordinates
12# Volumes and areas of the patches
13# Version of the solver
18# Build
19# Forbidden combination of settings
20# Cannot allocate the array
21# Cannot open the file
22# Section not found
23# in the compiled case (.kid)
24# Bad value text
25# Index outside the array bounds
26# Index 0
27# Read error
28# Write error
29# Case file not found
30# Elapsed time
31# The number of sub-domains does not match the number of processes
32# The grid cannot be split over the number of processes
33# Case summary
34# Title of the case
35# Grid
36# Kind of run
37# serial
38# parallel (MPI)
39# Number of processes
40# Sub-domains along
41# Steady
42# Format of the result files
43# Control-point save interval
44# Grid and case counts
45# Cyclic boundary in a direction split over several processes
46# direction
47# A formula cannot be compiled:
48# Invalid value
49# Patch not found:
50# Number of user variables
51# Number of saved user variables
52# User scalars
53# User data
54# Materials
55# Number of materials
56# Reference enthalpy H0G
57# Flow materials
58# Structure materials
59# Restart file not found, unreadable or not a KRS file
60# Restart file does not match the case
61# Stop request received
62# Stopped at once, without saving
63# Run time
64# Maximum residual
65# Total residual
66# Maximum correction
67# Balance
68# Total mass balance
69# Sweep limit reached
70# Run-time limit reached
71# Converged
73# A routine cannot be bound to the value (unknown table, index or kind):
76# Flow drive
77# FVES_UPWIND
78# FVES_POWER
80# Solver settings
81# Maximum number of sweeps
82# Run-time limit
83# End-of-sweep criterion
84# Default convection scheme
85# Default linear solver
86# Face density model
87# None
88# By temperature (TArx)
89# By density difference (DensArx)
90# Sources and boundary conditions
91# Buoyancy force model
92# Pressure work source in TG
93# Viscous heating source in TG
94# Boundary conditions
95# DH coefficients
96# Sources
97# No time zone (BegTime) in the time grid of an unsteady case
98# Time table
99# Unknown wall-function routine TKEFun:
100# LVEL turbulence model
101# Turbulent Prandtl numbers
102# Faulty lines of a variant value
103# Value not defined
104# No routine bound to the value
105# Material property not found
106# of the material
107# The neighbour sub-domains the grid gives differ from the sub-domain file (.upar)
108# The sub-domain file (.upar) does not fit this case
109# Not enough memory for the VTK output
110# Unknown linear solver:
111# The linear solver cannot be used in this run:
112# not on a structured grid
113# not on an unstructured grid
114# not in a parallel run
115# not with two-phase or mixture flow
116# not with cyclic boundaries
117# The USER linear solver is chosen but the user code gives none
118# Condition or source of kind BYMASS is not allowed for the variable
119# Run control
120# Run monitoring
121# Version of the run-control files
122# Build date
123# Gas velocity variable missing along the axis
124# Variable not found:
126# Periodic flow driven by the mass rate (DEV_MODE=1)
127# is not available in a parallel run on a structured grid
129# Porous-model parameter not found:
131# L2 models need an unstructured grid
132# The number of L2 models must equal the number of porous models
133# No user routine can be bound to porous model:
134# Porous model without its user routine:
135# Unknown porous-model kind:
136# More than one sub-domain along a direction with one CV
137# Mixture property model
138# Start:
139# End:
140# wall distance (geometric)
141# wall distance (from the WDIS field)
142# Maximum repeated solves of a variable
143# Message
144# Periodic temperature: the wall conditions do not fit the chosen mode
145# FVES_QUICK
146# FVES_SUPERBEE
150# A VOF condition or source must be of kind MASSONLY
151# Negative relaxation factor of the variable
152# One sweep
153# Explicit
154# Implicit
155# VOF properties
156# from the smoothed VOF field
157# from the VOF field
158# Fans
160# FVES_MUSCL
164# FVES_GAMMA
165# FVES_SUPERMAK
166# HYPRE solves only in a parallel run: start the solver with the option p
167# Error in the HYPRE library
168# Cannot allocate memory
169# Invalid argument of a HYPRE call
170# The HYPRE method did not converge within its iteration limit
171# Unknown HYPRE solver
172# No grid cell found for the point:
174# Variable not found:
176# Patch of a kind not allowed here:
177# Not a user scalar with a formula:
178# Patch not found, or not a wall patch (BS or FS):
179# Required setting missing:
181# FVES_BoundCD
182# FVES_TrueCD
183# periodic inlet generator
184# No inlet condition has the value BC_PIG
187# The enthalpy HG cannot be solved together with the temperature TG or TS
188# The enthalpy HG cannot be solved with species
189# No flow material defines the heat capacity CP
190# The enthalpy HG cannot be solved with DEV_MODE or DEV_TG_MODE
400# Line of the compiled case (.kid) too long
401# More than 32 fields in a line of the compiled case (.kid)
402# Double quote not closed in a line of the compiled case (.kid)
403# Value outside its allowed range
420# Feature not yet available
421# The molar mass must be a positive constant
422# Value outside its range:
423# More sub-domains than calculated CVs along a direction
424# The time zones are not numbered 1..n (at most 256) in the section
440# Special data table is full:
441# Max residual
442# Total residual
443# Max correction
444# Implicit
445# Three-level
446# Upwind density
447# Interpolated density
448# PropConcModel byWILKE needs the variable TG
449# Relax = 0 is not allowed for variable
460# the gathered list does not fit
461# VTK file not written, not listed in the series:
462# a TG source on an interface patch is not allowed with species tracking
463# NoOutTime must be at least 1
480# SPKT Krylov solver failed
506# Cell kind not supported by the solver
507# No coefficient arrays for this phase kind
508# Started by an MPI launcher on several processes without the option -p: (each would run the case alone, over the same files); add -p: to run in parallel
509# The file is a K-file, not a compiled case: casebuild compiles it into <PrefixResFiles>.kid, the file to give hydrocore:
510# The pressure is solved without a velocity variable (UGX, UGY, UGZ, ULX, ULY, ULZ): add the velocities or do not solve the pressure:
511# The run diverges: a field has reached the limit of its range (MinValue, MaxValue) or a value is not a finite number; no results are written:
512# A value of the start file is not a finite number (NaN or infinity):
513# The grid and the fields of the case need more memory than the process may use (needed > may be used):
528# the patch has no inner-face fluxes:
529# names no variable:
! 590..595: the lines of hydrocore --help (and -h).
590# Usage: hydrocore <case>.kid [-p:] [-dlg:<n>] [-dlgport:<port>] [-dlgip:<address>] [-rep:<kind>]
591#   -p:               parallel run: mpirun -np <n> hydrocore <case>.kid -p:
592#   -dlg:<n>          link to the runwatch monitor, waiting up to n seconds (at most 30)
593#   -dlgport:<port>   port of the monitor (4004); -dlgip:<address> its address (127.0.0.1)
594#   -rep:<kind>       validation output at the end of a steady run: getvalid, les, valid, compare
595# Exit status: 0 the run ended, 8 a stop at start-up, 9 an error.
650# The grid of the case has no cell, there is nothing to solve:
651# The user-code library cannot be loaded:
652# The user-code library is older than the compiled case; rebuild it (kvuserlib):
661# LES.StepLESOUT must be at least 1:
662# This name cannot be part of a file name (/, \ or ..); no file is written:
694# A fan table must hold 1 to 128 points:
696# A cell of the actuator disk lies on the fan axis:
697# More than 500 particle size groups:

! Codes of the solver's formula calculator (1..18).
[atByteCode]
1# too much PHI-vars
2# PHI-var with such name already exists
3# PHI-var with such name is not defined
4# out of memory
5# unknown command
6# unknown function
7# |x| must be less or equal 1
8# value must be positive
9# division by zero
10# empty list of command
11# Syntax error
12# Function with such name is already exist
13# Too much functions
14# formula for scalar only
15# function for scalar only
16# impossible use variable in functions
17# recursive calling myFORM...
18# external function error,RC=

! Messages of the case compiler casebuild (1..200). The program appends the offending name.
! 160: edition text of the banner; left unset, so no edition block is shown.
[Compiler]
1# Required key is not set:
2# Main case parameters
3# Macro variables of the K-file
4# Geometry
5# No patch statement for the domain
6# Out of memory for the patch table
7# Cannot open or write the geometry file (.kgeo)
8# Domain kind missing or invalid (must be 2, 8 or 10)
9# A Block domain (kind 2) takes no material
10# Patch type not allowed for statement
11# Invalid direction (1..3 or -1..-3), or one grid cell along it:
12# patch box must have zero size in exactly one direction
13# side (value 9) must be 1 or -1
14# 2DPATCH: invalid axis, or one grid cell in the contour plane
15# Patch coordinate or size cannot be evaluated
16# Too few values in the patch statement
18# 3DPATCH is not allowed on a cylindrical grid
19# 3DPATCH is not allowed on a grid with one cell in some direction
20# Out of memory for the contour segments
21# Contour file .2gr not found
22# Cannot open file
23# Too many contour points (more than 1498)
24# Bad contour line: no comma, or a formula cannot be evaluated
25# Surface file (.tri or .stl) not found
26# Out of memory for the triangles
27# Cannot read a TRI line as nine numbers
28# STL file gives no facets (unreadable or not an STL file)
29# Cannot open or write the grid file (.kgr)
30# Computational domain
31# 1. TypeMesh...........= Cartesian structured
32# 1. TypeMesh...........= cylindrical structured
33# 1. TypeMesh...........= Cartesian unstructured
34# Patches
35# Too many grid objects (more than 9999)
36# Duplicate grid object name, or undeclared user scalar
37# More than 256 grid zones in a section, or out of memory for object cell flags
38# A Zone statement needs exactly four values
40# Cannot open file
41# Section not found
42# Macro-sub file has no block
43# Selected block of the macro-sub file has no section
44# Unbalanced brackets in the statement value
45# Too many values in the statement (more than 201)
46# Malformed statement name Name(Arg)
47# Statement argument cannot be evaluated:
48# Wrong value form for key
49# Too many declared keys (more than 1023)
50# Key not declared, or declared with another type
51# Unknown key type, or the statement is not a declaration
52# Key index out of array bounds
53# Key formula cannot be evaluated:
54# No section VF for user routine
55# Too many call lines in the generated user code
56# Invalid value qualifier:
57# Wrong number of values for a variant quantity
58# Cannot create the output file (compiled case .kid, listing or error file)
59# K-file not found
60# Cannot open the K-file
61# Too many sections in the K-file (more than 1024)
62# Too many macro-sub entries (more than 32)
63# Cannot open macro-sub file
64# Macro-sub file has a section that the K-file lacks
65# Cannot declare macro variable
66# Cannot assign macro variable:
67# Statement is neither a macro declaration nor an assignment
68# Out of memory:
69# Quoted argument not allowed for key
70# Porous model not found, or its InterFace not given
71# Porous model not found
72# Invalid value or qualifier
73# Double quote not allowed in a text value:
74# Porous model value cannot be evaluated
75# Sub-domains of the unstructured grid
76# Cannot create or write file
77# Sub-domains
78# PHI variable not declared
79# Unknown PHI variable key
80# PHI variable declared twice
81# Too many PHI variables (more than 255)
82# Unknown or malformed name
83# No properties given for material
84# Material not found
85# Too many property names (more than 31)
87#  - object is inactive (covers no grid cell)
88# Too many source or boundary entries (more than 16000)
89# Coefficient already given for
90# Value already given for
91# Too many boundary entries with the wall conditions (more than 16000)
92# Started:
93# Finished:
94# Structured grid
95# Marking cells by patches
96# Inner grid cell of zero or negative size
97# Grid objects
98# Index ranges
99# Volumes and areas
100# Writing VTK file
101# Patch on a degenerate grid axis (one cell):
102# Cannot place BS patch: both end layers are occupied
103# Object covers no grid cell
104# Too many time zones (more than 256)
105# A time zone needs exactly five values
106# Time zone value cannot be evaluated:
108# Sorting
109# Sorted
110# Renumbering
! 111..119: the lines of casebuild --help (and -h).
111# Usage: casebuild <K-file> [-list] [-err:<file>] [-nologo] [-nogenf90] [-f90:<prefix>] [-offline] [-p:<n>]
112#   -list           write the compile listing <prefix>.kclst
113#   -err:<file>     copy the compile's messages into the file (no name: report.log)
114#   -nologo         no banner
115#   -nogenf90       write no user-code sources
116#   -f90:<prefix>   prefix of the user-code sources (exezz/atempzz)
117#   -offline        line numbers of messages counted from the section header
118#   -p:<n>          n sub-domains for a parallel run (unstructured grid)
119# Exit status: 2 the compile reached its end, 8 an error.
120# The grid has no cell: blocks or objects fill the whole domain, there is nothing to solve:
121# Too many user fields (more than 64000)
122# Cannot open file
123# User variable not declared
124# Unknown user variable attribute
125# User variable declared twice
126# Too many user variables (more than 511)
127# The grid needs more memory than the process may take (needed > may be taken):
128# Unknown user scalar attribute
129# User scalar declared twice
130# Too many user scalars (more than 511)
131# Too many vectors (more than 64)
132# A Vect statement needs exactly four values
133# A vertex of a surface facet is not a finite number (NaN or infinity):
134# The length of a grid zone is not a finite number or beyond 1E10 (the cells' volumes and areas would overflow):
135# Rays along Z:
136# Rays along Y:
137# Rays along X:
138# Casting rays
139# Cleaning rays
140# Refining the octree
141# Octree refinement
142# Base cells
143# Cells of the finest level
144# Cells
145# Leaves without medium
146# Boundary condition without object (expected Object.Variable)
147# Coefficient or value not given for variable
148# The faces of the cut cells do not close over the grid's nodes at the patch:
149# Moving ray crossings onto grid nodes
150# A body of cut cells crosses a periodic boundary, such cells are not built; patch:
151# The boundary layers (CBL) of the patch do not fit the grid:
152# Unknown table argument
153# Table file missing or unreadable, or point count outside 1..1000
154# Bad inline table: even number of values or a bad formula
155# Face-area check of the cells
156# No property block for material in the database
157# Unknown vector component
158# ROTPATCH is allowed only on an unstructured Cartesian grid
159# ROTPATCH: angle cannot be evaluated, or rotation axis not 1..3
161# Porous model defined twice:
162# L2Model not given for porous model
163# METIS reordering
164# 1. TypeMesh...........= cylindrical unstructured
165# CBL: the height of the layers, the wall's width and the ratios of neighbouring layers must be positive finite numbers for the patch
166# Quality tests of the cut grid
170# Boundary condition on an object that is not BS
171# Grid file:
172# Object or patch not found: "
173# Object or patch of an unsuitable kind
174# Periodic inlet generator: unsuitable inlet faces (off the plane z = 0, with a cell below, with the normal down, not all faces) or no memory for the lists
175# Periodic inlet generator: the faces of the plane z = SizePIG do not match the inlet faces
176# Cut boundary layers (CBL)
177# Grid zone: the distribution kind must be 0, 1, 2 or 3:
178# Grid zone: distribution kind 3 needs a parameter other than 0:
179# Grid zone: the number of cells must be 1 or more:
180# Monitor point lies in no grid cell; the case has no monitor cell:
181# Patch name is not a plain file name; no file is written for patch
182# integer value out of range
183# Unstructured Cartesian grid
184# Order of cells (AlgoSFC)
185# Unstructured base grid not allowed (more than 90000 base cells or 32767 fine cells along an axis, or more than one base cell in Y of a cylindrical grid):
186# Faces and nodes of the unstructured grid
187# A rotated-box Volume patch must be a sub-patch
188# Object members
189# Table has no points
190# The cells cannot be reordered or split:
191# Patch lies wholly outside the domain; its faces or cells are taken at the domain's edge:
192# The pressure PF is solved, but the case has no velocity variable: the solver will refuse the case
194# not yet available:
197# CBL: the number of layer cells must be at least 1 for patch
198# CBL: the contour turns back at a vertex of patch
199# CBL: the layers at an open end of the patch have no direction (no neighbouring boundary face, or one parallel to the patch)

! Codes of the compiler's formula calculator (1..18).
[atCalc]
1# too much macrovars
2# macrovar with such name already exists
3# macrovar with such name is not defined
4# wrong type of Macrovar
5# problem with colon
6# data is not type of logical
7# division by zero
8# Function is not defined
9# value must be positive
10# Square root from negative number
11# |x| must be less or equal 1
12# macrovar not found
13# MacroVar is not char
14# violated balance of bracket
15# formula is empty
16# wrong constant value
17# too long formulas
18# syntax error

! Messages of eddystat (1..200).
[VIDidev]
2# Cannot open the file
3# Missing key / TimeValues block
4# Unknown block
5# No file
6# Statement syntax error
7# Not a logical value (Y, T, N, F)
8# Not an integer
9# Not a real number
10# No memory for the table
11# Start:
12# Finished:
13# Time signals (TimeValues)
14# Variable not found:
15# Statement not given
16# Signal
17# Signal of the fluctuations
18# Probability density
19# Probability density of the fluctuations
20# Autocorrelation
21# Autocorrelation of the fluctuations
22# Spectrum
23# Spectrum of the fluctuations
24# Smoothing
25# Smoothing of the fluctuations
26# The signal step is not uniform
27# Loading
28# Cannot read the file
29# Cannot allocate the arrays
30# An unstructured grid is needed (kind 3 or 4)
31# Node values averaged to the cells
32# Result fields (KRS)
33# Point outside the grid:
34# Wrong number of words:
35# Wrong direction:
36# Grid or count not allowed
37# Three-dimensional energy spectrum
38# A product is not allowed here:
39# Space average
40# Not allowed on this grid
41# No variable iLDIS
42# Wall: two-dimensional patch (PATCH2D)
43# Writing VTK
44# Unknown quantity:
50# scriptplot failed:
51# NaN points left out:
52# Usage: eddystat -i:<script-file> [-od:<OutFolder>]
53#   -i:<file>       the processing script
54#   -od:<folder>    the folder of the output files (default: the working folder)
55# Exit status: 0 the script ran to its end, 8 an error.
60# Pyramid cells are not supported:
70# Fewer than 2 PDF bins:
71# The signal is constant: the figure is not computed
72# Taylor scales are not defined
73# The signal step is zero or there are fewer than two points
74# A table row holds fewer values than names:
90# No points for the profile
91# Empty range of Z layers:

! Messages of the batch post-processor postbatch (1..200).
[Dudaz]
1# Start:
2# Finished:
3# Obligatory key not given
4# No file
5# Cannot open the script
6# Unknown statement
7# Syntax error
8# Not a logical value
9# Not an integer
10# Not a real number
11# Graph along a line
12# Section by a plane
13# Face extract
14# Loading
15# Error reading the file
16# Out of memory
17# An unstructured grid (kind 3 or 4) is needed
18# Patch not found
19# The patch has no faces
20# Unknown variable
21# Invalid parameter
22# No patch given (Patch)
23# Finding the cut cells
24# Sorting the vertices
25# Sort stack overflow
26# Merging the vertices and writing
27# Plane
28# Line along the axis
29# Cannot write the table
30# Rectangle on a body: parameters
33# Parameter not given
40# Pyramid cells are not supported:
41# Invalid file name:
42# Cannot create the listing:
