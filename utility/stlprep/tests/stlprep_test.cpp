// stlprep run on small STL files: the listing byte for byte, the turned copy in both forms,
// the messages and statuses.
#include "utility/stlprep/stlprep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// The blank in front is put there by say on the console and by run in the listing, so this one
// constant serves for both.
const std::string kBanner = " stlprep: Утилита обработки STL-объектов, ver. 0.1\n";

// Two facets; the second's normal in the file is wrong on purpose (the copy computes its own).
const char* const kPart =
    "solid part\nfacet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 0\n"
    "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 2 0 1\nvertex 0 3 1\n"
    "vertex -1 0 1.5\nendloop\nendfacet\nendsolid\n";

// The limits come from both facets together: the vertex (-1, 0, 1.5) gives the lowest x and the
// highest z, (2, 0, 1) the highest x and (0, 3, 1) the highest y. The sizes are their differences,
// such as 2 - (-1) = 3.
const char* const kInputBlock =
    "NoFacet..................=       2\n"
    "IsBIN....................= F\n"
    "X(min,max)...............=  -1.0000       2.0000    \n"
    "Y(min,max)...............=   0.0000       3.0000    \n"
    "Z(min,max)...............=   0.0000       1.5000    \n"
    "DX.......................=   3.0000    \n"
    "DY.......................=   3.0000    \n"
    "DZ.......................=   1.5000    \n";

tooltest::Run stlprep(const fs::path& dir, std::vector<std::string> args) {
  return tooltest::run("stlprep", dir, std::move(args));
}

// The same two facets as a binary STL titled "bin part".
void writebinary(const fs::path& p) {
  ft::AtSTLSave s;
  ASSERT_TRUE(ut::atopensavestl(s, p.string(), "bin part", 2, true));
  // Each row holds one facet as nine numbers, and t, t + 3 and t + 6 point at its three vertices.
  // They equal those of kPart, so both forms must list the same box.
  const float f[2][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 0}, {2, 0, 1, 0, 3, 1, -1, 0, 1.5f}};
  for (const auto& t : f) ut::ataddfacetstl(s, t, t + 3, t + 6);
  ASSERT_TRUE(ut::atclosesavestl(s));
}

