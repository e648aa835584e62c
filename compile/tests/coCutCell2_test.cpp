// Cutting one cell: the sunny and dark media of a cut cell, and the side polygons and the cut
// face of its two parts, on synthetic cells.
#include "compile/coCutCell2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "compile/coCutCell.h"
#include "compile/cousdata.h"

namespace {

using co::CoCutCounts;
using co::CoLines;
using co::CoSidePolygon;
using co::CoSunnyDark;
using co::CutInfo;

using Poly = std::vector<int>;

template <int N>
Poly listOf(const co::CoPolygon<N>& p) {
  Poly l;
  for (int k = 1; k <= p.size(); ++k) l.push_back(p.at(k));
  return l;
}

// ---- the numbering of the cut cell -----------------------------------------------------------

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec offsetOf(int v) {
  const auto& o = co::coVertexOffset(v);
  return {double(o[0]), double(o[1]), double(o[2])};
}

// Vector area of a polygon of points.
Vec vectorArea(const std::vector<Vec>& p) {
  Vec a{};
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Vec c = cross(p[k], p[(k + 1) % p.size()]);
    for (int i = 0; i < 3; ++i) a[i] += 0.5 * c[i];
  }
  return a;
}

// The tables agree with the vertex positions: every ring steps half an edge at a time over the
// plane of its face, counter-clockwise seen from the positive end of the axis, through its
// corners; the edges of a direction run from the low corner along that direction through their
// edge point; the neighbours of a face are the faces of the two other axes.
TEST(CoCutCellTables, AgreeWithTheVertexPositions) {
  for (int face = 1; face <= 6; ++face) {
    const int axis = (face - 1) / 2;
    const double level = face % 2 == 1 ? 0 : 2;
    const auto& ring = co::coFaceRing(face);
    std::vector<Vec> pts;
    for (int k = 0; k < 8; ++k) {
      const Vec p = offsetOf(ring[k]), q = offsetOf(ring[(k + 1) % 8]);
      EXPECT_EQ(p[axis], level) << "face " << face << " vertex " << int(ring[k]);
      const Vec d = sub(q, p);
      EXPECT_EQ(std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]), 1.0)
          << "face " << face << " step " << k;
      EXPECT_EQ(ring[k] <= 8, k % 2 == 0) << "corners at the odd positions";
      if (k % 2 == 0) {
        EXPECT_EQ(co::coFaceCorners(face)[k / 2], ring[k]);
      }
      pts.push_back(p);
    }
    EXPECT_GT(vectorArea(pts)[axis], 0.0) << "face " << face;
    for (int g : co::coFaceNeighbours(face)) EXPECT_NE((g - 1) / 2, axis);
  }
  for (int dir = 0; dir < 3; ++dir)
    for (int e = 1; e <= 4; ++e) {
      const auto& edge = co::coCutEdge(dir, e);
      const Vec a = offsetOf(edge.a), p = offsetOf(edge.p), b = offsetOf(edge.b);
      const Vec d = sub(b, a);
      EXPECT_EQ(d[dir], 2.0) << dir << "," << e;
      EXPECT_EQ(std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]), 2.0);
      EXPECT_EQ(sub(p, a)[dir], 1.0);
    }
}

// ---- sunny and dark media ------------------------------------------------------------------

const std::int16_t kFlow = co::cousEncodeMedium(1, 0, 0);
const std::int16_t kFlow2 = co::cousEncodeMedium(2, 0, 0);
const std::int16_t kSolid = co::cousEncodeMedium(0, 1, 0);
const std::int16_t kSolid2 = co::cousEncodeMedium(0, 2, 0);
const std::int16_t kPorous = co::cousEncodeMedium(1, 0, 1);
const std::int16_t kPorous2 = co::cousEncodeMedium(1, 0, 2);
const std::int16_t kNoMedium = co::kPRPSNone;

// Volume object of a medium in these fixtures.
std::int16_t objOf(std::int16_t m) {
  return static_cast<std::int16_t>(m == kNoMedium ? 0 : 100 + m % 97);
}

void setEdge(CutInfo& c, int dir, int e, float frac, std::int16_t before, std::int16_t after,
             std::int16_t cross = 0) {
  c.frac(dir, e) = frac;
  co::coEdgeValue(c.PRPS_Before, dir, e) = before;
  co::coEdgeValue(c.PRPS_After, dir, e) = after;
  co::coEdgeValue(c.ObjVOL_Before, dir, e) = objOf(before);
  co::coEdgeValue(c.ObjVOL_After, dir, e) = objOf(after);
  co::coEdgeValue(c.ObjCross, dir, e) = cross;
}

// Every edge uncrossed in medium m.
CutInfo uniformEdges(std::int16_t m) {
  CutInfo c;
  for (int d = 0; d < 3; ++d)
    for (int e = 1; e <= 4; ++e) setEdge(c, d, e, co::kNoCrossing, m, m);
  return c;
}

constexpr std::array<bool, 3> kAllRays{true, true, true};

