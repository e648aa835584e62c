// The derived geometry of a patch and its geometry files: the faces of boxes, domain sides and
// rotated boxes, the point, the .2gr contour and the TRI or STL surface with the mappings of
// file coordinates into the patch box. casewright reads the files for the scene's preview
// (numbers and extents as the files give them); casebuild reads them again for the grid.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ftools/atFile.h"
#include "ftools/atTOOLS.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvStl.h"
#include "gui/common/kvTextLines.h"
#include "gui/preproc/model/TPatch.h"
#include "os/atOS.h"

namespace cw {

namespace {

using K = PatchKind;
using T = PatchTypeItem;
using scene::TAPoint4;

// The degree as the case preprocessor has always turned its rotated patches (3.1416 / 180).
constexpr double kDegree = 0.017453333333333335;
// A box size below this in magnitude counts as zero and collapses the box to one face. The test is
// on the magnitude, so a negative size still builds a full box, reaching down from its corner.
constexpr float kZeroExtent = 1e-20f;

TAPoint4 Corner(float x, float y, float z) {
  return {x, y, z, 1};
}

// d scaled from the extent of the file's data to the size of the box; a zero extent (one
// point, a straight contour, a flat surface) maps to the box's corner.
float Scaled(float d, float size, float extent) {
  // The offset is multiplied before the division: an offset of 2 in an extent of 4, for a box size
  // of 3, gives 2 * 3 / 4 = 1.5. The exact comparison with zero keeps the division defined.
  return extent == 0 ? 0.0f : d * size / extent;
}

void Widen(TAPoint4& lo, TAPoint4& hi, const TAPoint4& p) {
  lo.x = std::min(lo.x, p.x);
  lo.y = std::min(lo.y, p.y);
  lo.z = std::min(lo.z, p.z);
  hi.x = std::max(hi.x, p.x);
  hi.y = std::max(hi.y, p.y);
  hi.z = std::max(hi.z, p.z);
}

// The lines of a regular file; false when it cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  os::Unit u;
  if (ft::checkinputfile(path) != ft::InputFileKind::Regular || !u.open_text_input(path))
    return false;
  std::string line;
  while (u.read_line(line)) lines.push_back(line);
  // The loop ends at the end of the file and on a read error alike; ferror tells them apart, so a
  // partly read file is reported as a failure.
  return std::ferror(u.file()) == 0;
}

// A contour line without blanks, control characters and its comment ("!" to the end).
std::string ContourData(const std::string& line) {
  std::string s = gui::TrimBlanks(line);
  const std::size_t bang = s.find('!');
  // Trimmed a second time because blanks may stand before the "!": "1,2 ! inlet" becomes "1,2". A
  // line holding just a comment becomes empty, and Load2GR drops it.
  if (bang != std::string::npos) s = gui::TrimBlanks(std::string_view(s).substr(0, bang));
  return s;
}

bool ToSingle(std::string_view text, float& v) {
  return gui::TryStrToSingle(QString::fromUtf8(text.data(), static_cast<int>(text.size())), v);
}

bool StartsWith(const std::string& s, const std::string& prefix, bool exact) {
  // An empty prefix matches nothing; otherwise an empty ProjectDir would match any path in
  // MakeGeoName.
  if (prefix.empty() || s.size() < prefix.size()) return false;
  const std::string_view head = std::string_view(s).substr(0, prefix.size());
  return exact ? head == prefix : SameAsciiCase(head, prefix);
}

}  // namespace

// The contour and surface branches read no file: they work from the extents the last load left in
// GeoMin and GeoMax. After a new file, SetGeoFile therefore has to come first and this call
// second.
void TPatch::UpdateGeometry() {
  switch (GetKind()) {
    case K::DPatch:
      DomainFaceGeometry();
      break;
    case K::RotPatch:
      RotatedGeometry();
      break;
    case K::Patch2D:
      ContourGeometry();
      break;
    case K::Patch3D:
      SurfaceGeometry();
      break;
    case K::Patch:
      if (GetType() == T::Point) {
        Point = Corner(X.GetValue(), Y.GetValue(), Z.GetValue());
        GeoForm = kGeoNone;
      } else {
        BoxGeometry();
      }
      break;
  }
  CalcViewCode();
}

