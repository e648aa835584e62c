! System macro file, read by casebuild before every K-file.
! [Macro]: macro variables every case may use in formulas (macro, macroint, macrochar).
! [Variables]: key declarations (real, int, log, char, variant) valid in every user section.
[Macro]
macro(PI, GRAV)
PI = 3.14159265
GRAV = 9.80665
[Variables]
