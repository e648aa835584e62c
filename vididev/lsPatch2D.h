// eddystat's PATCH2D block: the wall maps of one wall patch of an LES run (casefile/patch2d.h).
//
//   LoadPATCH2D(<results prefix>, <patch>, <save>)  loads <prefix>_patch2d_<patch>_<save>.dat
//   VTK(X0, Y0, R) | VTK(Y_OFF) | VTK(X_OFF)         the patch surface and its maps as a VTK
//                                                     file (a Teta, an X or a Y patch)
//   AverageSPACE(<map> [, ZBeg, ZEnd])               the profile along the patch of TauW, TWall,
//                                                     HWall or QWall, its mean over a Z band
// VTK and AverageSPACE before a load are skipped, as is any other statement; the settings are
// obeyed wherever they stand.
#pragma once

#include <string>

#include "casefile/patch2d.h"

namespace ls {

struct LsContext;

// The block's patch and the parameters of its statements.
struct LsPatch2D {
  std::string PrefixRES, NamePatch, NoResStep;
  bool IsLoaded = false;
  cf::Patch2DFile map;  // the direction, NDir2, NZ, the positions and the four maps
  float X_OFF = 0, Y_OFF = 0;
  float X0 = 0, Y0 = 0, R = 0;
  float ZBegAVE = -1e10f, ZEndAVE = 1e10f;
  bool IsBandAVE = false;  // the statement gave the band (it enters the file-name tag)
};

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunPatch2DBlock(LsContext& c);
// Loads the file the LoadPATCH2D words name and reports it on the listing; a file that cannot
// be read stops the run with message 28, the stage and the name.
void lsLoadPatch2D(LsContext& c);
// <out><PrefixOutFiles>_patch2d_<patch>.vtk: the NDir2 x NZ points, their quadrilaterals and
// the maps as point data (HWall and QWall when the file held them).
void lsPatch2DVTK(LsContext& c);
// The profile of the map named by the current variable: its mean over the band by the
// trapezoidal rule in Z, to the graph, the table and the python script.
void lsPatch2DAverage(LsContext& c);
void lsFreePatch2D(LsPatch2D& p);

}  // namespace ls
