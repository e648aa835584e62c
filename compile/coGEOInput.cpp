/*
 * Finds the geometry files of solid bodies and plane contours along a search path, reads them and
 * scales what they hold into the box of a patch. A body goes through coRead3DBody: find, read by
 * extension, check that the coordinates are finite, then fit. A contour takes separate calls in a
 * fixed order: coRead2GR fills the raw points, coFitContour scales and closes them and builds the
 * segments, and the area functions and coStoreContour then use those segments. Failures come back
 * as a CoGeoFinding with a message number, and an empty one means success.
 */
#include "compile/coGEOInput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "compile/coIO.h"
#include "ftools/AtSTL.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"

namespace co {

namespace {
constexpr int kMsgVertexNotFinite = 133;
}  // namespace

namespace {

constexpr float kWiden = 1e-4f;  // bounding boxes are widened by this share of their extent

// The line without its comment ("!" to the end) and leading blanks; empty when nothing is
// left.
std::string datapart(const std::string& line) {
  std::string s = line.substr(0, line.find('!'));
  // Tabs become blanks first, so a line of tabs alone counts as empty and is not taken for data.
  for (char& c : s)
    if (c == '\t') c = ' ';
  return ft::trim(s);
}

// The lines of a text file that hold data; false when it cannot be opened.
bool datalines(const std::string& path, std::vector<std::string>& out) {
  os::Unit u;
  // a device or a FIFO is never opened: it may never end, or wait for a writer
  if (ft::checkinputfile(path) != ft::InputFileKind::Regular || !u.open_text_input(path))
    return false;
  std::string line;
  while (u.read_line(line))
    if (std::string d = datapart(line); !d.empty()) out.push_back(std::move(d));
  return true;
}

// Reads exactly the targets' count of reals from the line (list-directed): a line that ends
// early, ends its values with "/" or leaves a value null fails.
bool readreals(const std::string& line, std::span<float> v) {
  // NaN marks a target that has not been read. A null value or an early "/" leaves its target
  // untouched, so the check at the end catches it. A NaN written in the file fails the same way,
  // while an infinity passes here and is left to coFiniteVertices.
  std::fill(v.begin(), v.end(), std::numeric_limits<float>::quiet_NaN());
  std::vector<ft::FRef> refs;
  for (float& x : v) refs.push_back(&x);
  if (ft::listread(line, refs) != ft::FReadStatus::Ok) return false;
  return std::none_of(v.begin(), v.end(), [](float x) { return std::isnan(x); });
}

CoGeoFinding notopened(const std::string& path) {
  return {22, coQuoted(path)};
}

}  // namespace

// The order is the priority, since coFindGeoFile stops at its first hit. Names are appended to the
// folders directly, so the folders passed in must already end with a path delimiter.
std::vector<std::string> coGeoSearchPath(std::string_view casefolder, std::string_view kfiledir,
                                         std::string_view installfolder, ft::OsRule os) {
  std::vector<std::string> folders{std::string(casefolder)};
  if (!kfiledir.empty()) folders.emplace_back(kfiledir);
  folders.push_back(std::string(installfolder) + "geoobj" + ft::pathdelim(os));
  return folders;
}

std::string coFindGeoFile(std::span<const std::string> folders, std::string_view name,
                          std::initializer_list<std::string_view> exts, ft::OsRule os,
                          std::string_view* ext) {
  const std::string n = ft::trimr(name);
  // Folders are the outer loop, so an earlier folder wins over an earlier extension: with ".tri"
  // and ".stl" asked for, an .stl in the first folder is taken before a .tri in the second.
  for (const auto& folder : folders)
    for (const auto e : exts) {
      const std::string found =
          ft::findinputfile(ft::fixpathdelim(folder + n + std::string(e), os), os);
      if (found.empty() || ft::checkinputfile(found) != ft::InputFileKind::Regular) continue;
      if (ext) *ext = e;
      return found;
    }
  return {};
}

// Reports the first facet with an infinite or NaN coordinate, counted from 1. It must run before
// coFitSurface, where one such vertex could spoil the extents that scale the whole body.
CoGeoFinding coFiniteVertices(const std::string& path, std::span<const CoTriangle> tri) {
  for (std::size_t i = 0; i < tri.size(); ++i)
    for (const ft::Vec3* p : {&tri[i].p1, &tri[i].p2, &tri[i].p3})
      if (!std::isfinite((*p)[0]) || !std::isfinite((*p)[1]) || !std::isfinite((*p)[2]))
        return {kMsgVertexNotFinite, coQuoted(path) + " facet " + std::to_string(i + 1)};
  return {};
}

CoGeoFinding coRead3DBody(std::span<const std::string> folders, std::string_view name,
                          ft::OsRule os, const CoFitBox& box, std::vector<CoTriangle>& tri,
                          float& Volume, float& Area) {
  std::string_view ext;
  const std::string path = coFindGeoFile(folders, name, {".tri", ".stl"}, os, &ext);
  if (path.empty()) return {25, coQuoted(name) + " !"};
  if (CoGeoFinding f = ext == ".tri" ? coReadTRI(path, tri) : coReadSTL(path, tri)) return f;
  if (CoGeoFinding f = coFiniteVertices(path, tri)) return f;
  coFitSurface(tri, box, Volume, Area);
  return {};
}

// Each data line is one triangle of nine reals, three per vertex, so the number of data lines
// sizes the table. Message 26 means no memory and 27 a line that does not give nine values; the
// table is then only partly filled.
CoGeoFinding coReadTRI(const std::string& path, std::vector<CoTriangle>& tri) {
  std::vector<std::string> lines;
  if (!datalines(path, lines)) return notopened(path);
  try {
    tri.assign(lines.size(), CoTriangle{});
  } catch (const std::bad_alloc&) {
    return 26;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float v[9];
    if (!readreals(lines[i], v)) return 27;
    CoTriangle& t = tri[i];
    t.p1 = {v[0], v[1], v[2]};
    t.p2 = {v[3], v[4], v[5]};
    t.p3 = {v[6], v[7], v[8]};
  }
  return {};
}

CoGeoFinding coReadSTL(const std::string& path, std::vector<CoTriangle>& tri) {
  ft::AtSTLRead st;
  const int n = ft::atOpenReadSTL(st, path);
  // A facet count of 0 gives the same message as a facet that cannot be read, so an empty body
  // never reaches the fit.
  if (n == 0) return {28, coQuoted(path)};
  try {
    tri.assign(static_cast<std::size_t>(n), CoTriangle{});
  } catch (const std::bad_alloc&) {
    return 26;
  }
  for (CoTriangle& t : tri) {
    ft::Vec3 normal;  // the file's normal is not used: coFitSurface computes it
    if (!ft::atReadSTLFacet(st, t.p1, t.p2, t.p3, normal)) return {28, coQuoted(path)};
  }
  ft::atCloseReadSTL(st);
  return {};
}

void coFitSurface(std::span<CoTriangle> tri, const CoFitBox& box, float& Volume, float& Area) {
  Volume = 0;
  Area = 0;
  if (tri.empty()) return;
  ft::Vec3 lo = tri[0].p1, hi = tri[0].p1;
  for (const CoTriangle& t : tri)
    for (const ft::Vec3* p : {&t.p1, &t.p2, &t.p3})
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], (*p)[k]);
        hi[k] = std::max(hi[k], (*p)[k]);
      }
  ft::Vec3 e;
  for (int k = 0; k < 3; ++k) e[k] = hi[k] - lo[k];
  // With one common extent the axes shrink alike in a box of equal sides: extents 4, 2, 1 in a box
  // of 8 by 8 by 8 become 8, 4, 2, starting at the corner and not centred.
  if (box.keepaspect) e.fill(std::max({e[0], e[1], e[2]}));

  ft::Vec3 centre;
  for (int k = 0; k < 3; ++k) centre[k] = box.corner[k] + box.size[k] / 2;
  for (CoTriangle& t : tri) {
    // Maps the low end of the extent to the corner. With lo 2, extent 4, size 10 and corner 1, a
    // coordinate of 3 becomes 1/4 * 10 + 1 = 3.5. An axis without extent goes to the corner, which
    // avoids dividing by zero.
    for (ft::Vec3* p : {&t.p1, &t.p2, &t.p3})
      for (int k = 0; k < 3; ++k)
        (*p)[k] = e[k] > 0 ? ((*p)[k] - lo[k]) / e[k] * box.size[k] + box.corner[k] : box.corner[k];
    // The normal has to come from the moved vertices, because unequal scales on the axes turn the
    // facet.
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = t.p2[k] - t.p1[k];
      v[k] = t.p3[k] - t.p1[k];
    }
    ft::crossproduct(u, v, t.normal.data());
    ft::vecnorm(t.normal.data());
    for (int k = 0; k < 3; ++k) {
      const float a = std::min({t.p1[k], t.p2[k], t.p3[k]});
      const float b = std::max({t.p1[k], t.p2[k], t.p3[k]});
      const float w = kWiden * (b - a);
      t.bmin[k] = a - w;
      t.bmax[k] = b + w;
    }
    Volume = Volume + ft::voltripiramid(centre.data(), t.p1.data(), t.p2.data(), t.p3.data());
    Area = Area + ft::areatri(t.p1.data(), t.p2.data(), t.p3.data());
  }
}

