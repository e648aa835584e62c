// finmesh's STL files: the head, the "(G13.6)" numbers and the binary count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"

namespace {

using finmesh::Point;

// The expected text fixes both the number form and the order in which a quad's two facets are
// written.
TEST(FinmeshStl, TextFacetsInG13_6) {
  const auto dir = fmtest::scratch("stltext");
  finmesh::FmStl stl;
  ASSERT_TRUE(finmesh::fmOpenStl(stl, (dir / "a.stl").string(), "Example", false));
  // The quad is split along the diagonal from its first to its third corner, so the square gives
  // corners 1 2 3 and then 1 3 4.
  finmesh::fmAddQuad(stl, Point{0, 0, 0}, Point{1, 0, 0}, Point{1, 1, 0}, Point{0, 1, 0});
  // The coordinates cover the ranges of the number form: 0.001 and -1234567 get an exponent,
  // 123456 uses all six digits before the point, and 0 prints as 0.00000.
  finmesh::fmAddFacet(stl, Point{0, 0, 0.001f}, Point{-12.5f, 123456, 2.3f},
                      Point{-1234567, 0, 0.5f});
  ASSERT_TRUE(finmesh::fmCloseStl(stl));
  const std::string square =
      "facet normal 0.00000 0.00000 1.00000\nouter loop\n"
      "vertex 0.00000 0.00000 0.00000\nvertex 1.00000 0.00000 0.00000\n"
      "vertex 1.00000 1.00000 0.00000\nendloop\nendfacet\n"
      "facet normal 0.00000 0.00000 1.00000\nouter loop\n"
      "vertex 0.00000 0.00000 0.00000\nvertex 1.00000 1.00000 0.00000\n"
      "vertex 0.00000 1.00000 0.00000\nendloop\nendfacet\n";
  const std::string text = fmtest::readfile(dir / "a.stl");
  // 14 is the length of "solid Example" with its line end.
  EXPECT_EQ(text.substr(0, 14 + square.size()), "solid Example\n" + square);
  EXPECT_NE(text.find("\nvertex 0.00000 0.00000 0.100000E-02\n"
                      "vertex -12.5000 123456. 2.30000\n"
                      "vertex -0.123457E+07 0.00000 0.500000\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("endfacet\nendsolid\n"));
}

TEST(FinmeshStl, TitlesOfTheHead) {
  const auto dir = fmtest::scratch("stltitle");
  finmesh::FmStl stl;
  ASSERT_TRUE(finmesh::fmOpenStl(stl, (dir / "blank.stl").string(), "   ", false));
  ASSERT_TRUE(finmesh::fmCloseStl(stl));
  // A title of blanks shrinks to one blank, which leaves two after the word solid.
  EXPECT_EQ(fmtest::readfile(dir / "blank.stl"), "solid  \nendsolid\n");
  ASSERT_TRUE(finmesh::fmOpenStl(stl, (dir / "b.stl").string(), "Example", true));
  ASSERT_TRUE(finmesh::fmCloseStl(stl));
  // Without facets a binary file has 84 bytes: 80 of head, here 7 letters and 73 zeros, then a
  // four-byte count of 0.
  EXPECT_EQ(fmtest::readfile(dir / "b.stl"), "Example" + std::string(77, '\0'));
  // a second close, and facets without an open file, do nothing
  EXPECT_FALSE(finmesh::fmCloseStl(stl));
  finmesh::fmAddFacet(stl, Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0});
  EXPECT_EQ(fmtest::readfile(dir / "b.stl").size(), 84u);
}

TEST(FinmeshStl, BinaryCountWrittenBackAtClose) {
  const auto dir = fmtest::scratch("stlcount");
  for (const int n : {54, 80001}) {  // within one block and over it
    finmesh::FmStl stl;
    const std::string name = (dir / "c.stl").string();
    ASSERT_TRUE(finmesh::fmOpenStl(stl, name, "T", true));
    // Each facet lies at its own height i, so the last one read back shows that none was lost or
    // moved.
    for (int i = 0; i < n; ++i)
      finmesh::fmAddFacet(stl, Point{0, 0, float(i)}, Point{1, 0, float(i)}, Point{0, 1, float(i)});
    ASSERT_TRUE(finmesh::fmCloseStl(stl));
    const std::string bytes = fmtest::readfile(dir / "c.stl");
    // A facet takes 50 bytes, so 54 facets give 2784 bytes and 80001 give 4000134.
    ASSERT_EQ(bytes.size(), 84u + 50u * static_cast<std::size_t>(n));
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, n);
    const auto facets = fmtest::readstl(dir / "c.stl");
    ASSERT_EQ(facets.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(facets.back()[2][2], float(n - 1));
  }
}

}  // namespace
