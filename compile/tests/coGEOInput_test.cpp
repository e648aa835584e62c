// Geometry input of body patches: the file search, TRI, STL and .2gr reading, the fits and the
// contour areas.
#include "compile/coGEOInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ftools/AtSTL.h"
#include "ftools/tests/kvtest.h"

using co::CoContour;
using co::CoFitBox;
using co::CoGeoFinding;
using co::CoTriangle;
using ft::Vec3;

namespace {

// Every search and read below gets this fixed rule, so the expected paths and the case-blind name
// matches do not follow the machine that runs the tests.
constexpr ft::OsRule kOs = ft::OsRule::Linux;

// One TRI line per triangle.
const std::string kTri = "0 0 0  1 0 0  0 1 0\n";

// The twelve triangles of the cube [x0, x0 + a]^3, wound so that their normals point out.
std::vector<std::array<Vec3, 3>> cube(float x0, float a) {
  const float l = x0, h = x0 + a;
  // Corners 0 to 3 go round the low-z face and 4 to 7 lie above them in the same order; the index
  // table below depends on this numbering.
  const Vec3 c[8] = {{l, l, l}, {h, l, l}, {h, h, l}, {l, h, l},
                     {l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}};
  // Each row walks one face counter-clockwise as seen from outside. For {0, 3, 2, 1} the edges
  // c0-c3 = (0, a, 0) and c0-c2 = (a, a, 0) have the cross product (0, 0, -a*a), which points down
  // and out of the low-z face.
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                       {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  std::vector<std::array<Vec3, 3>> t;
  for (const auto& f : q) {
    // Both halves share the diagonal f[0]-f[2] and keep the winding of the row, so six faces give
    // twelve triangles with outward normals.
    t.push_back({c[f[0]], c[f[1]], c[f[2]]});
    t.push_back({c[f[0]], c[f[2]], c[f[3]]});
  }
  return t;
}

// The triangle count goes in at opening, before any triangle is added, so it has to match the
// loop. A failed ASSERT leaves only this helper; the calling test goes on and then fails on the
// file it reads.
void writestl(const std::string& path, const std::vector<std::array<Vec3, 3>>& tri, bool bin) {
  ft::AtSTLSave st;
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "cube", static_cast<int>(tri.size()), bin));
  for (const auto& t : tri) ft::atAddTriSTL(st, t[0].data(), t[1].data(), t[2].data());
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
}

// Sets the corner points only. Normals and bounding boxes are left for coFitSurface to fill in.
std::vector<CoTriangle> triangles(const std::vector<std::array<Vec3, 3>>& t) {
  std::vector<CoTriangle> r;
  for (const auto& a : t) r.push_back({.p1 = a[0], .p2 = a[1], .p3 = a[2]});
  return r;
}

void expectFinding(const CoGeoFinding& f, int msg, const std::string& affix) {
  EXPECT_EQ(f.msg, msg);
  EXPECT_EQ(f.affix, affix);
}

}  // namespace

TEST(CoGeoSearch, FolderOrderTriBeforeStlAndFileNameRule) {
  kvtest::TempDir d;
  const std::string kdir = d.root() + "case/", env = d.root() + "env/", inst = d.root() + "inst/";
  const auto path = co::coGeoSearchPath(kdir, env, inst, kOs);
  EXPECT_EQ(path, (std::vector<std::string>{kdir, env, inst + "geoobj/"}));
  // With both folders empty the list still begins with one empty entry, which makes the candidate
  // a bare relative name; the other empty folder adds no entry.
  EXPECT_EQ(co::coGeoSearchPath("", "", inst, kOs),
            (std::vector<std::string>{"", inst + "geoobj/"}));

  // The files are empty because the search decides by folder, name and extension and does not look
  // at the content.
  d.write("case/both.stl", "");
  d.write("case/both.tri", "");
  d.write("case/stlhere.stl", "");
  d.write("env/stlhere.tri", "");  // a later folder's TRI loses to an earlier folder's STL
  d.write("env/envonly.tri", "");
  // Lies in the first folder but has an extension that is not asked for, so the search must go on
  // to env/envonly.tri.
  d.write("case/envonly.txt", "");
  d.write("inst/geoobj/shared.stl", "");
  d.write("env/shared.stl", "");
  d.write("case/lower.tri", "");
  d.write("env/Mixed.TRI", "");
  d.write("env/sub/part.stl", "");  // a name with a folder of its own, under each folder
  d.write("inst/geoobj/sub/deep.tri", "");
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"both", kdir + "both.tri"},
      {"stlhere", kdir + "stlhere.stl"},
      {"envonly", env + "envonly.tri"},
      {"shared", env + "shared.stl"},
      {"LOWER", kdir + "lower.tri"},  // capitals find the lower-case name
      {"mixed", env + "Mixed.TRI"},   // a case-blind match in its folder
      {"sub/PART", env + "sub/part.stl"},
      {"sub/deep", inst + "geoobj/sub/deep.tri"},
      {"none", ""},
  };
  // The folder is the outer choice and the extension the inner one: "both" gives the TRI of its
  // folder, while "stlhere" stops at case/stlhere.stl and never gets to env/stlhere.tri.
  for (const auto& c : cases)
    EXPECT_EQ(co::coFindGeoFile(path, c.name, {".tri", ".stl"}, kOs), c.want) << c.name;
}

