// The derived geometry of patches (faces, domain sides, rotation, contour and surface
// mappings) and the geometry files they read (.2gr, TRI, binary and text STL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/preproc/model/TPatch.h"
#include "gui/preproc/model/tests/patch_test.h"

namespace {

using cwtest::Lines;
using cwtest::PatchModel;
using cwtest::fs::path;
using scene::TAPoint4;

// The fixtures of casebuild's geometry tests (testdata/kgr, testdata/geom).
path Fixture(const std::string& rel) {
  // KV_TESTDATA comes from the build and has to be the testdata folder, as rel is joined straight
  // onto it.
  return path(KV_TESTDATA) / rel;
}

::testing::AssertionResult IsPoint(const TAPoint4& p, float x, float y, float z, float w) {
  // The comparison is exact, which suits expected values that the mapping reaches without
  // rounding; rotated points need EXPECT_NEAR instead. The failure text shows the point that was
  // found.
  if (p.x == x && p.y == y && p.z == z && p.w == w) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ")";
}

// Corners are compared position by position, so a face with the right corners but another starting
// corner or the opposite winding fails. The list must hold at least four corners.
void ExpectFace(const scene::TARECT& face, const std::vector<std::array<float, 3>>& corners,
                float w) {
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(IsPoint(face.P[k], corners[k][0], corners[k][1], corners[k][2], w))
        << "corner " << k;
}

TEST(PatchGeometry, AFlatBoxIsOneFaceAndABoxSix) {
  PatchModel m;
  const auto p = m.Make();
  // DY below 1e-20: the face in the XZ plane
  p->BuildBoxFaces(1, 2, 3, 4, 1e-21f, 6);
  // The arguments are the corner and the three sizes: x runs from 1 to 1 + 4 = 5 and z from 3 to 3
  // + 6 = 9, while y stays at 2 in all four corners.
  ASSERT_EQ(p->FaceCount, 1);
  ASSERT_EQ(p->Faces.size(), 1u);
  EXPECT_EQ(p->GeoForm, cw::kGeoFaces);
  ExpectFace(p->Faces[0], {{1, 2, 3}, {1, 2, 9}, {5, 2, 9}, {5, 2, 3}}, 1);
  // The same patch is built again, so each call has to replace the faces of the one before;
  // appending would leave the old face at index 0 and a wrong count further down.
  p->BuildBoxFaces(1, 2, 3, 0, 5, 6);
  ExpectFace(p->Faces[0], {{1, 2, 3}, {1, 7, 3}, {1, 7, 9}, {1, 2, 9}}, 1);
  p->BuildBoxFaces(1, 2, 3, 4, 5, 0);
  ExpectFace(p->Faces[0], {{1, 2, 3}, {5, 2, 3}, {5, 7, 3}, {1, 7, 3}}, 1);
  p->BuildBoxFaces(1, 2, 3, 4, 5, 6);
  ASSERT_EQ(p->FaceCount, 6);
  // The faces come in the order x low, x high, y low, y high, z low, z high. The rotation test
  // below depends on this when it takes face 1 and face 3.
  const std::vector<std::vector<std::array<float, 3>>> six = {
      {{1, 2, 3}, {1, 2, 9}, {1, 7, 9}, {1, 7, 3}}, {{5, 2, 3}, {5, 7, 3}, {5, 7, 9}, {5, 2, 9}},
      {{1, 2, 3}, {5, 2, 3}, {5, 2, 9}, {1, 2, 9}}, {{1, 7, 3}, {1, 7, 9}, {5, 7, 9}, {5, 7, 3}},
      {{1, 2, 3}, {1, 7, 3}, {5, 7, 3}, {5, 2, 3}}, {{1, 2, 9}, {5, 2, 9}, {5, 7, 9}, {1, 7, 9}}};
  for (int f = 0; f < 6; ++f) ExpectFace(p->Faces[f], six[f], 1);
}

TEST(PatchGeometry, ADomainSideIsTheFaceOfTheDomainBox) {
  PatchModel m;
  // The domain box must be set before the statement is read, because the faces of a domain side
  // are built from it during that read.
  m.State.DomainBox = {0, 0, 0, 2, 3, 4};
  const auto e = m.ReadStatement("DPatch(\"out\",BS,E_BS)");
  ASSERT_EQ(e->FaceCount, 1);
  // E_BS is the side at x = 2, spanning the domain's full 3 in y and 4 in z; L_BS further down is
  // the side at z = 0.
  ExpectFace(e->Faces[0], {{2, 0, 0}, {2, 3, 0}, {2, 3, 4}, {2, 0, 4}}, 1);
  const auto l = m.ReadStatement("DPatch(\"bottom\",BSWall,L_BS)");
  ExpectFace(l->Faces[0], {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, 1);
}

// 90 degrees of 3.1416/180 each: cos is not quite 0, so (1, 0, 0) goes a little off (1, 1, 0).
TEST(PatchGeometry, ARotatedBoxTurnsAboutItsCentre) {
  PatchModel m;
  // The last two values are the axis, 3 for Z, and the angle in degrees.
  const auto p = m.ReadStatement("RoTPATCH(\"r\",Block,0,0,0,1,1,1,3,90)");
  ASSERT_EQ(p->FaceCount, 6);
  const TAPoint4& c = p->Faces[1].P[0];  // (x + dx, y, z) of the x-high face
  // The angle is 90 * 3.1416 / 180 = 1.5708, about 3.67e-6 more than a right angle. The corner
  // lies (0.5, -0.5) from the centre, so half of that excess, 1.8366e-6, is taken from x and added
  // to y. A more exact pi would fail here.
  EXPECT_NEAR(c.x, 1 - 1.8366e-6, 1e-7);
  EXPECT_LT(c.x, 1.0f);
  EXPECT_NEAR(c.y, 1 + 1.8366e-6, 1e-7);
  EXPECT_EQ(c.z, 0);
  // Rotated corners carry w = 0, unlike the corners of an unrotated box, which carry 1.
  EXPECT_EQ(c.w, 0);
  // A turn about Z leaves z alone, so this diagonal element of the matrix is exactly 1.
  EXPECT_EQ(p->Rotation[8], 1);
  // about X: (0, 1, 0) turns to about (0, 1, 1)
  const auto q = m.ReadStatement("RoTPATCH(\"q\",Block,0,0,0,1,1,1,1,90)");
  const TAPoint4& d = q->Faces[3].P[0];  // (x, y + dy, z)
  // From the centre the corner is (-0.5, 0.5, -0.5), and the quarter turn about X takes it to
  // (-0.5, 0.5, 0.5), so y stays near 1 and z goes from 0 to 1.
  EXPECT_NEAR(d.y, 1, 1e-5);
  EXPECT_NEAR(d.z, 1, 1e-5);
}

TEST(PatchGeometry, AContourMapsIntoThePlaneOfItsDirection) {
  PatchModel m;
  // The contour's extents are 2 by 1. They differ so that scaling by each extent and scaling by
  // the larger one give different results.
  PatchModel::WriteFile(m.Project / "c.2gr", "0, 0\n2, 1\n");
  // Neither -9 is a possible result here, so a coordinate left unset would be noticed.
  float p = -9, q = -9;
  const auto a = m.ReadStatement("2DPatch(\"a\",Flow,0,0,0,1,4,2,\"c\",X_DIR,\"w\")");
  // X_DIR puts the contour into the y-z plane: 2 of 2 gives the whole y size 4, and 1 of 1 the
  // whole z size 2. The plane and top coordinates are then x = 0 and x + dx = 1.
  a->MapContourPoint(2, 1, p, q);
  EXPECT_EQ(p, 4);
  EXPECT_EQ(q, 2);
  EXPECT_EQ(a->PlaneCoord, 0);
  EXPECT_EQ(a->TopCoord, 1);
  // a negative size keeps the contour's proportions
  const auto b = m.ReadStatement("2DPatch(\"b\",Flow,0,0,0,-1,4,2,\"c\",X_DIR,\"w\")");
  // Both coordinates are now divided by the larger extent 2: p = 2 / 2 * 4 = 4, but q = 1 / 2 * 2
  // = 1, half of what the positive size gave.
  b->MapContourPoint(2, 1, p, q);
  EXPECT_EQ(p, 4);
  EXPECT_EQ(q, 1);
  // a boundary surface is flat; Z_DIR maps (u, v) to (x, y)
  const auto f = m.ReadStatement("2DPatch(\"f\",BS,1,2,3,4,2,5,\"c\",Z_DIR)");
  // The box corner is added to the scaled point: p = 1 + 4 = 5 and q = 2 + 2 = 4. The surface lies
  // at z = 3, and TopCoord is -1 instead of 3 + 5 = 8 although a z size is given.
  f->MapContourPoint(2, 1, p, q);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(q, 4);
  EXPECT_EQ(f->PlaneCoord, 3);
  EXPECT_EQ(f->TopCoord, -1);
  EXPECT_EQ(m.Notifier.Errors, Lines{});
}

// A straight contour has no extent across it: those points map to the box's corner.
TEST(PatchGeometry, AZeroExtentMapsToTheCorner) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "line.2gr", "0, 3\n1, 3\n2, 3\n");
  const auto a = m.ReadStatement("2DPatch(\"a\",Flow,0,5,7,1,4,2,\"line\",X_DIR,\"w\")");
  float p = -9, q = -9;
  // Along the line the point is half way, so p = 5 + 1 / 2 * 4 = 7. Across it the extent is 0 and
  // dividing by it must be avoided, so q stays at the corner's z, which is also 7.
  a->MapContourPoint(1, 3, p, q);
  EXPECT_EQ(p, 7);
  EXPECT_EQ(q, 7);
  // a copy without file data maps every point to the corner too
  const auto b = m.Make();
  // With no file loaded the extents are zero as well, and this patch's corner is the origin.
  const TAPoint4 s = b->MapSurfacePoint({1, 2, 3, 1});
  EXPECT_TRUE(IsPoint(s, 0, 0, 0, 0));
}