TEST(CoSetSunnyDark, OrderOfTheTwoMedia) {
  struct Row {
    const char* name;
    std::int16_t A, B;  // met first and second
    std::int16_t sunny, dark;
  };
  const Row rows[] = {
      {"flow, structure", kFlow, kSolid, kFlow, kSolid},
      {"structure, flow", kSolid, kFlow, kFlow, kSolid},
      {"flow, porous", kFlow, kPorous, kFlow, kPorous},
      {"porous, flow", kPorous, kFlow, kFlow, kPorous},
      {"porous, structure", kPorous, kSolid, kPorous, kSolid},
      {"structure, porous", kSolid, kPorous, kPorous, kSolid},
      {"flow, another flow", kFlow, kFlow2, kFlow2, kFlow},
      {"structure, another structure", kSolid, kSolid2, kSolid2, kSolid},
      {"porous, another porous", kPorous, kPorous2, kPorous2, kPorous},
      {"flow, none", kFlow, kNoMedium, kFlow, kNoMedium},
      {"structure, none", kSolid, kNoMedium, kSolid, kNoMedium},
      {"none, flow", kNoMedium, kFlow, kFlow, kNoMedium},
      {"none, porous", kNoMedium, kPorous, kPorous, kNoMedium},
  };
  for (const Row& r : rows) {
    // A on the low side of a plane across the X edges, B beyond it
    CutInfo c = uniformEdges(r.A);
    for (int e = 1; e <= 4; ++e) setEdge(c, 0, e, 0.4f, r.A, r.B, 3);
    for (const auto& [d, e] : {std::pair{1, 3}, std::pair{1, 4}, std::pair{2, 2}, std::pair{2, 3}})
      setEdge(c, d, e, co::kNoCrossing, r.B, r.B);
    CoSunnyDark sd;
    co::ARCell cell;
    cell.PRPS = co::kPRPSOpen;
    CoLines log;
    ASSERT_TRUE(co::coSetSunnyDark(sd, c, kAllRays, cell, &log)) << r.name;
    EXPECT_EQ(sd.PRPSS[0].PRPS, r.A) << r.name << ": the list keeps the order met";
    EXPECT_EQ(sd.PRPS_SUNNY, r.sunny) << r.name;
    EXPECT_EQ(sd.PRPS_DARK, r.dark) << r.name;
    EXPECT_EQ(sd.OBJVOL_SUNNY, objOf(r.sunny)) << r.name;
    EXPECT_EQ(sd.OBJVOL_DARK, objOf(r.dark)) << r.name;
    EXPECT_EQ(sd.OBJ_CUT, 3) << r.name;
    EXPECT_EQ(cell.PRPS, co::kPRPSOpen) << r.name << ": a pair leaves the cell open";
    EXPECT_TRUE(log.empty()) << r.name;
  }
}

// An edge crossed at its first corner lies wholly after the crossing, one crossed at its
// second corner wholly before it: the media beyond those corners do not count. Directions
// without rays add nothing.
TEST(CoSetSunnyDark, CornerCrossingsAndMissingRays) {
  CutInfo c = uniformEdges(kSolid);
  setEdge(c, 0, 1, 0.0005f, kPorous2, kSolid, 5);  // at the first corner: only kSolid
  setEdge(c, 1, 2, 0.9995f, kFlow, kSolid2, 5);    // at the second corner: only kFlow
  for (int e = 1; e <= 4; ++e) setEdge(c, 2, e, co::kNoCrossing, kFlow2, kFlow2);
  CoSunnyDark sd;
  co::ARCell cell;
  ASSERT_TRUE(co::coSetSunnyDark(sd, c, {true, true, false}, cell, nullptr));
  EXPECT_EQ(sd.NoPRPSS, 2);
  EXPECT_EQ(sd.PRPSS[0].PRPS, kSolid);
  EXPECT_EQ(sd.PRPSS[1].PRPS, kFlow);
  EXPECT_EQ(sd.PRPS_SUNNY, kFlow) << "fluid met second is sunny against a solid";
  EXPECT_EQ(sd.PRPS_DARK, kSolid);

  // with the Z rays, their medium makes a third one
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, kAllRays, cell, nullptr));
  EXPECT_EQ(sd.NoPRPSS, 3);
  EXPECT_EQ(cell.PRPS, kSolid) << "the most frequent medium";

  // an edge crossed inside adds both sides
  setEdge(c, 0, 1, 0.5f, kPorous2, kSolid, 5);
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, {true, true, false}, cell, nullptr));
  EXPECT_EQ(sd.PRPSS[0].PRPS, kPorous2);
}

