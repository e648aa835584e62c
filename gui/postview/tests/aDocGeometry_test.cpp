// The geometry-objects file: casebuild's file of a case with every kind of object, and files
// made with casefile's writer (the header alone, odd counts, a long table, damaged copies).
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/kgeo.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvtest.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/tests/postviewFiles.h"

namespace fieldscope {
namespace {

namespace fs = std::filesystem;

using Points = std::vector<std::array<float, 3>>;

Points corners(const scene::TARECT& q) {
  Points p;
  for (const scene::TAPoint4& c : q.P) {
    EXPECT_EQ(c.w, 0);
    p.push_back({c.x, c.y, c.z});
  }
  return p;
}

Points corners(const scene::TATriangle& t) {
  Points p;
  for (const scene::TAPoint4& c : t.P) p.push_back({c.x, c.y, c.z});
  return p;
}

TEST(DocGeometry, CasebuildsObjectsOfEveryKind) {
  cbtest::Sandbox sb("fieldscope_kgeo");
  for (const char* f : {"tetra.tri", "square.2gr"})
    fs::copy_file(fs::path(KV_TESTDATA) / "kgr" / f, sb.work() / f);
  cbtest::KParts k;
  k.tail =
      "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 4, 4, 1, 1\n"
      "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n";
  k.patches =
      "Box = Domain(10, Water)\n"
      "Probe = PATCH(Probe, 7, 1, 1, 1, 0, 0, 0)\n"
      "Cube = PATCH(Cube, 5, 1, 2, 3, 1, 1, 0.5)\n"
      "Plate = PATCH(Plate, 4, 0, 1, 1, 0, 2, 2)\n"
      "Tet = 3DPATCH(Tet, 2, 2, 2, 2, 1, 1, 1, tetra)\n"
      "Sq = 2DPATCH(Sq, 4, 1, 1, 0, 2, 2, 2, square, 3)\n";
  k.properties = "PROP(\"Water.Dens\") = 1000\n";
  sb.file("case.k", cbtest::kfile(k));
  const cbtest::Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);

  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(d.OpenCase(QString::fromStdString((sb.work() / "t.kgr").string())));
  // (compiled, not run)
  EXPECT_EQ(services.messages.texts(), QStringList{"Отсутствуют файлы результатов[2]"});
  ASSERT_EQ(d.ObjectCount, 5);
  ASSERT_EQ(d.GeoObjects.size(), 5u);
  const std::vector<scene::TSceneGeoObject>& o = d.GeoObjects;
  EXPECT_EQ(o[0].Name, "Probe");
  EXPECT_EQ(o[0].Kind, scene::gkPoint);
  EXPECT_EQ(o[0].Point.x, 1);
  EXPECT_EQ(o[0].Point.y, 1);
  EXPECT_EQ(o[0].Point.z, 1);
  // the box 1..3 x 2..3 x 3..3.5 in six faces, the first X low, the last Z high
  EXPECT_EQ(o[1].Name, "Cube");
  EXPECT_EQ(o[1].Kind, scene::gkQuads);
  ASSERT_EQ(o[1].QuadCount(), 6);
  EXPECT_EQ(corners(o[1].Quads[0]), (Points{{1, 2, 3}, {1, 2, 3.5f}, {1, 3, 3.5f}, {1, 3, 3}}));
  EXPECT_EQ(corners(o[1].Quads[5]),
            (Points{{1, 2, 3.5f}, {2, 2, 3.5f}, {2, 3, 3.5f}, {1, 3, 3.5f}}));
  for (const scene::TARECT& q : o[1].Quads)
    for (const scene::TAPoint4& c : q.P) {
      EXPECT_TRUE(c.x == 1 || c.x == 2);
      EXPECT_TRUE(c.y == 2 || c.y == 3);
      EXPECT_TRUE(c.z == 3 || c.z == 3.5f);
    }
  // the flat patch (DX 0): one quadrilateral at x 0
  EXPECT_EQ(o[2].Name, "Plate");
  ASSERT_EQ(o[2].QuadCount(), 1);
  EXPECT_EQ(corners(o[2].Quads[0]), (Points{{0, 1, 1}, {0, 1, 3}, {0, 3, 3}, {0, 3, 1}}));
  // the TRI file's four triangles fitted into the box 2..3
  EXPECT_EQ(o[3].Name, "Tet");
  EXPECT_EQ(o[3].Kind, scene::gkTriangles);
  ASSERT_EQ(o[3].TriCount(), 4);
  EXPECT_EQ(corners(o[3].Tris[0]), (Points{{2, 2, 2}, {2, 3, 2}, {3, 2, 2}}));
  EXPECT_EQ(corners(o[3].Tris[3]), (Points{{3, 2, 2}, {2, 3, 2}, {2, 2, 3}}));
  // the unit square fitted into 1..3 x 1..3 across Z, extruded over 0..2
  EXPECT_EQ(o[4].Name, "Sq");
  EXPECT_EQ(o[4].Kind, scene::gkContour);
  EXPECT_EQ(o[4].ContourAxis, 3);
  EXPECT_EQ(o[4].ContourFrom, 0);
  EXPECT_EQ(o[4].ContourTo, -1);  // start + length as casebuild writes them
  EXPECT_EQ(o[4].ContourA, (std::vector<float>{1, 3, 3, 1}));
  EXPECT_EQ(o[4].ContourB, (std::vector<float>{1, 1, 3, 3}));
  EXPECT_EQ(d.MaxContourPoints, 4);
  for (const scene::TSceneGeoObject& g : o) EXPECT_EQ(g.TypeCode > 99, true) << g.Name;
}

// Writes a geometry file: the header and the records each writer call adds.
struct KgeoFile {
  os::Unit u;
  explicit KgeoFile(const std::string& path) {
    EXPECT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
    EXPECT_TRUE(cf::writeKgeoHead(u));
  }
  void record(const std::string& name, int kind, int N1, int N2, const std::vector<float>& v,
              int axis = 0) {
    EXPECT_TRUE(cf::writeKgeoRecordHead(u, name, kind, 123, N1, N2));
    if (kind == cf::kKgeoContour) {
      EXPECT_TRUE(cf::writeKgeoInt(u, axis));
    }
    EXPECT_TRUE(cf::writeKgeoReals(u, v));
  }
};

// The document of a file: ReadGeometry's result and the document.
struct Read {
  bool ok = false;
  TADoc doc;
  explicit Read(const std::string& path) {
    os::Unit u;
    EXPECT_TRUE(u.open_binary(path, os::OpenStatus::Old));
    ok = doc.ReadGeometry(u);
  }
};

TEST(DocGeometry, FilesOfTheWriter) {
  kvtest::TempDir dir;
  const std::string path = dir.root() + "g.kgeo";
  { KgeoFile f(path); }
  {
    Read r(path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.doc.ObjectCount, 0);
  }
  {  // a point ignores W4; a name of 16 characters keeps them all
    KgeoFile f(path);
    f.record("Sixteen_chars_ab", cf::kKgeoPoint, 1, 7, {1, 2, 3});
    f.record("c", cf::kKgeoContour, 3, 0, {0.5f, 1.5f, 0, 0, 1, 0, 0, 1}, 1);
  }
  {
    Read r(path);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.doc.ObjectCount, 2);
    EXPECT_EQ(r.doc.GeoObjects[0].Name, "Sixteen_chars_ab");
    EXPECT_EQ(r.doc.GeoObjects[0].Point.z, 3);
    EXPECT_EQ(r.doc.GeoObjects[1].ContourCount(), 3);
    EXPECT_EQ(r.doc.MaxContourPoints, 3);
  }
  {  // 1500 objects: the table grows with the file
    KgeoFile f(path);
    for (int n = 1; n <= 1500; ++n) {
      std::string name = "p";
      name += std::to_string(n);
      f.record(name, cf::kKgeoPoint, 1, 1, {float(n), 0, 0});
    }
  }
  {
    Read r(path);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.doc.ObjectCount, 1500);
    EXPECT_EQ(r.doc.GeoObjects[1499].Name, "p1500");
    EXPECT_EQ(r.doc.GeoObjects[1499].Point.x, 1500);
  }
  {  // not the geometry file's header
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
    ASSERT_TRUE(u.file() && std::fwrite("$B$KGR$3.01$", 1, 12, u.file()) == 12);
  }
  {
    Read r(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.doc.ObjectCount, 0);
  }
}