TEST(PatchGeometry, ASurfaceMapsIntoTheBox) {
  PatchModel m;
  // One triangle with extents 2, 2 and 1, lying wholly above z = 0, so that minimum values started
  // at 0 and never raised would be seen.
  PatchModel::WriteFile(m.Project / "high.tri", "0 0 2  2 0 2  0 2 3\n! a comment\n");
  const auto p = m.ReadStatement("3Dpatch(\"s\",Block,10,20,30,1,1,2,\"high\")");
  EXPECT_EQ(m.Notifier.Errors, Lines{});
  EXPECT_EQ(p->GeoMin.z, 2);  // above z = 1, not 0
  EXPECT_EQ(p->GeoMax.z, 3);
  // The point has the largest coordinate on each axis, so it lands on the far corner of the box:
  // 10 + 1, 20 + 1, 30 + 2.
  EXPECT_TRUE(IsPoint(p->MapSurfacePoint({2, 2, 3, 1}), 11, 21, 32, 0));
  // with a negative size every axis takes the largest extent, the size its sign
  const auto q = m.ReadStatement("3Dpatch(\"s\",Block,10,20,30,1,1,-2,\"high\")");
  EXPECT_TRUE(IsPoint(q->GeoSize, 2, 2, 2, 0));
  // The z offset is (3 - 2) / 2 * -2 = -1, which gives 29, while x and y still reach their full
  // size as their own extent is the largest one.
  EXPECT_TRUE(IsPoint(q->MapSurfacePoint({2, 2, 3, 1}), 11, 21, 29, 0));
}