void TPatch::BoxGeometry() {
  BuildBoxFaces(X.GetValue(), Y.GetValue(), Z.GetValue(), DX.GetValue(), DY.GetValue(),
                DZ.GetValue());
}

// A box without a zero size gives six faces; one with a zero size gives a single face, and dx is
// tested before dy and dz. With positive sizes the corners of the six faces run so that the
// right-hand normal points out of the box; a new face has to keep that order.
void TPatch::BuildBoxFaces(float x, float y, float z, float dx, float dy, float dz) {
  GeoForm = kGeoFaces;
  const float x1 = x + dx, y1 = y + dy, z1 = z + dz;
  const auto P = Corner;
  if (std::abs(dx) < kZeroExtent) {
    Faces = {{{P(x, y, z), P(x, y1, z), P(x, y1, z1), P(x, y, z1)}}};
  } else if (std::abs(dy) < kZeroExtent) {
    Faces = {{{P(x, y, z), P(x, y, z1), P(x1, y, z1), P(x1, y, z)}}};
  } else if (std::abs(dz) < kZeroExtent) {
    Faces = {{{P(x, y, z), P(x1, y, z), P(x1, y1, z), P(x, y1, z)}}};
  } else {
    Faces = {{{P(x, y, z), P(x, y, z1), P(x, y1, z1), P(x, y1, z)}},
             {{P(x1, y, z), P(x1, y1, z), P(x1, y1, z1), P(x1, y, z1)}},
             {{P(x, y, z), P(x1, y, z), P(x1, y, z1), P(x, y, z1)}},
             {{P(x, y1, z), P(x, y1, z1), P(x1, y1, z1), P(x1, y1, z)}},
             {{P(x, y, z), P(x, y1, z), P(x1, y1, z), P(x1, y, z)}},
             {{P(x, y, z1), P(x1, y, z1), P(x1, y1, z1), P(x, y1, z1)}}};
  }
  FaceCount = static_cast<std::int32_t>(Faces.size());
}

// DomainBox holds the low corner in 0..2 and the sizes in 3..5. Side 3 gives axis 1 and is odd, so
// the y corner moves up by the y size; that size is then set to zero, which makes BuildBoxFaces
// return the one face at the high y end.
void TPatch::DomainFaceGeometry() {
  const std::array<float, 6>& box = State->DomainBox;
  float at[3] = {box[0], box[1], box[2]}, size[3] = {box[3], box[4], box[5]};
  // the sides in pairs along X, Y, Z: low, then high
  const int side = Side.GetIndex(), axis = side / 2;
  if (side % 2 == 1) at[axis] += size[axis];
  size[axis] = 0;
  BuildBoxFaces(at[0], at[1], at[2], size[0], size[1], size[2]);
}

// The matrices are laid out for a row vector times the matrix, as RotatedGeometry applies them.
// With axis 3 and 90 degrees, a is about 0 and b about 1, so (1,0,0) turns to (0,1,0). Axis 2
// turns z towards x, and any other index turns y towards z.
void TPatch::CalcRotation() {
  const double theta = Angle.Value * kDegree;
  const float a = static_cast<float>(std::cos(theta)), b = static_cast<float>(std::sin(theta));
  switch (Axis.GetIndex()) {
    case 3:
      Rotation = {a, b, 0, -b, a, 0, 0, 0, 1};
      break;
    case 2:
      Rotation = {a, 0, -b, 0, 1, 0, b, 0, a};
      break;
    default:
      Rotation = {1, 0, 0, 0, a, b, 0, -b, a};
      break;
  }
}

