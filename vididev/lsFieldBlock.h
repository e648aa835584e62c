// eddystat's KRS block: statistics over the fields of one saved step of an unstructured case.
//
// LoadKRS(<results prefix>, <step>) loads the step (lsFieldData.h) into the field data below;
// the other statements of the block work on the step loaded last: Signal, PDF, AUTOCORR and
// SPECTRA take a signal along a background-grid line through a point, SPECTRA3D the energy
// spectrum of three velocity components, AVERAGESPACE averages along X, Y, Z or over Z and
// the angle about a centre (R, L), FIELDXY writes XY sections. A statement that needs data is
// skipped while no grid with cells is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "casefile/field.h"

namespace ls {

struct LsContext;

inline constexpr std::size_t kLsPrefixResLen = 128;  // PrefixRES
inline constexpr std::size_t kLsResStepLen = 16;     // NoResStep
inline constexpr int kLsLevels = 40;                 // refinement levels 0..39
inline constexpr int kLsCellNodes = 10;              // node numbers of a cell record
inline constexpr int kLsFaceNodes = 6;               // node numbers of a face record

// A variable of the results: name, id and kind of the variables file.
struct LsFieldInfo {
  std::string name;  // without trailing blanks
  std::int32_t id = 0;
  std::int32_t kind = 0;
};

// A user scalar: its name, and its value copied unchanged from the results file.
struct LsScalUser {
  std::string name;
  float value = 0;
};

struct LsCell {
  std::int16_t ix = 0, iy = 0, iz = 0;  // first background column in X, Y, Z
  std::int16_t ObjID = 0;
  std::int8_t Level = 0, MatF = 0, MatS = 0, ModelFS = 0;
  std::array<std::int32_t, kLsCellNodes> Nodes{};  // 0 after the last
  std::array<float, 3> Centre{};                   // mean of the nodes
  float Volume = 0;
  std::int32_t icbl = 0;   // boundary-layer column, 0 for other cells
  std::int16_t Flags = 0;  // bit 8 (256) clfCBL_CELL: a boundary-layer cell
};

inline constexpr std::int16_t kClfCBLCell = 0x0100;

struct LsFace {
  std::array<std::int32_t, 2> cells{};  // the two cells, in the reverse of their file order
  std::array<std::int16_t, 2> words{};
  std::array<std::int32_t, kLsFaceNodes> Nodes{};  // 0 after the last
  float Area = 0;
  std::array<float, 3> Centre{};
};

// The field data of the step loaded last. Arrays run from 1.
struct LsFieldData {
  // load parameters
  std::string PrefixRES;  // results prefix: folder and case name
  std::string NoResStep;  // step text of the results file
  float TimeRES = 0;
  // variables
  std::int32_t NoPHI = 0, NoUSER = 0;
  std::vector<LsFieldInfo> fieldinfo;  // solver variables, then user variables
  std::vector<LsScalUser> scaluser;
  cf::Array<float, 2> usf;  // usf(i, j): variable j at cell i
  // grid description
  std::int32_t GridVersion = 0;
  std::string title;
  std::vector<std::string> flowmat, structmat, fsmodel;
  std::array<float, 6> sizes{};  // a1, SizeX, a2, SizeY, a3, SizeZ
  std::int32_t GridKind = 0;
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;  // NFZ as an absolute value
  bool IsNoRefZ = false;                   // NFZ stored negative: not refined in Z
  std::int32_t MaxLevel = 0;
  std::int32_t NoCells = 0, NoGridFaces = 0, NoNodes = 0;
  std::int32_t w8 = 0, w9 = 0;  // size words 8 and 9, kept
  std::int32_t NoCBL = 0;       // boundary-layer columns, 0 without a boundary-layer file
  // background grid
  cf::Array1<float> usxf, usxl, usx, usyf, usyl, usy, uszf, uszl, usz;
  std::array<std::int32_t, kLsLevels> LevelSpanX{}, LevelSpanY{}, LevelSpanZ{};
  cf::Array1<std::array<float, 3>> nodes;
  cf::Array1<LsCell> cells;
  cf::Array1<LsFace> faces;
  // line work arrays, max(NFX, NFY, NFZ) each
  cf::Array1<float> xyz, fxyz, fxyz2;
  cf::Array1<std::int32_t> cellid;

  float SizeX() const { return sizes[1]; }
  float SizeY() const { return sizes[3]; }
  float SizeZ() const { return sizes[5]; }
  std::int32_t NoVars() const { return NoPHI + NoUSER; }
  // The variable names in fieldinfo order.
  std::vector<std::string> names() const;
};

// The parameters the block's statements set before they call their statistics.
struct LsFieldParams {
  // the last line signal: direction (1 X, 2 Y, 3 Z), centres and numbers of the columns that
  // hold its point
  std::int32_t LineDir = 0;
  std::array<float, 3> LineCentre{};
  std::array<std::int32_t, 3> LineColumn{};
  std::int32_t ModelEK = 1;                 // 1 Oskren, 2 Tessaro
  std::int32_t iU = 0, iV = 0, iW = 0;      // SPECTRA3D's velocity components
  std::int32_t AveDir = 0;                  // 1 X, 2 Y, 3 Z, 4 R, 5 L
  float XBegAVE = -1e10f, XEndAVE = 1e10f;  // the cross range of AVERAGESPACE along Y
  float YBegAVE = -1e10f, YEndAVE = 1e10f;  // and along X
  float ZBegAVE = -1e10f, ZEndAVE = 1e10f;
  bool IsBandAVE = false;  // the statement gave its ranges (they enter the file-name tag)
  float X0 = 0, Y0 = 0;    // centre of a polar average
  float TetaBegAVE = -0.1f, TetaEndAVE = 361.0f;
  std::int32_t iLDISVar = 0;
};

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunFieldBlock(LsContext& c);

// The point report of the last line signal: three numbered listing items from `first`.
void lsReportLineDir(LsContext& c, std::int32_t first);

}  // namespace ls