TEST(CoSetSunnyDark, ThreeMediaMakeAWholeCellWithTheMostFrequent) {
  // X edges solid, Y edges flow except one, Z edges another solid
  CutInfo c = uniformEdges(kFlow);
  for (int e = 1; e <= 4; ++e) setEdge(c, 0, e, co::kNoCrossing, kSolid, kSolid);
  for (int e = 1; e <= 4; ++e) setEdge(c, 2, e, co::kNoCrossing, kSolid2, kSolid2);
  setEdge(c, 1, 4, co::kNoCrossing, kSolid2, kSolid2);
  CoSunnyDark sd;
  co::ARCell cell;
  cell.PRPS = co::kPRPSOpen;
  CoLines log;
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, kAllRays, cell, &log));
  EXPECT_EQ(sd.PRPS_SUNNY, co::kPRPSNothingFound);
  EXPECT_EQ(cell.PRPS, kSolid2);
  EXPECT_EQ(cell.ObjVOL, objOf(kSolid2));
  const CoLines wanted = {
      " Error::SetSunnyDark: Acount of PRPS > 2:",
      "   ... NoPRPS, PRPS :     3 [S=1]           ",
      "   ... NoPRPS, PRPS :     2 [F=1]           ",
      "   ... NoPRPS, PRPS :     4 [S=2]           ",
      "AddPRPSS: GO to WHOLE CELL!",
  };
  EXPECT_EQ(log, wanted);

  // a tie of counters goes to the medium met first
  setEdge(c, 1, 4, co::kNoCrossing, kFlow, kFlow);
  log.clear();
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, kAllRays, cell, &log));
  EXPECT_EQ(cell.PRPS, kSolid);
  EXPECT_EQ(log.size(), 5u);

  // one medium alone is no pair either
  c = uniformEdges(kFlow);
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, kAllRays, cell, nullptr));
  EXPECT_EQ(cell.PRPS, kFlow);
  // and without any edge the cell takes the empty entry
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, {false, false, false}, cell, nullptr));
  EXPECT_EQ(cell.PRPS, co::kPRPSNothingFound);
  EXPECT_EQ(cell.ObjVOL, co::kPRPSNothingFound);
}

// Twelve edges of twelve media: the list holds eight and counts the rest, the cell is whole.
TEST(CoSetSunnyDark, MoreMediaThanTheListHolds) {
  CutInfo c;
  std::vector<std::int16_t> media;
  for (int d = 0; d < 3; ++d)
    for (int e = 1; e <= 4; ++e) {
      const auto m = co::cousEncodeMedium(static_cast<int>(media.size()) + 1, 0, 0);
      setEdge(c, d, e, co::kNoCrossing, m, m);
      media.push_back(m);
    }
  setEdge(c, 2, 4, co::kNoCrossing, media[1], media[1]);  // the second one twice
  CoSunnyDark sd;
  co::ARCell cell;
  CoLines log;
  EXPECT_FALSE(co::coSetSunnyDark(sd, c, kAllRays, cell, &log));
  EXPECT_EQ(sd.NoPRPSS, 11);
  for (int k = 0; k < co::kMaxPRPSS; ++k) EXPECT_EQ(sd.PRPSS[k].PRPS, media[k]);
  EXPECT_EQ(sd.PRPS_SUNNY, co::kPRPSNothingFound);
  EXPECT_EQ(sd.PRPS_DARK, co::kPRPSNothingFound);
  EXPECT_EQ(cell.PRPS, media[1]);
  EXPECT_EQ(log.size(), 2u + co::kMaxPRPSS) << "the stored entries are traced";

  // a medium met after the list is full but seen again still counts as new
  CoSunnyDark full;
  for (int k = 1; k <= 10; ++k) co::coAddOnePRPS(full, co::cousEncodeMedium(k, 0, 0), 0);
  co::coAddOnePRPS(full, co::cousEncodeMedium(9, 0, 0), 0);
  EXPECT_EQ(full.NoPRPSS, 11);
  co::coAddOnePRPS(full, co::cousEncodeMedium(3, 0, 7), 0);
  co::coAddOnePRPS(full, co::cousEncodeMedium(3, 0, 0), 4);
  EXPECT_EQ(full.NoPRPSS, 12);
  EXPECT_EQ(full.PRPSS[2].NoPRPS, 1);
  EXPECT_EQ(full.PRPSS[2].ObjVOL, 4) << "the last volume object met";
}

TEST(CoSetObjCut, ObjectOfMostCrossedEdges) {
  struct Crossing {
    int dir, edge;
    float frac;
    std::int16_t obj;
  };
  struct Row {
    const char* name;
    std::vector<Crossing> crossings;
    std::int16_t obj;
  };
  const Row rows[] = {
      {"none", {}, 0},
      {"one object", {{1, 3, 0.5f, 6}}, 6},
      {"most edges", {{0, 1, 0.5f, 5}, {1, 2, 0.5f, 7}, {2, 3, 0.5f, 7}}, 7},
      {"tie: the earlier edge",
       {{0, 2, 0.5f, 9}, {1, 1, 0.5f, 3}, {1, 3, 0.5f, 9}, {2, 2, 0.5f, 3}},
       9},
      {"tie inside a direction", {{0, 4, 0.5f, 2}, {0, 3, 0.5f, 8}}, 8},
      {"ends count, beyond 2 not",
       {{0, 1, 0.0f, 4}, {0, 2, 2.0f, 4}, {2, 1, 2.5f, 1}, {2, 2, 2.5f, 1}, {2, 3, 0.5f, 1}},
       4},
  };
  for (const Row& r : rows) {
    CutInfo c = uniformEdges(kFlow);
    for (const Crossing& x : r.crossings) setEdge(c, x.dir, x.edge, x.frac, kFlow, kSolid, x.obj);
    CoSunnyDark sd;
    sd.OBJ_CUT = -1;
    co::coSetObjCut(sd, c);
    EXPECT_EQ(sd.OBJ_CUT, r.obj) << r.name;
  }
}

