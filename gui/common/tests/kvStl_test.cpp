/*
 * Reads STL files, binary and text, through gui::OpenStlFile, ReadStlFacet and CloseStlFile, with
 * the files built in memory and written to a temporary folder. ReadAll takes a reader through that
 * sequence, and the table test compares its result with the expected counts. A second test steps
 * two readers in turn to show that each keeps its own place in its file.
 */
#include "gui/common/kvStl.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A binary STL: the 80-byte head (its text given), the count, n facets whose vertex k of facet i
// is (i, k, -i), and extra bytes after them.
QByteArray BinaryStl(const QByteArray& head, std::int32_t count, int n, int extra = 0) {
  // Padded with zeros to 80 bytes, and cut there if longer, so that the count starts at byte 80.
  QByteArray b = head.leftJustified(80, '\0', true);
  b.append(reinterpret_cast<const char*>(&count), 4);
  for (int i = 0; i < n; ++i) {
    // The normal (0, 0, 1) and then three vertices of three floats: 48 bytes, with the two bytes
    // appended below 50 a facet.
    float f[12] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
      f[3 + 3 * k] = float(i);
      f[4 + 3 * k] = float(k);
      f[5 + 3 * k] = -float(i);
    }
    b.append(reinterpret_cast<const char*>(f), sizeof f);
    b.append(2, '\0');
  }
  b.append(extra, 'x');
  return b;
}

// Two triangles that make up a unit square at z = 1. The tests edit this text by exact matches,
// blanks included, so a change of its layout can turn their replacements into no-ops.
const char kTextStl[] =
    "solid cube\n"
    " facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n   vertex 1 0 1\n   vertex 1 1 1\n"
    "  endloop\n endfacet\n"
    " facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n   vertex 1 1 1\n   vertex 0 1 1\n"
    "  endloop\n endfacet\n"
    "endsolid cube\n";

// count is what opening the file announced and read is how many facets then came through; they
// differ when a facet fails.
struct Read {
  int count = 0;
  int read = 0;
  bool failed = false;  // a facet that did not read
  std::vector<scene::TATriangle> facets;
};

Read ReadAll(const QString& name) {
  Read r;
  gui::TStlReader reader;
  r.count = gui::OpenStlFile(reader, name);
  if (r.count <= 0) return r;
  scene::TATriangle t;
  // A mark in the component that the file has no value for; the table test expects it back
  // unchanged.
  for (auto& p : t.P) p.w = 7;
  while (r.read < r.count) {
    if (!gui::ReadStlFacet(reader, t)) {
      r.failed = true;
      break;
    }
    r.facets.push_back(t);
    ++r.read;
  }
  gui::CloseStlFile(reader);
  return r;
}

TEST(KvStl, FileKindsAndCounts) {
  QTemporaryDir dir;
  QByteArray mixed = kTextStl;
  mixed.replace("solid cube\n", "Solid cube\n").replace(" facet", " Facet");
  mixed.replace("outer loop\n", "outer loop\n\n\t\n");
  QByteArray badVertex = kTextStl;
  // Spoils the last vertex of the second facet. Opening still counts 2 facets, and reading stops
  // after 1.
  badVertex.replace("vertex 1 1 1\n   vertex 0 1 1", "vertex 1 1 1\n   vertex 0 one 1");
  struct Row {
    const char* what;
    QByteArray bytes;
    int count, read;
    bool failed;
  };
  // The size decides the number of binary facets: 3 facets with 49 extra bytes leave 199 bytes
  // after the 84 of head and count, and 199 / 50 gives 3. A count of 0 is accepted, but a 4
  // against 3 facets gives 0.
  const Row rows[] = {
      {"binary, count 0, 84 + 50n bytes", BinaryStl("bin", 0, 3), 3, 3, false},
      {"binary, count as the size", BinaryStl("bin", 3, 3), 3, 3, false},
      {"binary, a count that disagrees", BinaryStl("bin", 4, 3), 0, 0, false},
      {"binary, 49 extra bytes", BinaryStl("bin", 3, 3, 49), 3, 3, false},
      {"binary, 1 extra byte", BinaryStl("bin", 3, 3, 1), 3, 3, false},
      {"binary with a solid head", BinaryStl("solid but binary\n", 2, 2), 2, 2, false},
      {"text", kTextStl, 2, 2, false},
      {"text in mixed case with blank lines (as the compiler reads it)", mixed, 2, 2, false},
      {"text with a bad vertex number", badVertex, 2, 1, true},
      {"empty", "", 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QString name = dir.filePath("s.stl");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.bytes);
    f.close();
    const Read got = ReadAll(name);
    EXPECT_EQ(got.count, r.count);
    EXPECT_EQ(got.read, r.read);
    EXPECT_EQ(got.failed, r.failed);
    // Facet i has vertex 2 at (i, 2, -i), so the last of 3 facets ends in (2, 2, -2). The text
    // rows and the binary one with a solid head have other values or another start and are left
    // out.
    if (!got.facets.empty() && r.bytes.startsWith("bin")) {
      const scene::TATriangle& last = got.facets.back();
      EXPECT_EQ(last.P[2].x, float(r.read - 1));
      EXPECT_EQ(last.P[2].y, 2.0f);
      EXPECT_EQ(last.P[2].z, -float(r.read - 1));
      EXPECT_EQ(last.P[2].w, 7.0f);  // not touched
    }
  }
}

TEST(KvStl, TwoReadersAtOnceAndTheValuesOfAText) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.stl"), b = dir.filePath("b.stl");
  for (const auto& [name, bytes] :
       {std::pair{a, QByteArray(kTextStl)}, {b, BinaryStl("x", 0, 2)}}) {
    // Local to the loop body, so the file is flushed and closed before a reader opens it.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  gui::TStlReader ra, rb;
  ASSERT_EQ(gui::OpenStlFile(ra, a), 2);
  ASSERT_EQ(gui::OpenStlFile(rb, b), 2);
  EXPECT_FALSE(ra.IsBinaryStl);
  EXPECT_TRUE(rb.IsBinaryStl);
  scene::TATriangle t;
  ASSERT_TRUE(gui::ReadStlFacet(ra, t));
  ASSERT_TRUE(gui::ReadStlFacet(rb, t));
  ASSERT_TRUE(gui::ReadStlFacet(ra, t));
  // The last vertex of the second text facet, although the other reader filled the same t in
  // between.
  EXPECT_EQ((std::array{t.P[2].x, t.P[2].y, t.P[2].z}), (std::array{0.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(gui::ReadStlFacet(ra, t));  // no facet left
  gui::CloseStlFile(ra);
  gui::CloseStlFile(rb);
}

}  // namespace