// A FIFO or a device in the place of a geometry file is passed over, never opened: opening a
// FIFO would wait for a writer for ever.
TEST(CoGeoSearch, OnlyRegularFilesAreGeometryFiles) {
  kvtest::TempDir d;
  const std::vector<std::string> path{d.root() + "case/", d.root() + "inst/"};
  // Puts a file into case/ so that the folder exists: mkfifo and create_symlink do not create
  // parent folders.
  d.write("case/x", "");
  d.write("inst/body.tri", kTri);
  ASSERT_EQ(::mkfifo((d.root() + "case/body.tri").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((d.root() + "case/pipe.tri").c_str(), 0644), 0);
  // The link leads to a character device that delivers bytes without end, so the check has to look
  // at the target of the link and not at the link itself.
  std::filesystem::create_symlink("/dev/zero", d.root() + "case/zero.2gr");
  // The FIFO case/body.tri comes first in the path, yet the search carries on to the regular file
  // in the next folder.
  EXPECT_EQ(co::coFindGeoFile(path, "body", {".tri"}, kOs), d.root() + "inst/body.tri");
  std::vector<CoTriangle> tri;
  float vol = 0, area = 0;
  // With no regular file left the result is the same as for a missing body: message 25 with the
  // name. The direct read below has no search and reports 22 with the full path.
  expectFinding(co::coRead3DBody(path, "pipe", kOs, {}, tri, vol, area), 25, " \"pipe\" !");
  expectFinding(co::coReadTRI(d.root() + "case/pipe.tri", tri), 22,
                " \"" + d.root() + "case/pipe.tri\"");
  CoContour c;
  ft::CalcState calc;
  expectFinding(co::coRead2GR(c, path, "zero", kOs, calc), 21, " \"zero\" !");
}

TEST(CoGeoSearch, MissingFilesAreMessages25And21) {
  kvtest::TempDir d;
  const std::vector<std::string> path{d.root()};
  std::vector<CoTriangle> tri;
  float vol = 0, area = 0;
  // The message repeats the name as the caller spelled it, capitals included, although the search
  // itself is case-blind.
  expectFinding(co::coRead3DBody(path, "Body", kOs, {}, tri, vol, area), 25, " \"Body\" !");
  CoContour c;
  ft::CalcState calc;
  expectFinding(co::coRead2GR(c, path, "Shape", kOs, calc), 21, " \"Shape\" !");
  expectFinding(co::coReadTRI(d.root() + "x.tri", tri), 22, " \"" + d.root() + "x.tri\"");
}

TEST(CoGeoInput, TriLinesCommentsAndFaults) {
  kvtest::TempDir d;
  // count is the number of triangles expected and matters only where msg is 0. The faulty texts
  // each hold a line with fewer than nine plain numbers: "slash" has eight before the slash, and
  // the 9 after it does not complete the line. In "eight_numbers" a good first line does not save
  // the file.
  struct Case {
    const char* name;
    std::string text;
    int msg;
    std::size_t count;
  } cases[] = {
      {"comments", "! a surface\n" + kTri + "\n   \n  1,2,3, 4 5 6 7,8,9 ! last\n\t! tabbed\n", 0,
       2},
      {"long_line",
       "0.000000000000000000000000000000000000000000000000000000000000000001 " +
           std::string(100, ' ') + "0 0 1 0 0 0 1 0.25\n",
       0, 1},
      {"empty", "! nothing\n", 0, 0},
      {"eight_numbers", kTri + "0 0 0 1 0 0 0 1\n", 27, 0},
      {"slash", "0 0 0 1 0 0 0 1 / 9\n", 27, 0},
      {"word", "0 0 0 1 0 0 0 1 x\n", 27, 0},
  };
  for (const auto& c : cases) {
    std::vector<CoTriangle> tri;
    const CoGeoFinding f = co::coReadTRI(d.write(std::string(c.name) + ".tri", c.text), tri);
    EXPECT_EQ(f.msg, c.msg) << c.name;
    EXPECT_EQ(f.affix, "") << c.name;
    // After a fault the content of tri is left open, so no caller should count on it being empty
    // or partly filled.
    if (c.msg == 0) {
      EXPECT_EQ(tri.size(), c.count) << c.name;
    }
  }
  std::vector<CoTriangle> tri;
  // Reads a file that the loop above has written, so this part has to stay behind the loop.
  ASSERT_FALSE(co::coReadTRI(d.root() + "comments.tri", tri));
  EXPECT_EQ(tri[1].p1, (Vec3{1, 2, 3}));
  EXPECT_EQ(tri[1].p2, (Vec3{4, 5, 6}));
  EXPECT_EQ(tri[1].p3, (Vec3{7, 8, 9}));
  // tri still holds the two triangles of the previous read. The 0.25 can appear in tri[0] only if
  // reading replaces the old content instead of appending to it.
  ASSERT_FALSE(co::coReadTRI(d.root() + "long_line.tri", tri));
  EXPECT_EQ(tri[0].p3, (Vec3{0, 1, 0.25f}));  // the ninth number of a line beyond 132 columns
}

TEST(CoGeoInput, StlFaultsAreMessage28WithThePath) {
  kvtest::TempDir d;
  std::vector<CoTriangle> tri;
  // The first vertex has two numbers instead of three.
  const std::string bad = d.write("bad.stl",
                                  "solid x\nfacet normal 0 0 1\nouter loop\n"
                                  "vertex 0 0\nvertex 1 0 1\nvertex 0 1 1\n"
                                  "endloop\nendfacet\nendsolid\n");
  expectFinding(co::coReadSTL(bad, tri), 28, " \"" + bad + "\"");
  // The facet is complete here; only the closing endsolid line is absent, as in a file that was
  // cut short.
  const std::string noend = d.write("noend.stl",
                                    "solid x\nfacet normal 0 0 1\nouter loop\n"
                                    "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\n"
                                    "endloop\nendfacet\n");
  expectFinding(co::coReadSTL(noend, tri), 28, " \"" + noend + "\"");
  // A binary STL is an 80-byte header, a 4-byte count and 50 bytes per triangle. The count says 3
  // but two records follow, so the file has 184 bytes where 84 + 3 * 50 = 234 are needed.
  std::string bin(80, ' ');
  const std::int32_t n = 3;
  bin.append(reinterpret_cast<const char*>(&n), 4);
  bin.append(2 * 50, '\0');
  const std::string count = d.write("count.stl", bin);
  expectFinding(co::coReadSTL(count, tri), 28, " \"" + count + "\"");
}

TEST(CoGeoInput, ClosedCubeVolumeIsTheBoxVolume) {
  kvtest::TempDir d;
  // The second pass overwrites the text file with the binary one, and both forms must lead to the
  // same numbers.
  for (bool bin : {false, true}) {
    // The cube runs from -3 to 7, so the fit has to move it as well as scale each axis
    // differently.
    writestl(d.root() + "cube.stl", cube(-3, 10), bin);
    // the box (1, 2, 3) + (2, 3, 4); the sizes of the statement are all positive
    const CoFitBox box{{1, 2, 3}, {2, 3, 4}, false};
    std::vector<CoTriangle> tri;
    float vol = 0, area = 0;
    ASSERT_FALSE(co::coRead3DBody({{d.root()}}, "CUBE", kOs, box, tri, vol, area));
    ASSERT_EQ(tri.size(), 12u);
    EXPECT_FLOAT_EQ(vol, 24.0f) << bin;
    // The faces of the 2 x 3 x 4 box are 2 * 3 = 6, 3 * 4 = 12 and 2 * 4 = 8, each twice: 52 in
    // all.
    EXPECT_FLOAT_EQ(area, 2 * (6 + 12 + 8)) << bin;
    for (const CoTriangle& t : tri)
      for (int k = 0; k < 3; ++k) {
        // Compared without a tolerance: rounding in the fit must not push a corner outside the
        // box.
        EXPECT_GE(t.p1[k], box.corner[k]);
        EXPECT_LE(t.p1[k], box.corner[k] + box.size[k]);
      }
  }
}

TEST(CoGeoInput, SurfaceFitScalesEachAxisOrAllByTheLargestExtent) {
  // one triangle spanning (1, 2, 4) from (5, 5, 5)
  const std::vector<std::array<Vec3, 3>> t = {{Vec3{5, 5, 5}, Vec3{6, 5, 5}, Vec3{5, 7, 9}}};
  // Without keepaspect the factors are 2 / 1, 2 / 2 and 2 / 4, so p3, which is (0, 2, 4) from the
  // low corner, becomes (0, 2, 2).
  struct Case {
    bool keepaspect;
    Vec3 p2, p3;
  } cases[] = {
      {false, {2, 0, 0}, {0, 2, 2}},    // each extent becomes 2
      {true, {0.5f, 0, 0}, {0, 1, 2}},  // all scaled by 2 / 4
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, since the fit changes the triangles in place.
    auto tri = triangles(t);
    float vol, area;
    co::coFitSurface(tri, {{0, 0, 0}, {2, 2, 2}, c.keepaspect}, vol, area);
    EXPECT_EQ(tri[0].p1, (Vec3{0, 0, 0}));
    EXPECT_EQ(tri[0].p2, c.p2);
    EXPECT_EQ(tri[0].p3, c.p3);
  }
  // a flat surface (no extent along Z) maps Z to the corner; normals and widened boxes
  auto tri = triangles({{Vec3{0, 0, 7}, Vec3{4, 0, 7}, Vec3{0, 4, 7}}});
  float vol, area;
  // X and Y shrink by 2 / 4, so the 4 of p2 becomes 1 + 4 * 0.5 = 3. The Z size 5 has no effect,
  // because an extent of 0 gives no factor to divide by.
  co::coFitSurface(tri, {{1, 1, 3}, {2, 2, 5}, false}, vol, area);
  EXPECT_EQ(tri[0].p2, (Vec3{3, 1, 3}));
  EXPECT_EQ(tri[0].p3, (Vec3{1, 3, 3}));
  EXPECT_EQ(tri[0].normal, (Vec3{0, 0, 1}));
  EXPECT_FLOAT_EQ(tri[0].bmin[0], 1 - 2e-4f);
  EXPECT_FLOAT_EQ(tri[0].bmax[1], 3 + 2e-4f);
  // The widening is a share of the extent, so the flat axis keeps its exact value.
  EXPECT_EQ(tri[0].bmin[2], 3.0f);
  EXPECT_FLOAT_EQ(area, 2.0f);
  // An open surface encloses nothing, so the volume is only required to be a number.
  EXPECT_FALSE(std::isnan(vol));
  std::vector<CoTriangle> none;
  // An empty list must still set both results, which hold the values of the previous fit at this
  // point.
  co::coFitSurface(none, {}, vol, area);
  EXPECT_EQ(vol, 0.0f);
  EXPECT_EQ(area, 0.0f);
}

namespace {

// Four points, counter-clockwise and not closed; coFitContour adds the closing point and the
// segments.
CoContour square() {
  CoContour c;
  c.s = {0, 1, 1, 0};
  c.t = {0, 0, 1, 1};
  return c;
}

}  // namespace

TEST(CoGeoInput, ContourFitSegmentsAndNormals) {
  CoContour c = square();
  co::coFitContour(c, 10, 20, 2, 1, true);  // keep-aspect: 1 x 1 at the low corner
  // The box is 2 wide but only 1 high, so the common factor is 1. The fifth point repeats the
  // first.
  EXPECT_EQ(c.s, (std::vector<float>{10, 11, 11, 10, 10}));
  EXPECT_EQ(c.t, (std::vector<float>{20, 20, 21, 21, 20}));
  // The fit has changed and closed the contour in place, so the next one starts from a new square.
  c = square();
  co::coFitContour(c, 10, 20, 2, 1, false);
  EXPECT_EQ(c.s, (std::vector<float>{10, 12, 12, 10, 10}));
  ASSERT_EQ(c.seg.size(), 4u);
  // counter-clockwise: the normals, to the right of the walk, point out
  const double n[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.seg[i].ns, n[i][0]) << i;
    EXPECT_EQ(c.seg[i].nt, n[i][1]) << i;
  }
  EXPECT_NEAR(c.seg[0].smin, 10 - 2e-4, 1e-9);  // widened by 1e-4 of the extent 2
  EXPECT_NEAR(c.seg[0].smax, 12 + 2e-4, 1e-9);
  // This segment runs along s, so it has no extent in t and its t range is not widened.
  EXPECT_EQ(c.seg[0].tmin, 20.0);
  EXPECT_EQ(c.sc, 11.0);
  EXPECT_EQ(c.tc, 20.5);

  // a line (no extent along t) maps t to the corner; a file that closes its contour itself
  // gives a last segment of length 0 whose normal stays 0
  CoContour line;
  line.s = {0, 3, 0};
  line.t = {5, 5, 5};
  // Only s gives a factor, 6 / 3 = 2, so 3 becomes 1 + 3 * 2 = 7. The flat t must not take part in
  // the keep-aspect choice.
  co::coFitContour(line, 1, 2, 6, 4, true);
  EXPECT_EQ(line.s, (std::vector<float>{1, 7, 1, 1}));
  EXPECT_EQ(line.t, (std::vector<float>{2, 2, 2, 2}));
  EXPECT_EQ(line.seg[2].ns, 0.0);
  EXPECT_EQ(line.seg[2].nt, 0.0);
  std::vector<co::CoSegment> seg;
  std::int32_t noelement = 0;
  ASSERT_FALSE(co::coStoreContour(line, seg, noelement));
  // The segment of length 0 is stored and counted with the others.
  EXPECT_EQ(noelement, 3);
  EXPECT_EQ(seg.size(), 3u);
}