CoGeoFinding coRead2GR(CoContour& c, std::span<const std::string> folders, std::string_view name,
                       ft::OsRule os, ft::CalcState& calc) {
  c.s.clear();
  c.t.clear();
  c.seg.clear();
  const std::string path = coFindGeoFile(folders, name, {".2gr"}, os);
  if (path.empty()) return {21, coQuoted(name) + " !"};
  std::vector<std::string> lines;
  if (!datalines(path, lines)) return notopened(path);
  for (const std::string& line : lines) {
    // The first comma splits the line, and both halves are evaluated as expressions, so the s part
    // cannot itself contain a comma.
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) return 24;
    // Tested before the point is added, so exactly kMaxContourPoints points are still accepted.
    if (c.count() >= kMaxContourPoints) return 23;
    float s = 0, t = 0;
    if (ft::atCalcEval(calc, line.substr(0, comma), s) != 0 ||
        ft::atCalcEval(calc, line.substr(comma + 1), t) != 0)
      return 24;
    c.s.push_back(s);
    c.t.push_back(t);
  }
  return {};
}

namespace {

// The scale that maps the extent onto the size; 0 when the extent is none (the axis then maps
// to the corner).
float scaleof(float extent, float size) {
  return extent > 0 ? size / extent : 0.0f;
}

}  // namespace