// --- the files ---

std::string ContourpadLine(float x, float y) {
  char buf[64];
  // The padding puts blanks before the numbers and around the comma, and the exponent is always
  // there, so the reader has to accept all of these. Two such fields and the separator fit well
  // inside the buffer.
  std::snprintf(buf, sizeof buf, "%13.5e , %13.5e", x, y);
  return buf;
}

TEST(PatchFiles, ContoursAsFixturesAndContourpadWriteThem) {
  PatchModel m;
  cwtest::fs::copy_file(Fixture("kgr/square.2gr"), m.Project / "square.2gr");
  // The patch comes from Make and not from a statement, so SetGeoFile runs alone with the kind
  // passed by hand.
  const auto p = m.Make();
  ASSERT_TRUE(p->SetGeoFile("square", cw::kGeoContour));
  EXPECT_EQ(p->ContourCount, 4);
  EXPECT_EQ(p->ContourX, (std::vector<float>{0, 1, 1, 0}));
  EXPECT_EQ(p->ContourY, (std::vector<float>{0, 0, 1, 1}));
  // A contour has no z, so both extents have z = 0; extents carry w = 1.
  EXPECT_TRUE(IsPoint(p->GeoMin, 0, 0, 0, 1));
  EXPECT_TRUE(IsPoint(p->GeoMax, 1, 1, 0, 1));
  // Loading a new file counts as an edit of the project.
  EXPECT_TRUE(m.State.ProjectChanged);

  PatchModel::WriteFile(m.Project / "pad.2gr",
                        "! written by contourpad\n" + ContourpadLine(-1.5f, 2.25f) + "\n" +
                            ContourpadLine(3e-3f, -4e4f) + "\n" + "1.5, 2.5 ! tip\n");
  // The second file goes into the same patch and must replace the four old points by its three. It
  // mixes a comment line, padded numbers and a plain line with a comment at its end.
  ASSERT_TRUE(p->SetGeoFile("pad", cw::kGeoContour));
  EXPECT_EQ(p->ContourX, (std::vector<float>{-1.5f, 3e-3f, 1.5f}));
  EXPECT_EQ(p->ContourY, (std::vector<float>{2.25f, -4e4f, 2.5f}));
}