// ---- side polygons and the cut face -------------------------------------------------------

// A unit cell cut by the plane n.x = d: corners with n.x < d sunny, above it dark, within
// 1e-9 of it on the surface; the edge points where the plane crosses an edge inside on the
// surface with their cut coordinates, the others no vertices.
struct PlaneCell {
  Vec n;
  double d;
  CutInfo r;

  PlaneCell(const Vec& normal, double offset) : n(normal), d(offset) {
    for (int v = 1; v <= co::kCutCorners; ++v) {
      const Vec p = corner(v);
      const double s = dot(n, p) - d;
      r.state(v) = std::fabs(s) < 1e-9 ? co::kStateCut : s < 0 ? co::kStateSunny : co::kStateDark;
    }
    for (int dir = 0; dir < 3; ++dir)
      for (int e = 1; e <= 4; ++e) {
        const auto& edge = co::coCutEdge(dir, e);
        const std::uint8_t sa = r.state(edge.a), sb = r.state(edge.b);
        const bool crossed = sa != co::kStateCut && sb != co::kStateCut && sa != sb;
        r.state(edge.p) = crossed ? co::kStateCut : co::kStateNone;
        if (!crossed) continue;
        const Vec a = corner(edge.a);
        const double t = (d - dot(n, a)) / n[dir];  // a lies at 0 along dir
        r.EdgeXYZ[edge.p - 9] = static_cast<float>(t);
      }
  }
  static Vec corner(int v) {
    const Vec o = offsetOf(v);
    return {o[0] / 2, o[1] / 2, o[2] / 2};
  }
  // The point of a vertex as the record gives it: edge points take their cut coordinate.
  Vec point(int v) const {
    Vec p = offsetOf(v);
    for (int i = 0; i < 3; ++i)
      p[i] = p[i] == 1 ? double(r.EdgeXYZ[static_cast<std::size_t>(v - 9)]) : p[i] / 2;
    return p;
  }
  std::vector<Vec> points(const Poly& l) const {
    std::vector<Vec> p;
    for (int v : l) p.push_back(point(v));
    return p;
  }
};

// Volume of {x in the unit cell : n.x < d}, for n without a zero component.
double halfSpaceVolume(Vec n, double d) {
  for (int i = 0; i < 3; ++i)
    if (n[i] < 0) {  // x -> 1 - x along i
      d -= n[i];
      n[i] = -n[i];
    }
  double v = 0;
  for (int c = 0; c < 8; ++c) {
    const Vec p{double(c & 1), double((c >> 1) & 1), double((c >> 2) & 1)};
    const double s = d - dot(n, p);
    const int sign = ((c & 1) + ((c >> 1) & 1) + ((c >> 2) & 1)) % 2 == 0 ? 1 : -1;
    if (s > 0) v += sign * s * s * s;
  }
  return v / (6 * n[0] * n[1] * n[2]);
}

Poly reversed(Poly l) {
  return Poly(l.rbegin(), l.rend());
}

// The boundary of one part, each polygon with its normal out of the part.
std::vector<Poly> partSurface(const CutInfo& r, bool sunny) {
  std::vector<Poly> s;
  for (int face = 1; face <= 6; ++face) {
    const Poly l = listOf(sunny ? r.sunny(face) : r.dark(face));
    if (l.empty()) continue;
    s.push_back(co::cousIsHighFace(face) ? l : reversed(l));
  }
  s.push_back(sunny ? reversed(listOf(r.CutFace)) : listOf(r.CutFace));
  return s;
}