// The plain box is built first, which also sets GeoForm and FaceCount, and its corners are then
// turned in place about the box's centre. For a box at 0,0,0 of size 2,4,0 turned 90 degrees with
// axis 3, the centre is (1,2,0); corner (0,0,0) has the offset (-1,-2,0), which turns to (2,-1,0),
// so it lands at about (3,1,0).
void TPatch::RotatedGeometry() {
  const float x = X.GetValue(), y = Y.GetValue(), z = Z.GetValue();
  const float dx = DX.GetValue(), dy = DY.GetValue(), dz = DZ.GetValue();
  BuildBoxFaces(x, y, z, dx, dy, dz);
  CalcRotation();
  const float c[3] = {x + dx / 2, y + dy / 2, z + dz / 2};
  const std::array<float, 9>& A = Rotation;
  for (scene::TARECT& face : Faces)
    for (TAPoint4& p : face.P) {
      const float d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
      float r[3];
      for (int i = 0; i < 3; ++i) r[i] = d[0] * A[i] + d[1] * A[3 + i] + d[2] * A[6 + i];
      p = {c[0] + r[0], c[1] + r[1], c[2] + r[2], 0};
    }
}

// Sets the values MapContourPoint divides by, so it must run after Load2GR has found the extents
// and before points are mapped.
void TPatch::ContourGeometry() {
  GeoForm = kGeoContour;
  GeoSize = {GeoMax.x - GeoMin.x, GeoMax.y - GeoMin.y, GeoMax.z - GeoMin.z, 0};
  const float x = X.GetValue(), y = Y.GetValue(), z = Z.GetValue();
  const float dx = DX.GetValue(), dy = DY.GetValue(), dz = DZ.GetValue();
  // One negative size is enough. A contour of 4 by 2 then gets the divisor 4 on both axes, so u
  // and v are scaled alike when the box sizes are equal.
  if (dx < 0 || dy < 0 || dz < 0) {  // the contour keeps its proportions
    const float s = std::max(GeoSize.x, GeoSize.y);
    GeoSize = {s, s, 0, 0};
  }
  const bool flat = GetType() == T::BSWall || GetType() == T::BS;
  // With the plane at 5 and a size of 2, TopCoord is 7; for the types BSWall and BS it is the
  // marker -1.
  const auto plane = [&](float at, float size) {
    PlaneCoord = at;
    TopCoord = flat ? -1.0f : at + size;
  };
  switch (Direction.GetIndex()) {
    case 1:
      plane(x, dx);
      break;
    case 2:
      plane(y, dy);
      break;
    case 3:
      plane(z, dz);
      break;
    // Without a direction of 1 to 3 there is no plane, and PlaneCoord and TopCoord keep their
    // previous values.
    default:
      break;
  }
}

void TPatch::SurfaceGeometry() {
  GeoForm = kGeoTriangles;
  GeoSize = {GeoMax.x - GeoMin.x, GeoMax.y - GeoMin.y, GeoMax.z - GeoMin.z, 0};
  if (DX.GetValue() < 0 || DY.GetValue() < 0 || DZ.GetValue() < 0) {
    // As for a contour, but over three axes: the largest extent becomes the common divisor.
    const float s = std::max({GeoSize.x, GeoSize.y, GeoSize.z});
    GeoSize = {s, s, s, 0};
  }
}

// The file's u and v go to the two axes after Direction in cyclic order: Y,Z for 1, Z,X for 2 and
// X,Y for 3. With direction 3, GeoMin.x 10, extent 4, X 1 and DX 8, u = 12 gives 2 * 8 / 4 + 1 =
// 5.
void TPatch::MapContourPoint(float u, float v, float& p, float& q) const {
  const float du = u - GeoMin.x, dv = v - GeoMin.y;
  switch (Direction.GetIndex()) {
    case 1:
      p = Scaled(du, DY.Value, GeoSize.x) + Y.Value;
      q = Scaled(dv, DZ.Value, GeoSize.y) + Z.Value;
      break;
    case 2:
      p = Scaled(du, DZ.Value, GeoSize.x) + Z.Value;
      q = Scaled(dv, DX.Value, GeoSize.y) + X.Value;
      break;
    case 3:
      p = Scaled(du, DX.Value, GeoSize.x) + X.Value;
      q = Scaled(dv, DY.Value, GeoSize.y) + Y.Value;
      break;
    default:
      break;
  }
}