TEST(PatchFiles, ABadNumberFailsAndKeepsWhatWasRead) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "bad.2gr", "0, 0\n1, x\n2, 2\n");
  PatchModel::WriteFile(m.Project / "bad.tri", "0 0 0  0 1 0  1 0 0\n0 0 0  1 0 y  0 0 1\n");
  PatchModel::WriteFile(m.Project / "short.tri", "0 0 0  0 1 0  1 0\n");
  PatchModel::WriteFile(m.Project / "empty.2gr", "! nothing\n\n");
  const auto p = m.Make();
  EXPECT_FALSE(p->SetGeoFile("bad", cw::kGeoContour));
  // The count covers all three lines of the file although reading stops at the second. The points
  // from the bad line on stay 0, even the 1 that stands before the x.
  EXPECT_EQ(p->ContourCount, 3);
  EXPECT_EQ(p->ContourX, (std::vector<float>{0, 0, 0}));
  // Comments and blank lines alone make no contour, so this is a failure, and the three points of
  // the earlier file are gone.
  EXPECT_FALSE(p->SetGeoFile("empty", cw::kGeoContour));
  EXPECT_EQ(p->ContourCount, 0);
  EXPECT_FALSE(p->SetGeoFile("bad", cw::kGeoTriangles));
  // Here too the count includes the triangle with the bad number, so a count above zero does not
  // mean that the read succeeded.
  EXPECT_EQ(p->TriangleCount, 2);
  // The file holds eight numbers and a triangle takes nine. A missing file, tried next, gives the
  // same false.
  EXPECT_FALSE(p->SetGeoFile("short", cw::kGeoTriangles));
  EXPECT_FALSE(p->SetGeoFile("none", cw::kGeoTriangles));
}