TEST(CoGeoInput, ContourAreasAndVolume) {
  CoContour c = square();
  co::coFitContour(c, 0, 0, 1, 1, false);
  struct Case {
    bool onecell, cylindrical;
    // The unit square, 1 thick, has four side faces and two end faces of area 1 each: 6 in all,
    // and 4 with onecell, where the end faces drop out. The cylindrical case reports 0 for both
    // values.
    float area, volume;
  } cases[] = {{false, false, 6, 1}, {true, false, 4, 1}, {false, true, 0, 0}};
  for (const auto& k : cases) {
    // Starting from -1 shows that the zeros of the cylindrical case are really written.
    float area = -1, volume = -1;
    co::coContourAreas(c, 1, k.onecell, k.cylindrical, area, volume);
    EXPECT_FLOAT_EQ(area, k.area);
    EXPECT_FLOAT_EQ(volume, k.volume);
  }
  EXPECT_FLOAT_EQ(co::coContourArea(c, false), 1);
  EXPECT_EQ(co::coContourArea(c, true), 0);
  // a clockwise walk encloses the same area
  c.s = {0, 0, 2, 2};
  c.t = {0, 1, 1, 0};
  co::coFitContour(c, 0, 0, 2, 1, false);
  EXPECT_FLOAT_EQ(co::coContourArea(c, false), 2);
}