// Checks that the polygons close: every edge once in each direction, vector areas summing to
// zero. Returns the enclosed volume.
double closedVolume(const PlaneCell& c, const std::vector<Poly>& surface, const std::string& what) {
  std::map<std::pair<int, int>, int> edges;
  Vec area{};
  double volume = 0;
  for (const Poly& l : surface) {
    for (std::size_t k = 0; k < l.size(); ++k) ++edges[{l[k], l[(k + 1) % l.size()]}];
    const std::vector<Vec> p = c.points(l);
    const Vec a = vectorArea(p);
    for (int i = 0; i < 3; ++i) area[i] += a[i];
    for (std::size_t k = 1; k + 1 < p.size(); ++k) volume += dot(p[0], cross(p[k], p[k + 1])) / 6;
  }
  for (const auto& [e, n] : edges) {
    EXPECT_EQ(n, 1) << what << ": edge " << e.first << "-" << e.second;
    const auto back = edges.find({e.second, e.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1)
        << what << ": edge " << e.first << "-" << e.second << " has no way back";
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(area[i], 0.0, 1e-12) << what << " axis " << i;
  return volume;
}

using Construction = CoCutCounts (*)(CutInfo&);
CoCutCounts construction1(CutInfo& r) {
  return co::coCutPlaneFirst(r);
}
CoCutCounts construction2(CutInfo& r) {
  return co::coUsualFacesFirst(r, nullptr);
}
const std::array<std::pair<const char*, Construction>, 2> kConstructions{
    {{"cut plane first", construction1}, {"usual faces first", construction2}}};

// Checks both parts of a cut cell and their counts, and the volume of the sunny part.
void checkParts(PlaneCell& c, const CoCutCounts& n, double sunnyvolume, const std::string& what) {
  ASSERT_GE(n.c, 3) << what;
  EXPECT_EQ(n.c, c.r.CutFace.size()) << what;
  CoCutCounts sum;
  for (int face = 1; face <= 6; ++face) {
    sum.vS += c.r.sunny(face).size();
    sum.vD += c.r.dark(face).size();
    sum.fS += c.r.sunny(face).empty() ? 0 : 1;
    sum.fD += c.r.dark(face).empty() ? 0 : 1;
  }
  EXPECT_EQ(n.vS, sum.vS) << what;
  EXPECT_EQ(n.vD, sum.vD) << what;
  EXPECT_EQ(n.fS, sum.fS) << what;
  EXPECT_EQ(n.fD, sum.fD) << what;
  const double vs = closedVolume(c, partSurface(c.r, true), what + ", sunny");
  const double vd = closedVolume(c, partSurface(c.r, false), what + ", dark");
  EXPECT_NEAR(vs + vd, 1.0, 1e-6) << what;
  EXPECT_NEAR(vs, sunnyvolume, 1e-6) << what;
  const Vec a = vectorArea(c.points(listOf(c.r.CutFace)));
  EXPECT_LT(dot(a, c.n), 0.0) << what << ": the cut face's normal points to the sunny side";
}

TEST(CoSidePolygons, PlaneAcrossXAtTheMiddle) {
  struct Want {
    std::array<Poly, 6> sunny, dark;
    Poly cut;
  };
  const Want want1 = {
      {Poly{1, 4, 8, 5}, Poly{}, Poly{13, 9, 1, 5}, Poly{15, 11, 4, 8}, Poly{9, 11, 4, 1},
       Poly{13, 15, 8, 5}},
      {Poly{}, Poly{2, 3, 7, 6}, Poly{9, 13, 6, 2}, Poly{11, 15, 7, 3}, Poly{11, 9, 2, 3},
       Poly{15, 13, 6, 7}},
      {13, 15, 11, 9},
  };
  const Want want2 = {
      {Poly{1, 4, 8, 5}, Poly{}, Poly{1, 5, 13, 9}, Poly{4, 8, 15, 11}, Poly{1, 9, 11, 4},
       Poly{5, 13, 15, 8}},
      {Poly{}, Poly{2, 3, 7, 6}, Poly{6, 2, 9, 13}, Poly{7, 3, 11, 15}, Poly{2, 3, 11, 9},
       Poly{6, 7, 15, 13}},
      {9, 13, 15, 11},
  };
  for (int k = 0; k < 2; ++k) {
    const auto& [name, build] = kConstructions[static_cast<std::size_t>(k)];
    const Want& w = k == 0 ? want1 : want2;
    PlaneCell c({1, 0, 0}, 0.5);
    const CoCutCounts n = build(c.r);
    EXPECT_EQ(n.vS, 20) << name;
    EXPECT_EQ(n.vD, 20) << name;
    EXPECT_EQ(n.fS, 5) << name;
    EXPECT_EQ(n.fD, 5) << name;
    EXPECT_EQ(n.c, 4) << name;
    for (int face = 1; face <= 6; ++face) {
      EXPECT_EQ(listOf(c.r.sunny(face)), w.sunny[face - 1]) << name << " sunny face " << face;
      EXPECT_EQ(listOf(c.r.dark(face)), w.dark[face - 1]) << name << " dark face " << face;
    }
    EXPECT_EQ(listOf(c.r.CutFace), w.cut) << name;
    const Vec a = vectorArea(c.points(w.cut));
    EXPECT_LT(a[0], 0.0) << name << ": normal towards low x";
    checkParts(c, n, 0.5, name);
  }
}

// Planes in general position through the cell: triangles, quadrilaterals, pentagons and
// hexagons of every orientation.
TEST(CoSidePolygons, PlanesInGeneralPositionCloseBothParts) {
  std::mt19937 gen(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0), comp(-1.0, 1.0);
  std::map<int, int> shapes;  // cut-face vertex counts seen
  for (int trial = 0; trial < 3000; ++trial) {
    Vec n{comp(gen), comp(gen), comp(gen)};
    if (std::fabs(n[0]) < 0.02 || std::fabs(n[1]) < 0.02 || std::fabs(n[2]) < 0.02) continue;
    const Vec inside{unit(gen), unit(gen), unit(gen)};
    const double d = dot(n, inside);
    bool general = true;
    for (int v = 1; v <= co::kCutCorners; ++v)
      general = general && std::fabs(dot(n, PlaneCell::corner(v)) - d) > 1e-3;
    if (!general) continue;
    for (const auto& [name, build] : kConstructions) {
      PlaneCell c(n, d);
      const CoCutCounts counts = build(c.r);
      checkParts(c, counts, halfSpaceVolume(n, d),
                 std::string(name) + ", plane " + std::to_string(trial));
      ++shapes[counts.c];
      if (testing::Test::HasFailure()) return;
    }
  }
  for (int c = 3; c <= 6; ++c) EXPECT_GT(shapes[c], 0) << "cut faces of " << c << " vertices";
}

// A plane through two opposite cell edges (corners 1, 4, 6, 7 on it): the faces W, E, L, H
// see the cut along an edge and stay whole; S and N are split across their diagonals (the
// lists of construction 1).
TEST(CoSidePolygons, CutAlongCellEdgesLeavesTheFacesWhole) {
  PlaneCell c({1, 0, -1}, 0);  // sunny above z = x
  const CoCutCounts n = co::coCutPlaneFirst(c.r);
  EXPECT_EQ(listOf(c.r.sunny(1)), (Poly{1, 4, 8, 5}));
  EXPECT_TRUE(c.r.dark(1).empty());
  EXPECT_EQ(listOf(c.r.dark(2)), (Poly{2, 3, 7, 6}));
  EXPECT_EQ(listOf(c.r.sunny(3)), (Poly{6, 1, 5}));
  EXPECT_EQ(listOf(c.r.dark(3)), (Poly{1, 6, 2}));
  EXPECT_EQ(listOf(c.r.sunny(4)), (Poly{7, 4, 8}));
  EXPECT_EQ(listOf(c.r.dark(4)), (Poly{4, 7, 3}));
  EXPECT_EQ(listOf(c.r.dark(5)), (Poly{1, 2, 3, 4}));
  EXPECT_EQ(listOf(c.r.sunny(6)), (Poly{5, 6, 7, 8}));
  EXPECT_EQ(listOf(c.r.CutFace), (Poly{1, 6, 7, 4}));
  checkParts(c, n, 0.5, "diagonal plane");
}

// Planes through corners and cell edges close both parts in both constructions.
TEST(CoSidePolygons, PlanesThroughCornersCloseBothParts) {
  struct Row {
    Vec n;
    double d, volume;
  };
  const Row rows[] = {
      {{1, 0, -1}, 0, 0.5},        // edges 1-4 and 6-7
      {{1, 1, 0}, 1, 0.5},         // edges 2-6 and 4-8
      {{0, -1, 1}, 0, 0.5},        // edges 1-2 and 8-7
      {{1, 1, 1}, 1, 1.0 / 6},     // corners 2, 4, 5
      {{1, 1, 1}, 2, 5.0 / 6},     // corners 3, 6, 8
      {{-1, 1, 1}, 1, 5.0 / 6},    // corners 4, 5, 7
      {{1, 1, 0.5}, 1, 7.0 / 24},  // corners 2, 4 and the middles of edges 5-6, 5-8
      {{2, 1, 1}, 2, 0.5},         // corners 2, 8 and the middles of edges 4-3, 5-6
  };
  for (const Row& row : rows)
    for (const auto& [name, build] : kConstructions) {
      PlaneCell c(row.n, row.d);
      checkParts(c, build(c.r), row.volume, name);
    }
}

// An uncut face goes to the side of most corners, a tie to the dark side.
TEST(CoSidePolygons, WholeFaceByItsCornerStates) {
  struct Row {
    std::array<std::uint8_t, 4> states;  // corners 1, 4, 8, 5 of face W
    bool sunny;
  };
  const Row rows[] = {
      {{1, 1, 2, 2}, true},  {{1, 1, 3, 3}, false}, {{1, 1, 2, 3}, false},
      {{2, 2, 3, 3}, false}, {{2, 2, 2, 3}, true},  {{1, 1, 1, 1}, false},
  };
  for (const Row& row : rows) {
    CutInfo r;
    for (int k = 0; k < 4; ++k) r.state(co::coFaceCorners(1)[k]) = row.states[k];
    r.sunny(1).append(9);  // stale contents go
    co::coWholeSideFace(r, 1);
    const Poly corners{1, 4, 8, 5};
    EXPECT_EQ(listOf(r.sunny(1)), row.sunny ? corners : Poly{});
    EXPECT_EQ(listOf(r.dark(1)), row.sunny ? Poly{} : corners);
  }
  // the cut face running along the edge 1-4 of W leaves it whole, by the same rule
  CutInfo r;
  r.state(1) = r.state(4) = co::kStateCut;
  r.state(5) = co::kStateSunny;
  r.state(8) = co::kStateDark;
  for (int v : {4, 7, 6, 1}) r.CutFace.append(v);
  EXPECT_TRUE(co::coSideFaces(r, 1));
  EXPECT_EQ(listOf(r.dark(1)), (Poly{1, 4, 8, 5}));
  EXPECT_TRUE(r.sunny(1).empty());
}

// A split face takes the state of each side from its first corner off the cut surface; a side
// of no state takes what the other leaves; two sides of one state, or two of no state, fail.
TEST(CoSidePolygons, SplitFaceSides) {
  struct Row {
    const char* name;
    std::array<std::uint8_t, 4> states;  // corners 1, 5, 6, 2 of face S
    bool ok;
    Poly sunny, dark;
  };
  const Row rows[] = {
      {"sunny low x", {2, 2, 3, 3}, true, {13, 9, 1, 5}, {9, 13, 6, 2}},
      {"sunny high x", {3, 3, 2, 2}, true, {9, 13, 6, 2}, {13, 9, 1, 5}},
      {"first corner on the surface", {2, 2, 1, 3}, true, {13, 9, 1, 5}, {9, 13, 6, 2}},
      {"high side of no state", {2, 2, 1, 1}, true, {13, 9, 1, 5}, {9, 13, 6, 2}},
      {"low side of no state", {1, 1, 2, 1}, true, {9, 13, 6, 2}, {13, 9, 1, 5}},
      {"low side of no state, dark high", {1, 1, 3, 3}, true, {13, 9, 1, 5}, {9, 13, 6, 2}},
      {"two sunny sides", {2, 2, 2, 3}, false, {}, {}},
      {"two dark sides", {1, 3, 3, 3}, false, {}, {}},
      {"no side determined", {1, 1, 1, 1}, false, {}, {}},
  };
  for (const Row& row : rows) {
    CutInfo r;
    const std::array<int, 4> corners{1, 5, 6, 2};
    for (int k = 0; k < 4; ++k) r.state(corners[k]) = row.states[k];
    r.state(9) = r.state(13) = co::kStateCut;
    for (int v : {13, 15, 11, 9}) r.CutFace.append(v);
    EXPECT_EQ(co::coSideFaces(r, 3), row.ok) << row.name;
    EXPECT_EQ(listOf(r.sunny(3)), row.sunny) << row.name;
    EXPECT_EQ(listOf(r.dark(3)), row.dark) << row.name;
  }
}

// Construction 1 on cells that are no clean plane cut.
TEST(CoSidePolygons, CutPlaneFirstFailures) {
  const auto cellWith = [](std::initializer_list<int> onsurface) {
    CutInfo r;
    for (int v = 1; v <= 20; ++v)
      r.state(v) = v <= 4 ? co::kStateSunny : v <= 8 ? co::kStateDark : co::kStateNone;
    for (int v : onsurface) r.state(v) = co::kStateCut;
    return r;
  };
  struct Row {
    const char* name;
    std::vector<int> onsurface;
    std::vector<std::uint8_t> segments;  // a, b, kind of each segment
    bool segmentsok;
    CoCutCounts counts;
  };
  const Row rows[] = {
      // one segment on L and one on H: the chain cannot close
      {"two segments", {9, 11, 14, 16}, {9, 11, 3, 14, 16, 3}, true, {4, 4, 0, 0, 0}},
      // the loop 1, 13, 14, 10, 11, 20 has three vertices on the ring of L
      {"three chain vertices on one ring",
       {1, 10, 11, 13, 14, 20},
       {1, 20, 3, 10, 14, 3, 1, 13, 3, 20, 11, 3, 10, 11, 2, 13, 14, 3},
       true,
       {3, 4, 0, 0, 0}},
      // four surface points on S, two of its candidate pairs join edge points
      {"two pairs of edge points", {17, 13, 18, 9}, {}, false, {4, 4, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    CutInfo r = cellWith({});
    for (int v : row.onsurface) r.state(v) = co::kStateCut;
    co::CoCutSegments segs;
    EXPECT_EQ(co::coCutSegments(r, segs), row.segmentsok) << row.name;
    if (row.segmentsok) {
      std::vector<std::uint8_t> got;
      for (int k = 0; k < segs.count; ++k)
        got.insert(got.end(), {segs.s[k].a, segs.s[k].b, segs.s[k].kind});
      EXPECT_EQ(got, row.segments) << row.name;
    }
    const CoCutCounts n = co::coCutPlaneFirst(r);
    EXPECT_EQ(n.c, 0) << row.name;
    EXPECT_EQ(n.vS, row.counts.vS) << row.name;
    EXPECT_EQ(n.vD, row.counts.vD) << row.name;
    EXPECT_EQ(n.fD, 0) << row.name;
    EXPECT_TRUE(r.CutFace.empty()) << row.name;
  }

  // four surface points on S of which one pair joins edge points: that pair is its segment
  CutInfo r = cellWith({1, 5, 18, 9});
  co::CoCutSegments segs;
  ASSERT_TRUE(co::coCutSegments(r, segs));
  ASSERT_EQ(segs.count, 2);
  EXPECT_EQ(segs.s[0].a, 1);  // W: two corners along an edge
  EXPECT_EQ(segs.s[0].b, 5);
  EXPECT_EQ(segs.s[0].kind, 1);
  EXPECT_EQ(segs.s[1].a, 18);
  EXPECT_EQ(segs.s[1].b, 9);
  EXPECT_EQ(segs.s[1].kind, 2);
}

// Both sides of a split face in one state end construction 1 with the counts of the faces
// before it.
TEST(CoSidePolygons, TwoSidesOfOneStateEndCutPlaneFirst) {
  PlaneCell c({1, 0, 0}, 0.5);
  c.r.state(6) = co::kStateSunny;
  const CoCutCounts n = co::coCutPlaneFirst(c.r);
  EXPECT_EQ(n.c, 0);
  EXPECT_EQ(n.vS, 4);  // W
  EXPECT_EQ(n.vD, 4);  // E, three of its corners dark
  EXPECT_EQ(n.fS, 1);
  EXPECT_EQ(n.fD, 1);
}

TEST(CoSidePolygons, SetCutFaceFailures) {
  // sunny polygons on S and N only: their cut edges do not chain
  CutInfo r;
  for (int v : {1, 5, 13, 9}) r.sunny(3).append(v);
  for (int v : {4, 8, 15, 11}) r.sunny(4).append(v);
  CoLines log;
  EXPECT_FALSE(co::SetCutFace(r, &log));
  EXPECT_EQ(log, CoLines{" Error::SetCutFace(2): iDIR=4"});
  EXPECT_FALSE(co::SetCutFace(r, nullptr));

  // no sunny polygon at all: no cut edge
  CutInfo none;
  log.clear();
  EXPECT_FALSE(co::SetCutFace(none, &log));
  EXPECT_EQ(log, CoLines{" Error::SetCutFace(3): NoPoint = 0 !"});

  // construction 2 reports the failure as c = 0 with its side counts
  PlaneCell dark({1, 1, 1}, -1);  // every corner dark, no surface point
  log.clear();
  const CoCutCounts n = co::coUsualFacesFirst(dark.r, &log);
  EXPECT_EQ(n.c, 0);
  EXPECT_EQ(n.vS, 0);
  EXPECT_EQ(n.fS, 0);
  EXPECT_EQ(n.vD, 24);
  EXPECT_EQ(n.fD, 6);
  EXPECT_EQ(log, CoLines{" Error::SetCutFace(3): NoPoint = 0 !"});
}

TEST(CoSidePolygons, UsualFaceWalkAndTrim) {
  // face S with corner 1 sunny, the rest dark, a surface corner-to-edge pattern
  CutInfo r;
  for (int v = 1; v <= 20; ++v) r.state(v) = co::kStateNone;
  r.state(1) = co::kStateSunny;
  for (int v : {5, 6, 2}) r.state(v) = co::kStateDark;
  r.state(17) = r.state(9) = co::kStateCut;
  CoSidePolygon p;
  co::SetUsualFace(r, 3, co::kStateSunny, p);
  EXPECT_EQ(listOf(p), (Poly{1, 17, 9}));
  co::SetUsualFace(r, 3, co::kStateDark, p);
  EXPECT_EQ(listOf(p), (Poly{5, 6, 2, 9, 17}));

  // no corner of the side: a surface corner starts it; all corners of the other side: none
  r.state(1) = co::kStateCut;
  co::SetUsualFace(r, 3, co::kStateSunny, p);
  EXPECT_EQ(listOf(p), (Poly{1, 17, 9}));
  for (int v : {1, 5, 6, 2}) r.state(v) = co::kStateDark;
  co::SetUsualFace(r, 3, co::kStateSunny, p);
  EXPECT_TRUE(p.empty());

  // fewer than three vertices: empty
  for (int v = 1; v <= 20; ++v) r.state(v) = co::kStateNone;
  r.state(1) = co::kStateSunny;
  r.state(17) = co::kStateCut;
  co::SetUsualFace(r, 3, co::kStateSunny, p);
  EXPECT_TRUE(p.empty());

  // more than six: the last one met replaces the sixth
  for (int v = 1; v <= 20; ++v) r.state(v) = co::kStateUnknown;
  r.state(1) = co::kStateSunny;
  co::SetUsualFace(r, 3, co::kStateSunny, p);
  EXPECT_EQ(listOf(p), (Poly{1, 17, 5, 13, 6, 9}));

  // trim: the vertices between the first two surface points on edges go
  struct Row {
    Poly in, out;
  };
  const Row rows[] = {
      {{1, 17, 5, 13}, {1, 17, 13}},     // 5 between 17 and 13
      {{1, 17, 13, 6}, {1, 17, 13, 6}},  // neighbours: nothing
      {{17, 5, 13}, {17, 5, 13}},        // starts on the surface: nothing
      {{1, 17, 5, 6, 13, 2}, {1, 17, 13, 2}},
      {{1, 5, 13}, {1, 5, 13}},  // one surface point only
  };
  for (int v = 1; v <= 20; ++v) r.state(v) = co::kStateDark;
  for (int v : {17, 13}) r.state(v) = co::kStateCut;
  for (const Row& row : rows) {
    CoSidePolygon q;
    for (int v : row.in) q.append(v);
    co::coTrimSidePolygon(r, q);
    EXPECT_EQ(listOf(q), row.out);
    for (int k = q.size(); k < q.capacity(); ++k) EXPECT_EQ(q.v[k], 0) << "cleared tail";
  }
}

}  // namespace
