// The loaders of the KRS block's field data: one saved step of an unstructured case, from the
// files of its results prefix P and step text S:
//   P.kphi   the variables (names, ids, kinds) and the user scalars' names
//   P.kgr    the grid (kind 3 or 4): background grid, nodes, cells, faces
//   PS.krs   the values of every variable, per cell or per node (then averaged over each
//            cell's nodes), and the user scalars' values
//   P.kcbl   the boundary-layer columns of the cells, when the file exists
// Each file is found by the name as given, with its last component lower-cased, or without
// regard to letter case in its folder; the grid and results files are read in the form their
// kind record names. Counts and numbers are checked before they size or index anything: a file
// that does not fit its counts, the grid or the variables stops the run with message 28 and
// its name.
#pragma once

namespace ls {

struct LsContext;

// Releases the field data, then loads the four files, each framed by its stage lines.
void lsLoadFieldData(LsContext& c);
void lsLoadKPHI(LsContext& c);
// The grid file: its header, then lsReadGridArrays.
void lsLoadKGR(LsContext& c);
void lsLoadKRS(LsContext& c);
void lsLoadKCBL(LsContext& c);
// The field-data report on the listing (a step with cells only).
void lsReportFieldData(LsContext& c);
// Releases the arrays of a loaded step; the counts stay.
void lsFreeFieldData(LsContext& c);

}  // namespace ls