TEST(PatchFiles, TriFilesWithCommentsAndBlankLines) {
  PatchModel m;
  cwtest::fs::copy_file(Fixture("kgr/tetra.tri"), m.Project / "tetra.tri");
  cwtest::fs::copy_file(Fixture("geom/sphere.tri"), m.Geoobj / "sphere.tri");
  // Tabs, single and double blanks and empty lines all separate numbers here, and none of them may
  // start a triangle of its own.
  PatchModel::WriteFile(m.Project / "blank.tri", "0 0 0\t1 0 0  0 1 0\n\n1 1 1 2 1 1 1 2 1\n\n");
  const auto p = m.Make();
  ASSERT_TRUE(p->SetGeoFile("tetra", cw::kGeoTriangles));
  EXPECT_EQ(p->TriangleCount, 4);
  // Corners of triangles are stored with w = 0, the extents with w = 1.
  EXPECT_TRUE(IsPoint(p->Triangles[3].P[2], 0, 0, 1, 0));
  EXPECT_TRUE(IsPoint(p->GeoMax, 1, 1, 1, 1));
  ASSERT_TRUE(p->SetGeoFile("sphere", cw::kGeoTriangles));  // from geoobj
  EXPECT_EQ(p->TriangleCount, 1280);
  EXPECT_NEAR(p->GeoMin.x, -1, 1e-6);
  EXPECT_NEAR(p->GeoMax.z, 1, 1e-6);
  ASSERT_TRUE(p->SetGeoFile("blank", cw::kGeoTriangles));
  EXPECT_EQ(p->TriangleCount, 2);
  EXPECT_TRUE(IsPoint(p->GeoMax, 2, 2, 1, 1));
}

// One facet (0,0,0) (1,0,0) (0,1,2) as binary STL.
std::string BinaryStl() {
  // The layout is an 80-byte header, a 4-byte facet count, then 50 bytes a facet, so 134 bytes
  // here. The numbers are copied in the machine's byte order, which must be little-endian to make
  // a valid STL.
  std::string s(80, ' ');
  const std::uint32_t n = 1;
  s.append(reinterpret_cast<const char*>(&n), 4);
  // The first three floats are the normal, the other nine the corners.
  const float v[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2};
  s.append(reinterpret_cast<const char*>(v), sizeof v);
  // The two bytes of attributes end the facet; without them the record would be short.
  s.append(2, '\0');
  return s;
}

// The same facet as in BinaryStl, so one set of checks serves both forms.
const char kTextStl[] =
    "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
    "   vertex 0 1 2\n  endloop\n endfacet\nendsolid t\n";

TEST(PatchFiles, BinaryAndTextStl) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "bin.stl", BinaryStl());
  PatchModel::WriteFile(m.Project / "txt.stl", kTextStl);
  // The first 100 bytes hold the header, the count of 1 and 16 of the facet's 50 bytes.
  PatchModel::WriteFile(m.Project / "cut.stl", BinaryStl().substr(0, 100));
  const auto p = m.Make();
  for (const char* name : {"bin", "txt"}) {
    ASSERT_TRUE(p->SetGeoFile(name, cw::kGeoTriangles)) << name;
    EXPECT_EQ(p->TriangleCount, 1);
    EXPECT_TRUE(IsPoint(p->Triangles[0].P[2], 0, 1, 2, 0));
    EXPECT_TRUE(IsPoint(p->GeoMax, 1, 1, 2, 1));
  }
  EXPECT_FALSE(p->SetGeoFile("cut", cw::kGeoTriangles));
  // A cut binary file leaves no triangles, unlike a bad number in a TRI file, after which the
  // count stays.
  EXPECT_EQ(p->TriangleCount, 0);
}

// TRI before STL in a folder; the project folder before geoobj; the name in any letter case.
TEST(PatchFiles, WhereAFileIsFound) {
  // The three files named both differ in size so that the count tells which was read: 2 triangles
  // can come from the project's TRI alone, as the other two hold 1 each.
  PatchModel m;
  PatchModel::WriteFile(m.Project / "both.stl", kTextStl);
  PatchModel::WriteFile(m.Project / "both.tri", "0 0 0 1 0 0 0 1 0\n0 0 0 1 0 0 0 1 0\n");
  PatchModel::WriteFile(m.Geoobj / "both.tri", "0 0 0 1 0 0 0 1 0\n");
  PatchModel::WriteFile(m.Geoobj / "Sub" / "Wing.2gr", "0, 0\n1, 1\n");
  const auto p = m.Make();
  ASSERT_TRUE(p->SetGeoFile("both", cw::kGeoTriangles));
  EXPECT_EQ(p->TriangleCount, 2);
  // The project has no such file, so the search goes on to geoobj and finds Wing.2gr there.
  ASSERT_TRUE(p->SetGeoFile("Sub/WING", cw::kGeoContour));
  EXPECT_EQ(p->ContourCount, 2);
}