TEST(CoGeoInput, ContourFileFormulasCommentsAndFaults) {
  kvtest::TempDir d;
  const std::vector<std::string> path{d.root()};
  ft::CalcState calc;
  ASSERT_EQ(ft::atCalcDefineMacro(calc, "H", 1, 2.5f), 0);
  // H*2 is 5 and SQRT(4) is 2. Blank lines and text after "!" are skipped, and the points come
  // back as written, neither fitted nor closed.
  d.write("shape.2gr", "! a shape\n0, 0\n  H*2, 0 ! wide\n\nH*2,SQRT(4)\n");
  CoContour c;
  ASSERT_FALSE(co::coRead2GR(c, path, "SHAPE", kOs, calc));
  EXPECT_EQ(c.s, (std::vector<float>{0, 5, 5}));
  EXPECT_EQ(c.t, (std::vector<float>{0, 0, 2}));

  std::string full, over;
  // Exactly the largest number of points is still accepted; one more gives message 23.
  for (int i = 0; i < co::kMaxContourPoints; ++i) full += std::to_string(i) + ", 0\n";
  over = full + "1, 1\n";
  d.write("full.2gr", full);
  d.write("over.2gr", over);
  // Unlike in a TRI line, a blank alone does not separate two values here.
  d.write("nocomma.2gr", "0, 0\n1 1\n");
  d.write("badformula.2gr", "0, 0\n1, (2\n");
  d.write("undefined.2gr", "0, W\n");
  d.write("threevalues.2gr", "0, 1, 2\n");
  ASSERT_FALSE(co::coRead2GR(c, path, "full", kOs, calc));
  EXPECT_EQ(c.count(), co::kMaxContourPoints);
  struct Case {
    const char* name;
    int msg;
  } cases[] = {
      {"over", 23}, {"nocomma", 24}, {"badformula", 24}, {"undefined", 24}, {"threevalues", 24}};
  for (const auto& k : cases) expectFinding(co::coRead2GR(c, path, k.name, kOs, calc), k.msg, "");
}