TEST(DocGeometry, BadAndDamagedFiles) {
  kvtest::TempDir dir;
  const std::string good = dir.root() + "good.kgeo";
  {
    KgeoFile f(good);
    f.record("pt", cf::kKgeoPoint, 1, 1, {1, 2, 3});
    f.record("quad", cf::kKgeoQuads, 4, 2, std::vector<float>(24, 1.0f));
    f.record("tri", cf::kKgeoTriangles, 3, 1, std::vector<float>(9, 2.0f));
    f.record("c", cf::kKgeoContour, 2, 0, {0, 1, 5, 5, 6, 6}, 2);
  }
  const QByteArray bytes = ReadAll(QString::fromStdString(good));
  ASSERT_EQ(bytes.size(), 12 + 44 + (32 + 96) + (32 + 36) + (36 + 24));
  {
    Read r(good);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.doc.ObjectCount, 4);
  }
  // every cut inside a record is refused
  const std::string cut = dir.root() + "cut.kgeo";
  const int ends[] = {12, 12 + 44, 12 + 44 + 128, 12 + 44 + 128 + 68, int(bytes.size())};
  for (int n = 13; n < bytes.size(); ++n) {
    if (std::find(std::begin(ends), std::end(ends), n) != std::end(ends)) continue;
    WriteAll(QString::fromStdString(cut), bytes.left(n));
    Read r(cut);
    EXPECT_FALSE(r.ok) << n;
    EXPECT_EQ(r.doc.ObjectCount, 0) << n;
    EXPECT_TRUE(r.doc.GeoObjects.empty()) << n;
  }
  // counts that are negative, beyond the file or no record's
  const struct {
    const char* what;
    int at;  // the int32 of the second record's head
    std::int32_t v;
  } inflated[] = {{"quads 2^30", 3, 1 << 30},
                  {"quads -1", 3, -1},
                  {"quads W3 3", 2, 3},
                  {"kind 5", 0, 5},
                  {"quads 3", 3, 3}};
  for (const auto& c : inflated) {
    QByteArray b = bytes;
    const int at = 12 + 44 + 16 + 4 * c.at;
    for (int i = 0; i < 4; ++i) b[at + i] = char((std::uint32_t(c.v) >> (8 * i)) & 0xFF);
    WriteAll(QString::fromStdString(cut), b);
    Read r(cut);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.doc.ObjectCount, 0) << c.what;
  }

  // OpenCase: a bad file gives its warning and no objects; the grid is read
  const std::string caseDir = dir.root() + "case/";
  fs::create_directories(caseDir);
  fs::copy_file(fs::path(KV_TESTDATA) / "kgr" / "grid.kgr", caseDir + "grid.kgr");
  {
    KgeoFile f(caseDir + "grid.kgeo");
    f.record("pt", cf::kKgeoPoint, 1, 1, {1, 2, 3});
    f.record("bad", cf::kKgeoQuads, 3, 1, std::vector<float>(12, 0.0f));
  }
  guitest::RecordingServices services;
  TADoc d;
  EXPECT_TRUE(d.OpenCase(QString::fromStdString(caseDir + "grid.kgr")));
  EXPECT_EQ(services.messages.texts(), QStringList{"Неверная структура KGO-файла"});
  EXPECT_EQ(d.ObjectCount, 0);
  EXPECT_TRUE(d.GeoObjects.empty());
  EXPECT_EQ(d.PatchCount, 2);
}

}  // namespace
}  // namespace fieldscope