// Without -o: the run only lists. The listing is compared whole, so blanks at the line ends and
// the width of the number fields count as well.
TEST(StlprepRun, ListingOfTextAndBinaryInputs) {
  const fs::path dir = tooltest::scratch("listing");
  tooltest::writefile(dir / "part.stl", kPart);
  tooltest::Run r = stlprep(dir, {"-i:part.stl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + " Только информация о Вход. STL\n");
  EXPECT_EQ(tooltest::readfile(dir / "part.lst"),
            kBanner +
                "\n========== Входной STL ============== \nФайл.....................=part.stl\n"
                "Заголовок................=solid part\n" +
                kInputBlock);

  writebinary(dir / "bin");  // no extension: the listing is bin.lst
  r = stlprep(dir, {"-I:bin"});
  EXPECT_EQ(r.status, 0) << r.out;
  // Only the form letter may differ between the listings of the two forms; the rest of the block
  // is taken over unchanged.
  std::string block = kInputBlock;
  block.replace(block.find("= F"), 3, "= T");
  EXPECT_EQ(tooltest::readfile(dir / "bin.lst"),
            kBanner +
                "\n========== Входной STL ============== \nФайл.....................=bin\n"
                "Заголовок................=bin part\n" +
                block);
}

TEST(StlprepRun, TurnsAQuarterAboutZ) {
  const fs::path dir = tooltest::scratch("turn");
  tooltest::writefile(dir / "part.stl", kPart);
  // The file on disk is part.stl, so the input has to be found although it is typed in another
  // case. The output name is lowered to turned.stl, and the listing shows the input's name as
  // typed.
  const tooltest::Run r = stlprep(dir, {"/I:Part.STL", "/O:Turned.STL", "/ANGLE:90"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            kBanner + " Точка поворота = [0.00000,0.00000]\n Угол поворота = 90.0000 град\n");
  const auto f = tooltest::readstl(dir / "turned.stl");
  ASSERT_EQ(f.size(), 2u);
  // θ is 3.14159·90/180 in single precision, so cos θ is 1.27e-6, not 0
  const float theta = 3.14159f * 90.0f / 180.0f;
  // The first vertex is (1, 0, 0), so after the turn it holds the cosine and the sine themselves.
  const std::array<float, 3> turned = {std::cos(theta), std::sin(theta), 0};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(f[0][0][c], turned[c], 1e-12);  // the text's 7 digits
  // The same vertex against the ideal quarter turn: the error of 1.27e-6 in the cosine has to fit
  // within 2e-6.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(f[0][0][c], (std::array<float, 3>{0, 1, 0})[c], 2e-6);
  EXPECT_EQ(tooltest::readfile(dir / "turned.stl").rfind("solid Rotate STL\n", 0), 0u);
  // The turn takes x to y and y to -x, so the y range 0 to 3 becomes x from -3 to about 0, and the
  // x range -1 to 2 becomes y. The highest x is not 0 but 2 * 1.27e-6 = 2.53518E-06, from the
  // vertex with x = 2. The input block in front still shows the limits before the turn.
  EXPECT_EQ(tooltest::readfile(dir / "part.lst"),
            kBanner +
                "\nТочка поворота = [0.00000,0.00000]\nУгол поворота = 90.0000 град\n"
                "\n========== Входной STL ============== \nФайл.....................=Part.STL\n"
                "Заголовок................=solid part\n" +
                kInputBlock +
                "\n========== ВЫходной STL ============== \n"
                "NoFacet..................=       2\n"
                "IsBIN....................= F\n"
                "X(min,max)...............=  -3.0000      2.53518E-06\n"
                "Y(min,max)...............=  -1.0000       2.0000    \n"
                "Z(min,max)...............=   0.0000       1.5000    \n"
                "DX.......................=   3.0000    \n"
                "DY.......................=   3.0000    \n"
                "DZ.......................=   1.5000    \n");
}

TEST(StlprepRun, BinaryCopiesAndSmallAnglesTurnNothing) {
  const fs::path dir = tooltest::scratch("copy");
  writebinary(dir / "b.stl");
  tooltest::Run r = stlprep(dir, {"-i:b.stl", "-o:out.stl", "-angle:-30", "-xc:1", "-yc:-2"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string bytes = tooltest::readfile(dir / "out.stl");
  // A binary STL has an 80-byte header, a 4-byte count and 50 bytes for each facet, so two facets
  // make 184 bytes.
  ASSERT_EQ(bytes.size(), 84u + 2 * 50);
  EXPECT_EQ(bytes.substr(0, 80), "Rotate STL" + std::string(70, '\0'));
  // The count 2 is stored with its lowest byte first. The length 4 is given because the string
  // would otherwise end at the first zero byte.
  EXPECT_EQ(bytes.substr(80, 4), std::string("\x02\0\0\0", 4));
  // moved by (xc, yc), then turned, not moved back
  std::vector<stlprep::Triangle> expect = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}};
  // The expected vertex comes from turn itself: (1, 0, 0) is moved to (2, -2, 0) and then turned
  // by -30 degrees. The binary form keeps 4-byte reals as they are, so it can be compared exactly.
  stlprep::turn(expect, -30, 1, -2);
  EXPECT_EQ(tooltest::readstl(dir / "out.stl")[0][0], expect[0][0]);

  // |angle| <= 1: a copy (xc, yc unused) with its normals computed anew and no output block
  tooltest::writefile(dir / "part.stl", kPart);
  r = stlprep(dir, {"-i:part.stl", "-o:copy.stl", "-angle:0.5", "-xc:5"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto copy = tooltest::readstl(dir / "copy.stl");
  ASSERT_EQ(copy.size(), 2u);
  // The last vertex is exactly that of the input, which shows that the shift of 5 was not applied.
  EXPECT_EQ(copy[1][2], (std::array<float, 3>{-1, 0, 1.5f}));
  const std::string text = tooltest::readfile(dir / "copy.stl");
  EXPECT_EQ(text.rfind("solid Rotate STL\n", 0), 0u);
  EXPECT_NE(text.find("facet normal 0.00000 0.00000 1.00000\n"), std::string::npos);
  // The search goes on one character behind the first hit, so it would find a second facet with
  // the same normal.
  EXPECT_EQ(text.find("facet normal 0.00000 0.00000 1.00000\n",
                      text.find("facet normal 0.00000 0.00000 1.00000\n") + 1),
            std::string::npos)
      << text;  // the second facet's wrong normal is not copied
  EXPECT_EQ(tooltest::readfile(dir / "part.lst").find("ВЫходной"), std::string::npos);
}

// The whole console output is compared for each row, so the lines before a message show how far
// the run had come when it stopped.
TEST(StlprepRun, ErrorsStopWithStatus1) {
  const fs::path dir = tooltest::scratch("errors");
  tooltest::writefile(dir / "part.stl", kPart);
  std::string cut = kPart;
  // The damage sits in the second facet, so opening succeeds and the stop comes in the middle of
  // reading. Both texts are 12 characters long.
  cut.replace(cut.find("vertex 0 3 1"), 12, "vertex 0 x 1");
  tooltest::writefile(dir / "cut.stl", cut);
  // An input named in.lst has a listing of the same name, which must be refused before anything is
  // written to it.
  tooltest::writefile(dir / "in.lst", kPart);
  // Bad numbers and a missing -i: stop the run while only the banner is out. The folder "no" does
  // not exist, so that row fails when the copy is opened, after the input was read and listed. In
  // the fourth row part.stl stands without a key and is therefore not taken as the input.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-i:part.stl", "-xc:abc"}, " *Ошибка: Неверное xc=\"abc"},
      {{"-yc:1..", "-i:part.stl"}, " *Ошибка: Неверное yc=\"1.."},
      {{"-i:part.stl", "-o:t.stl", "-angle:ninety"}, " *Ошибка: Неверный угол=\"ninety"},
      {{"-o:t.stl", "part.stl"}, " *Ошибка: Не задано имя Вх. файла"},
      {{"-i:nothere.stl"},
       " Только информация о Вход. STL\n *Ошибка: Отсутствует файл=\"nothere.stl\""},
      {{"-i:in.lst"},
       " Только информация о Вход. STL\n *Ошибка: Имя листинга совпадает с именем Вх. "
       "файла=\"in.lst\""},
      {{"-i:part.stl", "-o:no/t.stl"},
       " Точка поворота = [0.00000,0.00000]\n Угол поворота = 0.00000 град\n *Ошибка: Не "
       "удается создать файл=\"no/t.stl\""},
      {{"-i:cut.stl", "-o:turned.stl", "-angle:90"},
       " Точка поворота = [0.00000,0.00000]\n Угол поворота = 90.0000 град\n *Ошибка: Неверная "
       "структура файла=\"cut.stl\""},
  };
  for (const Case& c : cases) {
    const tooltest::Run r = stlprep(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, kBanner + c.message + "\n");
  }
  // a damaged facet: no output, the listing as far as it had come
  EXPECT_FALSE(fs::exists(dir / "turned.stl"));
  EXPECT_EQ(tooltest::readfile(dir / "cut.lst"),
            kBanner + "\nТочка поворота = [0.00000,0.00000]\nУгол поворота = 90.0000 град\n");
  EXPECT_EQ(tooltest::readfile(dir / "in.lst"), kPart);  // the input kept
}

TEST(StlprepNames, ListingBesideTheInput) {
  // A dot in a folder's name is no extension, so "dir.v2/part" gets ".lst" appended, and of
  // "a.b.stl" only the last part is replaced. Folders keep their case while the last component is
  // lowered.
  struct Case {
    const char* in;
    const char* lst;
  } cases[] = {{"part.stl", "part.lst"},
               {"Data/Part.STL", "Data/part.lst"},
               {"dir.v2/part", "dir.v2/part.lst"},
               {"a.b.stl", "a.b.lst"},
               {"../x/Body", "../x/body.lst"}};
  for (const Case& c : cases) EXPECT_EQ(stlprep::listingname(c.in, ft::OsRule::Linux), c.lst);
}

}  // namespace
