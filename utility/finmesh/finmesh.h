// finmesh: the closed STL surface of a heat-exchanger tube with ring fins ("polygon"), one
// helical fin ("screw") or rings of pits ("hole"), built from a small key file (.instl).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/AtSTL.h"
#include "ftools/atString.h"

namespace finmesh {

inline constexpr int kMaxPoints = 1000;  // the profile table
inline constexpr int kMaxPhi = 999;      // sectors: the angle table holds kMaxPhi + 1 angles

// A profile point: z, the axial offset from the base of its fin (or pit ring); r, the radial
// offset from the tube surface (fins r >= 0, pits r <= 0).
struct ProfilePoint {
  float z = 0, r = 0;
};

// Everything a run reads: the command line and the .instl keys.
struct TubeParams {
  std::string title;           // TITLE, 64 characters
  std::string tubetype = "*";  // TUBE_TYPE, 32 characters
  float radius = 1;            // |R|
  bool body = true;            // R > 0: walls and caps are written
  int n = 0;                   // fins, turns or rings
  float xc = 0, yc = 0;
  float z0 = 0, z1 = 0;
  float step = 1;   // fin step (polygon, hole); 0 for screw until the builder sets the pitch
  float pitch = 0;  // screw pitch; 0 for the other types
  bool surf_out = true;
  int nphi = 180;
  int npoint = 2;
  bool isbin = false;
  float phibeg = 0, phiend = 360;  // degrees
  bool chess = false;
  float l_part = 8;
  int n_hole = 4;
  bool doquater = false;  // DO_Quater: read, no effect
  std::vector<ProfilePoint> profile;
  std::string inname, outname;
  bool russian = false, oem = false;
};

// The console: its rules (KVOROS) and the language and code-page flags of the command line.
struct Console {
  ft::OsRule os = ft::OsRule::Linux;
  bool russian = false;
  bool oem = false;
};

// ---- command line, messages, .instl keys ---------------------------------------------------

// The option name among args (first to last, the first match): true when present, with its
// value (blank-less text after the first ':', one leading and one trailing double quote removed).
bool fmGetOption(const std::vector<std::string>& args, std::string_view name, std::string& value);
// One console line with its leading blank; Russian texts converted under the Windows rules.
void fmSay(const Console& con, std::string_view text);
// Message no. in the console's language ("" for a number without text).
std::string fmErrorText(const Console& con, int no);
// Writes "Error :-( " and the message (and ": " and detail when given), then stops with 1.
[[noreturn]] void fmFatal(const Console& con, int no, std::string_view detail = {});

// The lines of an .instl file, each its first 256 bytes.
struct InstlFile {
  std::vector<std::string> lines;
};
bool fmReadInstl(const std::string& name, InstlFile& f);
// The value of the first line whose key is key; false when no line has it.
bool fmFindKey(const InstlFile& f, std::string_view key, std::string& value);
// Typed values; an absent key (and "*" for numbers, a leading "*" for logicals) leaves v as
// it is. A bad number is fatal (message 12 or 13 with the key's name).
void fmGetKeyString(const InstlFile& f, std::string_view key, std::size_t len, std::string& v);
void fmGetKeyInt(const Console& con, const InstlFile& f, std::string_view key, int& v);
void fmGetKeyReal(const Console& con, const InstlFile& f, std::string_view key, float& v);
void fmGetKeyLogical(const InstlFile& f, std::string_view key, bool& v);
// TITLE, TUBE_TYPE and the keys of that type in their order, then the profile points.
void fmReadParams(const Console& con, const InstlFile& f, TubeParams& tp);

// The whole run; its exit status.
int FinmeshMain(const std::vector<std::string>& args);

// ---- STL output ----------------------------------------------------------------------------

using Point = std::array<float, 3>;

// The open STL file: text numbers as "(G13.6)" trimmed, a binary count written at close.
struct FmStl {
  ft::AtSTLSave save;
};
bool fmOpenStl(FmStl& stl, const std::string& name, std::string_view title, bool isbin);
void fmAddFacet(FmStl& stl, const Point& p1, const Point& p2, const Point& p3);
void fmAddQuad(FmStl& stl, const Point& p1, const Point& p2, const Point& p3, const Point& p4);
bool fmCloseStl(FmStl& stl);

// ---- surfaces ------------------------------------------------------------------------------

// What the surface builders share: the tube, the angle table and the profile.
struct TubeGeom {
  float rho = 1, xc = 0, yc = 0;
  bool body = true, surf_out = true;
  std::vector<float> phi;  // AngleTable: phi[i - 1] is the angle i
  std::vector<ProfilePoint> profile;
};
TubeGeom fmTubeGeom(const TubeParams& tp);
Point rim(const TubeGeom& g, float phi, float z);
Point pt(const TubeGeom& g, float r, float phi, float z);
// The same for a direction whose cosine and sine are taken once.
struct Dir {
  float c = 1, s = 0;
};
Dir dir(float phi);
Point rim(const TubeGeom& g, Dir d, float z);
Point pt(const TubeGeom& g, float r, Dir d, float z);

enum class CapSide { Bottom, Top };
enum class FaceSide { Start, End };

// The flat cap at height z whose rim runs through the angles q .. r (from 1).
void fmTubeCap(const TubeGeom& g, FmStl& stl, float z, int q, int r, CapSide which);
// The triangulated profile in the half-plane of the angle i (from 1) plus offset, at base zb.
void fmProfileFace(const TubeGeom& g, FmStl& stl, int i, float zb, FaceSide side, float offset = 0);
// Ear clipping of the polygon (x = r, y = z): triangles as indices (from 0) into pts.
std::vector<std::array<int, 3>> fmTriangulate(const std::vector<ProfilePoint>& pts);

// Polygon and screw: 0, or the message number 4, 5 or 9 (then no facet is written).
int fmBuildFinTube(TubeParams& tp, FmStl& stl);
// Hole: 0, or the message number 4, 5, 6, 7 or 11 (then no facet is written).
int fmBuildPitTube(const TubeParams& tp, FmStl& stl);

}  // namespace finmesh