void coFitContour(CoContour& c, float s0, float t0, float A, float B, bool keepaspect) {
  // This is the centre of the target box, not of the contour, which with keepaspect may fill only
  // part of the box.
  c.sc = s0 + A / 2;
  c.tc = t0 + B / 2;
  c.seg.clear();
  const int n = c.count();
  if (n == 0) return;
  const auto [smin, smax] = std::minmax_element(c.s.begin(), c.s.end());
  const auto [tmin, tmax] = std::minmax_element(c.t.begin(), c.t.end());
  // The minima are copied because the loop below overwrites the points that the iterators refer
  // to.
  const float s1 = *smin, t1 = *tmin;
  float ks = scaleof(*smax - s1, A), kt = scaleof(*tmax - t1, B);
  if (keepaspect) {
    // the smaller scale of the axes that have an extent
    const float k = ks == 0 ? kt : kt == 0 ? ks : std::min(ks, kt);
    if (ks != 0) ks = k;
    if (kt != 0) kt = k;
  }
  for (int i = 0; i < n; ++i) {
    c.s[i] = (c.s[i] - s1) * ks + s0;
    c.t[i] = (c.t[i] - t1) * kt + t0;
  }
  // Repeating the first point closes the contour: n points give n segments, and the last one can
  // read point i + 1.
  c.s.push_back(c.s[0]);
  c.t.push_back(c.t[0]);
  c.seg.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CoSegment& g = c.seg[i];
    g.sa = c.s[i];
    g.ta = c.t[i];
    g.sb = c.s[i + 1];
    g.tb = c.t[i + 1];
    coSegmentShape(g);
  }
}

// Sets the widened bounding box and the unit normal, which lies to the right of the direction from
// a to b. From (0, 0) to (3, 4) the normal is (0.8, -0.6) and smin to smax runs from -0.0003 to
// 3.0003.
void coSegmentShape(CoSegment& g) {
  const double ws = kWiden * std::abs(g.sb - g.sa), wt = kWiden * std::abs(g.tb - g.ta);
  g.smin = std::min(g.sa, g.sb) - ws;
  g.smax = std::max(g.sa, g.sb) + ws;
  g.tmin = std::min(g.ta, g.tb) - wt;
  g.tmax = std::max(g.ta, g.tb) + wt;
  // a segment of length 0 (a point repeated, or a contour file that closes itself) has no
  // direction: its normal is 0
  const double len = std::hypot(g.sb - g.sa, g.tb - g.ta);
  g.ns = len > 0 ? (g.tb - g.ta) / len : 0.0;
  g.nt = len > 0 ? (g.sa - g.sb) / len : 0.0;
}

CoGeoFinding coStoreContour(const CoContour& c, std::vector<CoSegment>& seg,
                            std::int32_t& NoElement) {
  try {
    seg = c.seg;
  } catch (const std::bad_alloc&) {
    return 20;
  }
  NoElement = static_cast<std::int32_t>(seg.size());
  return {};
}

namespace {

// The enclosed area P and the perimeter L of the fitted contour.
void contourmeasures(const CoContour& c, double& P, double& L) {
  P = 0;
  L = 0;
  for (const CoSegment& g : c.seg) {
    // Twice the signed area of the triangle formed by the segment and the centre. The signs cancel
    // what lies outside the contour, and the absolute value at the end makes the point order
    // irrelevant.
    P = P + ((g.sa - c.sc) * (g.tb - c.tc) - (g.ta - c.tc) * (g.sb - c.sc));
    L = L + std::hypot(g.sb - g.sa, g.tb - g.ta);
  }
  P = std::abs(0.5 * P);
}

}  // namespace

void coContourAreas(const CoContour& c, float d, bool onecell, bool cylindrical, float& Area,
                    float& Volume) {
  Area = 0;
  Volume = 0;
  if (cylindrical) return;
  double P, L;
  contourmeasures(c, P, L);
  // The side faces are L * d, and the two end faces count only when no axis has a single cell. A 2
  // by 3 rectangle with d = 4 has P = 6 and L = 10, giving area 52, or 40 with onecell, and volume
  // 24.
  Area = static_cast<float>(onecell ? L * d : 2 * P + L * d);
  Volume = static_cast<float>(P * d);
}

float coContourArea(const CoContour& c, bool cylindrical) {
  if (cylindrical) return 0;
  double P, L;
  contourmeasures(c, P, L);
  return static_cast<float>(P);
}

}  // namespace co