TEST(PatchFiles, TheStoredNameIsReadOnceAfterSuccess) {
  PatchModel m;
  const path file = m.Project / "c.2gr";
  PatchModel::WriteFile(file, "0, 0\n1, 1\n");
  const auto p = m.Make();
  ASSERT_TRUE(p->SetGeoFile("c", cw::kGeoContour));
  // Cleared after the first load so that a second call that marked the project again would be
  // seen.
  m.State.ProjectChanged = false;
  // The file grows to three points, which makes a second read visible in the count.
  PatchModel::WriteFile(file, "0, 0\n1, 1\n2, 2\n");
  EXPECT_TRUE(p->SetGeoFile("c", cw::kGeoContour));
  EXPECT_EQ(p->ContourCount, 2);  // not read again
  EXPECT_FALSE(m.State.ProjectChanged);
  // read again as the other kind, and after a failure
  EXPECT_FALSE(p->SetGeoFile("c", cw::kGeoTriangles));
  // The same name fails twice and then succeeds once the file exists: a failed name must not count
  // as loaded, or the user could not repair the file and try again.
  EXPECT_FALSE(p->SetGeoFile("d", cw::kGeoContour));
  EXPECT_FALSE(p->SetGeoFile("d", cw::kGeoContour));
  PatchModel::WriteFile(m.Project / "d.2gr", "5, 5\n");
  EXPECT_TRUE(p->SetGeoFile("d", cw::kGeoContour));
  EXPECT_EQ(p->ContourX, (std::vector<float>{5}));
}

TEST(PatchFiles, TheNameStoredForAChosenFile) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "Sub" / "Part.stl", kTextStl);
  PatchModel::WriteFile(m.Geoobj / "Wing.v2.2gr", "0, 0\n");
  PatchModel::WriteFile(m.Root / "outside.stl", kTextStl);
  const auto p = m.Make();
  // The name is the path relative to the project or geoobj folder, with forward slashes and
  // without the last extension, so Wing.v2.2gr keeps its .v2. A file outside both folders, or one
  // that does not exist, gives an empty name.
  const struct {
    path file;
    std::string name;
  } cases[] = {{m.Project / "Sub" / "Part.stl", "Sub/Part"},
               {m.Geoobj / "Wing.v2.2gr", "Wing.v2"},
               {m.Root / "outside.stl", ""},
               {m.Project / "missing.stl", ""}};
  for (const auto& c : cases) EXPECT_EQ(p->MakeGeoName(c.file.string()), c.name) << c.file;
}

// A copy carries the file's name and extents: it is saved with its file and maps as its source.
TEST(PatchFiles, ACopyKeepsItsFile) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "c.2gr", "0, 0\n2, 1\n");
  const auto a = m.ReadStatement("2DPatch(\"a\",Flow,0,0,0,1,4,2,\"c\",X_DIR,\"w\")");
  // Set on the source so that an Assign that copied it would be caught below.
  a->Checked = true;
  const auto b = m.Make();
  b->Assign(*a);
  EXPECT_FALSE(b->Checked);
  EXPECT_EQ(PatchModel::Written(*b), PatchModel::Written(*a));
  float p = 0, q = 0;
  // This needs the copied extents: without them the point would map to the corner and give 0 for
  // both.
  b->MapContourPoint(2, 1, p, q);
  EXPECT_EQ(p, 4);
  EXPECT_EQ(q, 2);
  EXPECT_EQ(b->ContourX, a->ContourX);
}

}  // namespace