TAPoint4 TPatch::MapSurfacePoint(const TAPoint4& point) const {
  return {Scaled(point.x - GeoMin.x, DX.Value, GeoSize.x) + X.Value,
          Scaled(point.y - GeoMin.y, DY.Value, GeoSize.y) + Y.Value,
          Scaled(point.z - GeoMin.z, DZ.Value, GeoSize.z) + Z.Value, 0};
}

// --- the geometry files ---

std::string TPatch::GeoFolder() const {
  return InstallDir + "geoobj" + (State->IsLinux ? "/" : "\\");
}

std::string TPatch::FindGeoFile(const std::string& folder, const char* ext) const {
  // With an empty folder, as before a project has one, the name would be looked up relative to the
  // current directory.
  if (folder.empty() || GeoName.empty()) return {};
  const ft::OsRule os = State->IsLinux ? ft::OsRule::Linux : ft::OsRule::Win;
  const std::string found = ft::findinputfile(folder + GeoName + ext, os);
  if (found.empty() || ft::checkinputfile(found) != ft::InputFileKind::Regular) return {};
  return found;
}

// The project folder is tried before geoobj, the order in which the loaders search. With the
// project folder /home/U/Cases/, the file /home/U/Cases/geo/pipe.2gr gives "geo/pipe".
std::string TPatch::MakeGeoName(const std::string& path) const {
  if (ft::checkinputfile(path) != ft::InputFileKind::Regular) return {};
  const bool exact = State->IsLinux;
  std::string s;
  if (StartsWith(path, State->ProjectDir, exact))
    s = path.substr(State->ProjectDir.size());
  else if (StartsWith(path, GeoFolder(), exact))
    s = path.substr(GeoFolder().size());
  else
    return {};
  const std::size_t name = s.find_last_of("/\\");
  const std::size_t dot = s.rfind('.');
  // Just a dot after the last delimiter starts an extension: in "v1.2/pipe" the dot belongs to the
  // folder and the name stays whole.
  if (dot != std::string::npos && (name == std::string::npos || dot > name)) s.erase(dot);
  return s;
}

// The name is kept even when the load fails, while GeoReadKind drops to 0 so that the next call
// with the same name tries the file again. GeoSize, PlaneCoord and TopCoord are left to
// UpdateGeometry.
bool TPatch::SetGeoFile(const std::string& name, int kind) {
  if (name == GeoName && GeoReadKind == kind) return true;
  if (name != GeoName) State->ProjectChanged = true;
  // Each loader clears its own arrays alone, so data of the other form has to be dropped here,
  // before GeoForm is overwritten.
  if (GeoForm == kGeoContour) {
    ContourCount = 0;
    ContourX.clear();
    ContourY.clear();
  } else if (GeoForm == kGeoTriangles) {
    TriangleCount = 0;
    Triangles.clear();
  }
  GeoForm = static_cast<std::uint8_t>(kind);
  // Must precede the load, since FindGeoFile builds the path from GeoName.
  GeoName = name;
  const bool ok = kind == kGeoContour ? Load2GR() : LoadSurface();
  GeoReadKind = ok ? kind : 0;
  return ok;
}

