// End-to-end runs of casebuild through the cyclic boundaries of the unstructured grid (test
// catalogue: message N reads "C<N>"): the objects of the axis cyclic faces with their marks in
// [MAIN]; the inclined pair of a 2 x 1 section (its geometry, the joined faces, the corners
// that keep the rest, the vectors of [MAIN]) and the cases it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::CasebuildGridFindings;
using cbtest::Finding;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;
using Vec = std::array<double, 3>;

namespace {

// An unstructured case of water (TypeMesh 3 unless given) with further lines of [Main], the
// axis sections, the grid settings and the patches after the domain; the monitor point at
// (1, 0.5, 0.05).
std::string watercase(const std::string& main, const std::string& axes, const std::string& settings,
                      const std::string& patches, const std::string& mesh = "3") {
  return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = " + mesh + "\n" + main,
                        .control = "MonX = 1\nMonY = 0.5\nMonZ = 0.05\n",
                        .tail = axes + "[Unstructed Cartesian Grid]\n" + settings,
                        .patches = "Box = Domain(10, Water)\n" + patches,
                        .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

const std::string kCube =
    "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n";
const std::string kProbe = "Probe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n";

const cf::GridObject* object(const cf::KgrUnstructured& g, const std::string& name) {
  for (const cf::GridObject& o : g.objects)
    if (o.Name == name) return &o;
  return nullptr;
}

int mainint(const Lines& kid, const std::string& key) {
  const std::string l = cbtest::mainline(kid, key);
  return std::atoi(l.substr(l.rfind(',') + 1).c_str());
}
double mainreal(const Lines& kid, const std::string& key) {
  const std::string l = cbtest::mainline(kid, key);
  return std::atof(l.substr(l.rfind(',') + 1).c_str());
}

// The points of a face record (up to its first 0 node).
std::vector<Vec> facepoints(const cf::KgrUnstructured& g, const cf::KgrUsFace& f) {
  std::vector<Vec> p;
  for (std::size_t k = 2; k < 8 && f.ints[k] != 0; ++k) {
    const auto& n = g.nodes[static_cast<std::size_t>(f.ints[k] - 1)];
    p.push_back({n[0], n[1], n[2]});
  }
  return p;
}

// Centre and area vector (Newell: the normal times the area, along the order of the points).
void facegeometry(const std::vector<Vec>& p, Vec& centre, Vec& area) {
  centre = area = {0, 0, 0};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec& a = p[i];
    const Vec& b = p[(i + 1) % p.size()];
    area[0] += 0.5 * (a[1] - b[1]) * (a[2] + b[2]);
    area[1] += 0.5 * (a[2] - b[2]) * (a[0] + b[0]);
    area[2] += 0.5 * (a[0] - b[0]) * (a[1] + b[1]);
    for (int k = 0; k < 3; ++k) centre[k] += a[k] / static_cast<double>(p.size());
  }
}

double norm(const Vec& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Vec cellcentre(const cf::KgrUnstructured& g, std::int32_t c) {
  const cf::KgrUsCell& r = g.cells[static_cast<std::size_t>(c - 1)];
  Vec m{0, 0, 0};
  int n = 0;
  for (std::size_t k = 2; k < r.ints.size() && r.ints[k] != 0; ++k, ++n)
    for (int a = 0; a < 3; ++a) m[a] += g.nodes[static_cast<std::size_t>(r.ints[k] - 1)][a];
  for (double& x : m) x /= n;
  return m;
}

// ---- axis cyclic boundaries ----------------------------------------------------------------

TEST(CasebuildCyclic, AxisFacesBecomeTheirObjects) {
  Sandbox sb("cyclic_axes");
  sb.file("case.k", watercase("IsCycleBCX = T\nIsCycleBCZ = T\n", kCube, "MaxLevel = 0\n", kProbe));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
  // the point's cell is no mark: the first mark is 1, never 0 (the faces of no object)
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::mainline(kid, "CycleBC_ID_X"), "CycleBC_ID_X,0,1");
  EXPECT_EQ(cbtest::mainline(kid, "CycleBC_ID_Y"), "CycleBC_ID_Y,0,-1");
  EXPECT_EQ(cbtest::mainline(kid, "CycleBC_ID_Z"), "CycleBC_ID_Z,0,2");
  // only the faces at y = 0 and y = 1 stay on the boundary
  EXPECT_EQ(cbtest::mainline(kid, "NoFaceBS"), "NoFaceBS,0,32");
  const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
  for (const auto& [name, mark, axis] :
       {std::tuple{"CYCLE_BS_X", 1, 0}, std::tuple{"CYCLE_BS_Z", 2, 2}}) {
    SCOPED_TRACE(name);
    const cf::GridObject* o = object(g, name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, cf::kObjSurface);
    EXPECT_EQ(o->TypeCode, 120);
    EXPECT_EQ(o->USType, 2);
    EXPECT_EQ(o->ObjID, mark);
    EXPECT_EQ(o->NoFaces, 16);
    EXPECT_FLOAT_EQ(o->AreaGrid, 1);  // the section of the unit cube
    EXPECT_FALSE(o->IsWall);
    // each face joins the first and the last cell along its axis
    int n = 0;
    for (const cf::KgrUsFace& f : g.faces) {
      if (f.words[1] != mark) continue;
      ++n;
      ASSERT_TRUE(f.ints[0] > 0 && f.ints[1] > 0);
      const auto index = [&](std::int32_t c) {
        return g.cells[static_cast<std::size_t>(c - 1)].words[static_cast<std::size_t>(axis)];
      };
      EXPECT_EQ(std::min(index(f.ints[0]), index(f.ints[1])), 1);
      EXPECT_EQ(std::max(index(f.ints[0]), index(f.ints[1])), 4);
    }
    EXPECT_EQ(n, 16);
  }
  // the listing of the objects
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  for (const char* row : {"  2 CYCLE_BS_X       Surface  Faces          0         16    1",
                          "  3 CYCLE_BS_Z       Surface  Faces          0         16    2"})
    EXPECT_NE(std::find(lst.begin(), lst.end(), row), lst.end()) << row;
}

// A Block over the layer x = 0 leaves the last layer no cyclic neighbour: the axis has no
// cyclic faces, a warning, no object and no mark.
TEST(CasebuildCyclic, AxisWithoutCyclicFacesWarns) {
  Sandbox sb("cyclic_blocked");
  sb.file("case.k", watercase("IsCycleBCX = T\nIsCycleBCZ = T\n", kCube, "MaxLevel = 0\n",
                              kProbe + "Wall = PATCH(Wall, 2, 0, 0, 0, 0.25, 1, 1)\n"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  Lines warned;
  for (const std::string& l : r.findings)
    if (l.find(": C103") != std::string::npos) warned.push_back(l.substr(l.find(": C103") + 2));
  EXPECT_EQ(warned, (Lines{"C103 Patch(CYCLE_BS_X      ) \"CYCLE_BS_X\""}));
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::mainline(kid, "CycleBC_ID_X"), "CycleBC_ID_X,0,-1");
  EXPECT_EQ(cbtest::mainline(kid, "CycleBC_ID_Z"), "CycleBC_ID_Z,0,3");  // after Wall's 2
  const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
  EXPECT_EQ(object(g, "CYCLE_BS_X"), nullptr);
  ASSERT_NE(object(g, "CYCLE_BS_Z"), nullptr);
  EXPECT_EQ(object(g, "CYCLE_BS_Z")->NoFaces, 12);
}

// ---- the inclined pair ---------------------------------------------------------------------

// A section of 2 x 1 in 40 x 20 cells, two layers of 0.05 along Z, not refined.
const std::string kSection =
    "[XR Grid]\nZone(1) = 2, 40, 1, 1\n[YFI Grid]\nZone(1) = 1, 20, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 0.1, 2, 1, 1\n";
const std::string kInclined = "MaxLevel = 0\nIsNoRefZ = T\nIsCycleBC_XY = T\n";

std::string inclinedcase(const std::string& axes = kSection, const std::string& keys = kInclined,
                         const std::string& mesh = "3") {
  return watercase("", axes, keys, "Probe = PATCH(Probe, 7, 1, 0.5, 0.05, 0, 0, 0)\n", mesh);
}

// The value of the listing item of the label (the first one), 0 when there is none.
std::int32_t listed(const Lines& lst, const std::string& label) {
  for (const std::string& l : lst) {
    const std::size_t at = l.find(label + ".");
    if (at != std::string::npos && at <= 5) return std::atoi(l.substr(l.find("= ") + 2).c_str());
  }
  return 0;
}

TEST(CasebuildCyclic, InclinedPairJoinsTheCornerFaces) {
  Sandbox sb("cyclic_inclined");
  sb.file("case.k", inclinedcase());
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto block =
      std::find(lst.begin(), lst.end(), "   ---------(Параметры наклонных ПГУ)---------");
  ASSERT_LT(block + 5, lst.end());
  EXPECT_EQ(Lines(block + 1, block + 6),
            (Lines{"  1.Угол Alfa...........................= 15.0000",
                   "  2.StepX...............................= 1.86602",
                   "  3.StepY...............................= 1.00000",
                   "  4.StepXY..............................= 1.93185",
                   "  5.DeltaX..............................= 0.133975"}));
  // the vectors lie within one cell (0.05) of the shifts C - A and D - B of the geometry
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::mainline(kid, "ISCYCLEBC_INCL"), "ISCYCLEBC_INCL,0,T");
  const double cell = 0.05 + 1e-6;
  EXPECT_NEAR(mainreal(kid, "VEC_AC_X"), 1.866025, cell);
  EXPECT_NEAR(mainreal(kid, "VEC_AC_Y"), 0.5, cell);
  EXPECT_EQ(mainreal(kid, "VEC_AC_Z"), 0);
  EXPECT_NEAR(mainreal(kid, "VEC_BD_X"), -1.866025, cell);
  EXPECT_NEAR(mainreal(kid, "VEC_BD_Y"), 0.5, cell);
  EXPECT_EQ(mainreal(kid, "VEC_BD_Z"), 0);

  const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
  const cf::GridObject* ac = object(g, "CYCLE_BS_AXY");
  const cf::GridObject* bd = object(g, "CYCLE_BS_BXY");
  ASSERT_TRUE(ac != nullptr && bd != nullptr);
  EXPECT_EQ(mainint(kid, "CYCLEBC_ID_AXY"), ac->ObjID);
  EXPECT_EQ(mainint(kid, "CYCLEBC_ID_BXY"), bd->ObjID);
  const std::int32_t joined = ac->NoFaces + bd->NoFaces;
  EXPECT_GT(ac->NoFaces, 0);
  EXPECT_GT(bd->NoFaces, 0);
  // one face less per pair, two boundary faces less (the counts of the face stage before)
  EXPECT_EQ(mainint(kid, "NoFaceALL"), listed(lst, "NoFaceALL") - joined);
  EXPECT_EQ(mainint(kid, "NoFaceBS"), listed(lst, "NoFaceBS") - 2 * joined);
  EXPECT_EQ(mainint(kid, "NoFaceXYZ"), listed(lst, "NoFaceXYZ") + joined);
  EXPECT_EQ(static_cast<std::int32_t>(g.faces.size()), mainint(kid, "NoFaceALL"));

  // every object of faces holds exactly the faces of its mark, by count and area; the joined
  // ones are inner faces whose normal points into their second cell or away from their first,
  // whichever of the two lies beside the face
  for (const char* name :
       {"TRI_ZZ_A", "TRI_ZZ_B", "TRI_ZZ_C", "TRI_ZZ_D", "CYCLE_BS_AXY", "CYCLE_BS_BXY"}) {
    SCOPED_TRACE(name);
    const cf::GridObject* o = object(g, name);
    ASSERT_NE(o, nullptr);
    const bool cyclic = std::string(name).rfind("CYCLE", 0) == 0;
    EXPECT_EQ(o->TypeCode, cyclic ? 120 : 132);
    int n = 0;
    double area = 0;
    for (const cf::KgrUsFace& f : g.faces) {
      if (f.words[1] != o->ObjID) continue;
      ++n;
      Vec centre, a;
      facegeometry(facepoints(g, f), centre, a);
      area += norm(a);
      const bool boundary = (f.words[0] & 1) != 0;
      EXPECT_EQ(boundary, !cyclic);
      if (!cyclic) continue;
      ASSERT_TRUE(f.ints[0] > 0 && f.ints[1] > 0);
      const auto toward = [&](std::int32_t c) {
        const Vec m = cellcentre(g, c);
        return (m[0] - centre[0]) * a[0] + (m[1] - centre[1]) * a[1] + (m[2] - centre[2]) * a[2];
      };
      const auto beside = [&](std::int32_t c) {
        const Vec m = cellcentre(g, c);
        return std::hypot(m[0] - centre[0], m[1] - centre[1]) < 0.05;
      };
      if (beside(f.ints[1]))
        EXPECT_GT(toward(f.ints[1]), 0);
      else
        EXPECT_LT(toward(f.ints[0]), 0);
    }
    EXPECT_EQ(n, o->NoFaces);
    EXPECT_NEAR(o->AreaGrid, area, 1e-6);
  }
  // the cells keep closed by their faces
  for (const char* axis : {"X", "Y", "Z"})
    EXPECT_NE(std::find(r.findings.begin(), r.findings.end(),
                        std::string(" >Sum of Area Faces along ") + axis + " is OK!"),
              r.findings.end())
        << axis;
  // the corners in the geometry file after the K-file's patch: Block contours of three points
  // along Z
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, (sb.work() / "t.kgeo").string(), false));
  ASSERT_TRUE(cf::readKgeoHead(u));
  Lines names;
  for (cf::KgeoRecord rec; cf::readKgeoRecord(u, rec);) {
    names.push_back(rec.name);
    if (rec.name == "Probe") continue;
    EXPECT_EQ(rec.kind, cf::kKgeoContour);
    EXPECT_EQ(rec.TypeCode, 132);
    EXPECT_EQ(rec.axis, 3);
    EXPECT_EQ(rec.N1, 3);
  }
  EXPECT_EQ(names, (Lines{"Probe", "TRI_ZZ_A", "TRI_ZZ_B", "TRI_ZZ_C", "TRI_ZZ_D"}));
}

const std::string kAt = "case.k : {Unstructed Cartesian Grid}: ";

const Finding kRefusals[] = {
    {"inclined_not_wider",
     inclinedcase("[XR Grid]\nZone(1) = 1.005, 40, 1, 1\n[YFI Grid]\nZone(1) = 1, 20, 1, 1\n"
                  "[ZZ Grid]\nZone(1) = 0.1, 2, 1, 1\n"),
     {},
     8,
     {kAt + "Наклоные ПГУ: нужно DomX > DomY."}},
    {"inclined_refined_along_z",
     inclinedcase(kSection, "MaxLevel = 2\nIsCycleBC_XY = T\n"),
     {},
     8,
     {kAt + "Наклоные ПГУ: необходимо IsNoRefZ = .TRUE."}},
    {"inclined_cylindrical",
     inclinedcase("[XR Grid]\nZone(1) = 2, 40, 1, 1\n[ZZ Grid]\nZone(1) = 0.1, 2, 1, 1\n",
                  kInclined, "4"),
     {},
     8,
     {kAt + "Наклоные ПГУ: нельзя использовать цилиндрическую СК"}},
};

INSTANTIATE_TEST_SUITE_P(Cyclic, CasebuildGridFindings, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
