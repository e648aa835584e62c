// Geometry input of the body patches: the search for their files, closed surfaces from TRI and
// STL files, planar contours from .2gr files, their fit into the patch box, and the areas and
// volumes derived from them.
//
// Routines that read a file answer with a CoGeoFinding: message 0 when all went well, else the
// catalogue message of the fault and the texts the caller puts around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ftools/atCalc.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"

namespace co {

inline constexpr int kMaxContourPoints = 1498;  // points of one .2gr contour

// One triangle of a 3DBody: bounding box, vertices (case coordinates after the fit) and unit
// normal.
struct CoTriangle {
  ft::Vec3 bmin{}, bmax{};
  ft::Vec3 p1{}, p2{}, p3{};
  ft::Vec3 normal{};
};

// One segment of a 2DBody in the in-plane coordinates (s, t) of its axis (axis 1: Y, Z;
// axis 2: Z, X; axis 3: X, Y): bounding box, end points and the unit normal to the right of
// the walking direction.
struct CoSegment {
  double smin = 0, tmin = 0, smax = 0, tmax = 0;
  double sa = 0, ta = 0, sb = 0, tb = 0;
  double ns = 0, nt = 0;
};

// The contour of the 2DPATCH being processed: its points (after a fit, point n + 1 closes the
// contour), its segments, the extrusion along the axis and the centre of the in-plane
// rectangle for the area rule.
struct CoContour {
  std::vector<float> s, t;
  std::vector<CoSegment> seg;
  int axis = 0;
  float start = 0, length = 0;
  double sc = 0, tc = 0;
  int count() const { return static_cast<int>(s.size()); }
};

// A catalogue message ("Compiler" section) with the texts that follow and precede it; msg 0:
// no finding.
struct CoGeoFinding {
  int msg = 0;
  std::string affix;
  std::string prefix;
  CoGeoFinding() = default;
  CoGeoFinding(int m, std::string a = {}, std::string p = {})
      : msg(m), affix(std::move(a)), prefix(std::move(p)) {}
  explicit operator bool() const { return msg != 0; }
};

// The folders where geometry files are looked for, each a prefix ending in its delimiter (or
// empty for the working folder): the K-file's folder, KFILEDIR when set, geoobj/ of the
// install folder.
std::vector<std::string> coGeoSearchPath(std::string_view casefolder, std::string_view kfiledir,
                                         std::string_view installfolder, ft::OsRule os);
// The first existing file folder + name + ext over the folders and extensions, folder by
// folder (every extension in one folder before the next folder). Each path is opened by the
// suite's file-name rule: as given, with its last component lower-cased, case-blind. Only a
// regular file (or a link to one) counts: a device or a FIFO is passed over.
// Empty when there is none; ext receives the extension found.
std::string coFindGeoFile(std::span<const std::string> folders, std::string_view name,
                          std::initializer_list<std::string_view> exts, ft::OsRule os,
                          std::string_view* ext = nullptr);

// The box a shape is fitted into: first corner, sizes (not negative) and the keep-aspect rule
// (a size of the statement was negative).
struct CoFitBox {
  ft::Vec3 corner{};
  ft::Vec3 size{};
  bool keepaspect = false;
};

// The first vertex of the triangles that is not a finite number: message 133 with the file and
// the facet's number ("body.stl" facet 3); none when every vertex is finite.
CoGeoFinding coFiniteVertices(const std::string& path, std::span<const CoTriangle> tri);

// The surface of a 3DPATCH named name: its TRI file (before its STL file, folder by folder),
// read and fitted into the box; Volume and Area of the fitted surface. A vertex that is not a
// finite number is coFiniteVertices' finding.
CoGeoFinding coRead3DBody(std::span<const std::string> folders, std::string_view name,
                          ft::OsRule os, const CoFitBox& box, std::vector<CoTriangle>& tri,
                          float& Volume, float& Area);
// The triangles of a TRI file: one line of nine numbers per triangle, "!" starts a comment.
CoGeoFinding coReadTRI(const std::string& path, std::vector<CoTriangle>& tri);
// The triangles of an STL file.
CoGeoFinding coReadSTL(const std::string& path, std::vector<CoTriangle>& tri);
// Fits the vertices into the box (each axis scaled from the surface's bounding box; with the
// keep-aspect rule all axes by the largest extent; an axis without extent maps to the
// corner), sets the normals and widened bounding boxes, and gives the volume (signed, by
// pyramids from the box centre) and the area.
void coFitSurface(std::span<CoTriangle> tri, const CoFitBox& box, float& Volume, float& Area);

// Reads the contour file name.2gr into the buffer: per line "s, t", two formulas evaluated
// with the macro variables; "!" starts a comment.
CoGeoFinding coRead2GR(CoContour& c, std::span<const std::string> folders, std::string_view name,
                       ft::OsRule os, ft::CalcState& calc);
// Fits the points into the rectangle with corner (s0, t0) and sizes A, B (each axis scaled
// from the points' bounding box; with the keep-aspect rule both by the smaller scale; an axis
// without extent maps to the corner), closes the contour and builds its segments.
void coFitContour(CoContour& c, float s0, float t0, float A, float B, bool keepaspect);
// The widened bounding box and the unit normal of the segment from its end points: the box
// grows on both sides by 1e-4 of its extent; a segment of length 0 has the normal 0.
void coSegmentShape(CoSegment& g);
// Twice the signed area of the closed polygon of the n points point(i) = {s, t}, i = 0..n-1,
// summed in the points' type: negative when the polygon turns clockwise. Wherever the turning
// sense of a contour matters it comes from here.
template <class Point>
auto coTwiceSignedArea(std::size_t n, Point&& point) {
  decltype(point(0).first) area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [s1, t1] = point(i);
    const auto [s2, t2] = point((i + 1) % n);
    area += s1 * t2 - s2 * t1;
  }
  return area;
}
// Copies the segments for a patch record; NoElement becomes their number.
CoGeoFinding coStoreContour(const CoContour& c, std::vector<CoSegment>& seg,
                            std::int32_t& NoElement);
// Area and volume of the contour body extruded by d: 0 in a cylindrical grid; else Volume =
// P d and Area = L d with one cell in some direction (onecell), 2P + L d otherwise, P being
// the enclosed area and L the perimeter.
void coContourAreas(const CoContour& c, float d, bool onecell, bool cylindrical, float& Area,
                    float& Volume);
// The enclosed area P (0 in a cylindrical grid).
float coContourArea(const CoContour& c, bool cylindrical);

}  // namespace co