bool TPatch::Load2GR() {
  ContourCount = 0;
  ContourX.clear();
  ContourY.clear();
  std::string path = FindGeoFile(State->ProjectDir, ".2gr");
  if (path.empty()) path = FindGeoFile(GeoFolder(), ".2gr");
  std::vector<std::string> lines;
  if (path.empty() || !ReadTextLines(path, lines)) return false;
  std::vector<std::string> data;
  for (const std::string& l : lines)
    if (std::string d = ContourData(l); !d.empty()) data.push_back(std::move(d));
  if (data.empty()) return false;
  ContourCount = static_cast<std::int32_t>(data.size());
  ContourX.assign(data.size(), 0);
  ContourY.assign(data.size(), 0);
  // Inverted limits, so that the first point replaces both. z stays 0, which gives a contour no
  // extent in z.
  GeoMin = {1e10f, 1e10f, 0, 1};
  GeoMax = {-1e10f, -1e10f, 0, 1};
  std::int32_t i = 0;
  for (const std::string& d : data) {
    const std::size_t comma = d.find(',');
    // The line is passed over but was counted in ContourCount, so i ends short and the load fails:
    // five data lines, one without a comma, leave i at 4. An unreadable number stops the loop with
    // the same result.
    if (comma == std::string::npos) continue;
    float x = 0, y = 0;
    if (!ToSingle(std::string_view(d).substr(0, comma), x) ||
        !ToSingle(std::string_view(d).substr(comma + 1, 255), y))
      break;
    ContourX[i] = x;
    ContourY[i] = y;
    Widen(GeoMin, GeoMax, {x, y, 0, 1});
    ++i;
  }
  return i == ContourCount;
}

bool TPatch::LoadSurface() {
  TriangleCount = 0;
  Triangles.clear();
  // The folder outranks the format: both extensions are tried in the project folder before geoobj.
  // The first file found decides the result; if it cannot be read, the search does not go on.
  for (const std::string& folder : {State->ProjectDir, GeoFolder()}) {
    if (const std::string tri = FindGeoFile(folder, ".tri"); !tri.empty()) return LoadTRI(tri);
    if (const std::string stl = FindGeoFile(folder, ".stl"); !stl.empty()) return LoadSTL(stl);
  }
  return false;
}

bool TPatch::LoadTRI(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  // a comment line holds "!" anywhere; a blank line is no triangle
  std::vector<std::string> data;
  for (std::string& l : lines)
    if (l.find('!') == std::string::npos && !gui::TrimBlanks(l).empty()) data.push_back(l);
  TriangleCount = static_cast<std::int32_t>(data.size());
  Triangles.assign(data.size(), scene::TATriangle{});
  GeoMin = {1e10f, 1e10f, 1e10f, 1};
  GeoMax = {-1e10f, -1e10f, -1e10f, 1};
  std::int32_t i = 0;
  for (const std::string& d : data) {
    QStringList words;
    // A triangle needs nine words, three coordinates for each of three vertices; word 3 * k + c is
    // coordinate c of vertex k, so word 5 is the z of the second.
    if (gui::SplitString(QString::fromStdString(d), words, 8, QString()) < 9) break;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      float v[3];
      for (int c = 0; c < 3 && ok; ++c) ok = gui::TryStrToSingle(words[3 * k + c], v[c]);
      if (!ok) break;
      Triangles[i].P[k] = {v[0], v[1], v[2], 0};
      Widen(GeoMin, GeoMax, Triangles[i].P[k]);
    }
    if (!ok) break;  // a number that cannot be read fails the file, as casebuild's reader
    ++i;
  }
  // A file with no data lines would satisfy i == TriangleCount with 0, hence the separate test for
  // a positive count.
  return TriangleCount > 0 && i == TriangleCount;
}

bool TPatch::LoadSTL(const std::string& path) {
  gui::TStlReader reader;
  const int count = gui::OpenStlFile(reader, QString::fromStdString(path));
  TriangleCount = count;
  if (count < 1) return false;
  Triangles.assign(static_cast<std::size_t>(count), scene::TATriangle{});
  GeoMin = {1e10f, 1e10f, 1e10f, 1};
  GeoMax = {-1e10f, -1e10f, -1e10f, 1};
  std::int32_t i = 0;
  // The index is tested first, so that Triangles[i] is not formed past the end once all the facets
  // are read.
  while (i < count && gui::ReadStlFacet(reader, Triangles[i])) {
    for (const TAPoint4& p : Triangles[i].P) Widen(GeoMin, GeoMax, p);
    ++i;
  }
  gui::CloseStlFile(reader);
  // A file that yields fewer facets than its count fails, though the facets already read stay in
  // Triangles.
  return i == TriangleCount;
}

}  // namespace cw
