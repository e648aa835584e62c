// The .instl keys and finmesh's command line and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"

namespace {

using finmesh::Console;
using finmesh::InstlFile;
using finmesh::TubeParams;

// The parameters read from the lines; the console text of a stop in err (and status 1).
struct Read {
  TubeParams tp;
  // Stays 0 when the parameters are read without a stop; otherwise it takes the code carried by
  // the StopError.
  int status = 0;
  std::string err;
};

// Runs the parser in-process: the lines become an InstlFile directly, so these tests need no
// folder or input file.
Read readparams(const std::vector<std::string>& lines, bool russian = false) {
  Read r;
  Console con;
  con.russian = russian;
  // The stop message goes to standard output, so the capture has to begin before the parser runs.
  testing::internal::CaptureStdout();
  try {
    finmesh::fmReadParams(con, InstlFile{lines}, r.tp);
  } catch (const ft::StopError& e) {
    r.status = e.code;
  }
  // Reached after a normal return and after a caught stop, so the capture is ended either way and
  // the next call can start its own.
  r.err = testing::internal::GetCapturedStdout();
  return r;
}

// A polygon file with a four-point profile, the given lines first.
std::vector<std::string> polygon(std::vector<std::string> first) {
  // A P line holds z first and r second: this trapezoid rises to r = 0.5 at z = 0.1, stays there
  // until z = 0.2 and is back at 0 at z = 0.3.
  for (const char* l : {"TUBE_TYPE = polygon", "NPoint = 4", "P1 = 0 0", "P2 = 0.1 0.5",
                        "P3 = 0.2 0.5", "P4 = 0.3 0"})
    first.push_back(l);
  return first;
}

// Keys match in either case and blanks before them are skipped, but a tab before the equals sign
// spoils the key. With both NPhi lines passed over, the value stays at the default 180.
TEST(FinmeshKeys, ValuesFollowTheLineRules) {
  const Read r = readparams(
      polygon({"r = 2.5", "Z0 = 5", "  ! NPhi = 12", "NPhi\t= 90", "S = 2", "IsBIN = yes",
               "surf_out = true", "z1 = .25", "Xc = 1e-3", "R = 7", "TITLE = My tube  "}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FLOAT_EQ(r.tp.radius, 2.5f);  // the first R line wins
  // A positive R switches the tube body on; the next test shows the sign at work, where R = -2
  // gives radius 2 and no body.
  EXPECT_TRUE(r.tp.body);
  EXPECT_FLOAT_EQ(r.tp.z0, 5);
  EXPECT_EQ(r.tp.nphi, 180);  // the comment and the tabbed key are not NPhi
  EXPECT_FLOAT_EQ(r.tp.step, 2);
  EXPECT_TRUE(r.tp.isbin);
  // The line says "true", yet the value is false, because a logical needs a leading .T or Y.
  EXPECT_FALSE(r.tp.surf_out);
  EXPECT_FLOAT_EQ(r.tp.z1, 0.25f);
  EXPECT_FLOAT_EQ(r.tp.xc, 1e-3f);
  // Blanks inside the title are kept and those at its end are dropped.
  EXPECT_EQ(r.tp.title, "My tube");
  ASSERT_EQ(r.tp.profile.size(), 4u);
  EXPECT_FLOAT_EQ(r.tp.profile[2].z, 0.2f);
  EXPECT_FLOAT_EQ(r.tp.profile[2].r, 0.5f);
  EXPECT_EQ(r.tp.n, 0);
  EXPECT_FLOAT_EQ(r.tp.pitch, 0);
}

// A star stands for the default of a number or a logical, while a title takes it literally.
// Defaults also depend on the type: N is 0 for polygon and 10 for screw.
TEST(FinmeshKeys, DefaultsByTypeAndStars) {
  const Read p = readparams(polygon({"NPhi = *", "IsBIN = *", "R = -2", "TITLE = *"}));
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.tp.nphi, 180);
  EXPECT_FALSE(p.tp.isbin);
  EXPECT_FLOAT_EQ(p.tp.radius, 2);
  EXPECT_FALSE(p.tp.body);
  EXPECT_EQ(p.tp.title, "*");
  const Read s = readparams(
      {"TUBE_TYPE = screw", "P1 = 0 0", "P2 = 0 1", "P3 = 1 1", "P4 = 1 0", "S = 3"}, true);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.tp.title, "EXAMPLE");
  EXPECT_EQ(s.tp.n, 10);
  // For a screw the S line fills pitch and leaves step at 0; for a polygon, as in the test above,
  // S = 2 goes to step and pitch stays 0.
  EXPECT_FLOAT_EQ(s.tp.pitch, 3);
  EXPECT_FLOAT_EQ(s.tp.step, 0);
  const Read h = readparams({"TUBE_TYPE = hole", "PhiEnd = 90", "P1 = 0 0", "P2 = 0 -1",
                             "P3 = 1 -1", "P4 = 1 0", "Chess = .T."});
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_FLOAT_EQ(h.tp.phiend, 360);  // not read for hole
  EXPECT_FLOAT_EQ(h.tp.l_part, 8);
  EXPECT_EQ(h.tp.n_hole, 4);
  EXPECT_TRUE(h.tp.chess);
}

// The start of the value decides, in either case: ".t" and "yes" are true, while "T" without the
// dot and "1" count as false without an error.
TEST(FinmeshKeys, LogicalsAreTrueOnlyForDotTAndY) {
  for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{{"yes", true},
                                                                                 {".TRUE.", true},
                                                                                 {".t", true},
                                                                                 {"Y", true},
                                                                                 {"true", false},
                                                                                 {"1", false},
                                                                                 {".false.", false},
                                                                                 {"T", false}}) {
    const Read r = readparams(polygon({"IsBIN = " + value}));
    EXPECT_EQ(r.tp.isbin, expected) << value;
  }
}

// Covers number syntax (decimal comma, d exponent, lone sign, integer overflow, text after the
// number), the case-sensitive TUBE_TYPE value, and the points. NPoint = 0 passes the range check
// and fails for lack of points, whereas -1 and 1001 fail the range check itself. The message
// spells the key in its fixed form, so "nphi" is reported as "NPhi".
TEST(FinmeshKeys, BadValuesStopWithTheirMessage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {polygon({"R = 12,5"}), " Error :-( Wrong Real Value: \"R\"\n"},
      {polygon({"R = 1.5d0"}), " Error :-( Wrong Real Value: \"R\"\n"},
      {polygon({"nphi = 12 ! sectors"}), " Error :-( Wrong Integer Value: \"NPhi\"\n"},
      {polygon({"NPhi = +"}), " Error :-( Wrong Integer Value: \"NPhi\"\n"},
      {polygon({"NPhi = 99999999999"}), " Error :-( Wrong Integer Value: \"NPhi\"\n"},
      {{"TUBE_TYPE = Polygon"}, " Error :-( Wrong Value of TUBE_TYPE\n"},
      {{"TITLE = no type"}, " Error :-( Wrong Value of TUBE_TYPE\n"},
      {{"TUBE_TYPE = polygon", "NPoint = 3", "P1 = 0 0", "P3 = 1 0"},
       " Error :-( Not enough points are specified\n"},
      {{"TUBE_TYPE = polygon", "NPoint = 3", "P1 = 0 0", "P2 = 0.5", "P3 = 1 0"},
       " Error :-( Not enough points are specified\n"},
      {{"TUBE_TYPE = polygon", "NPoint = 2", "P1 = 0 0", "P2 = NONE"},
       " Error :-( Not enough points are specified\n"},
      {{"TUBE_TYPE = polygon", "NPoint = 0"}, " Error :-( Not enough points are specified\n"},
      {{"TUBE_TYPE = polygon", "NPoint = -1"}, " Error :-( Wrong value of NPoint\n"},
      {{"TUBE_TYPE = hole", "NPoint = 1001"}, " Error :-( Wrong value of NPoint\n"},
      // the order of the keys decides which bad value is reported
      {{"TUBE_TYPE = hole", "S = x", "l_part = y"}, " Error :-( Wrong Integer Value: \"l_part\"\n"},
  };
  for (const auto& [lines, message] : cases) {
    const Read r = readparams(lines);
    EXPECT_EQ(r.status, 1) << lines.back();
    EXPECT_EQ(r.err, message) << lines.back();
  }
  // The same bad value with the Russian flag set: the text is translated and the key name stays as
  // it is.
  EXPECT_EQ(readparams(polygon({"R = 12,5"}), true).err,
            " Ошибка :-( Недопустимое действительное значение: \"R\"\n");
}

// P2 carries a trailing unit that is ignored, and P3 has no blanks around the equals sign but
// several around its comma. The earlier case with P2 = 0.5 shows that a single number is not
// enough for a point.
TEST(FinmeshKeys, PointsTakeBlanksOrACommaAndIgnoreTheRest) {
  const Read r =
      readparams({"TUBE_TYPE = polygon", "NPoint = 3", "P1 = 0,0", "P2 = 0.5 2.0 mm", "P3=1 ,  0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FLOAT_EQ(r.tp.profile[1].z, 0.5f);
  EXPECT_FLOAT_EQ(r.tp.profile[1].r, 2.0f);
  EXPECT_FLOAT_EQ(r.tp.profile[2].z, 1.0f);
}

// The first character may be a dash, a slash or even a letter, since it is dropped unread; names
// match in either case, so "/O:" answers to "o".
TEST(FinmeshOptions, FirstCharacterDroppedAndQuotesRemoved) {
  std::string v;
  const std::vector<std::string> args = {"xi:a.instl", "/O:\"my file.stl\"", "-ru", "-i:b"};
  ASSERT_TRUE(finmesh::fmGetOption(args, "i", v));
  // Two arguments answer to "i", and the earlier one is taken, not "-i:b".
  EXPECT_EQ(v, "a.instl");
  ASSERT_TRUE(finmesh::fmGetOption(args, "o", v));
  EXPECT_EQ(v, "my file.stl");
  ASSERT_TRUE(finmesh::fmGetOption(args, "ru", v));
  // An option without a value is found and leaves v empty, so the return value tells it apart from
  // an absent one.
  EXPECT_EQ(v, "");
  EXPECT_FALSE(finmesh::fmGetOption(args, "oem", v));
  // An argument shorter than the option name is no match.
  EXPECT_FALSE(finmesh::fmGetOption({"-r"}, "ru", v));
}

const char* const kBanner = " finmesh : Program for creating STL files. Ver. 1.01\n";

// Compares the whole console text, so an extra or missing line fails too. No arguments at all is a
// request for usage with status 0, while a missing input or output name gives status 1. The banner
// stays English under -ru.
TEST(FinmeshProgram, StatusesAndConsoleLines) {
  const auto dir = fmtest::scratch("program");
  fmtest::writefile(dir / "a.instl",
                    "TUBE_TYPE = polygon\nN = 1\nNPhi = 4\nz0 = 1\nz1 = 1\nNPoint = 4\n"
                    "P1 = 0 0\nP2 = 0.1 0.5\nP3 = 0.2 0.5\nP4 = 0.3 0\n");
  struct Case {
    std::vector<std::string> args;
    // Empty in each case below, which leaves KVOROS unset; -ru with -oem then prints the Russian
    // text unconverted.
    std::string kvoros;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, "", 0, std::string(kBanner) + " Usage: -i:<input file> -o:<output file> [-ru] [-oem]\n"},
      {{"-i:a.instl", "-o:a.stl", "-oem"},
       "",
       0,
       std::string(kBanner) + " STL file was created successfully: a.stl\n"},
      {{"/i:a.instl", "xo:\"b.stl\"", "-ru"},
       "",
       0,
       std::string(kBanner) + " STL файл создан успешно: b.stl\n"},
      {{"-o:a.stl"},
       "",
       1,
       std::string(kBanner) + " Error :-( Input filename is not specified -i:<filename>\n"},
      {{"-i:a.instl", "-ru"},
       "",
       1,
       std::string(kBanner) + " Ошибка :-( Не задано имя выходного файла -o:<имя файла>\n"},
      {{"-i:case1.instl", "-o:a.stl"},
       "",
       1,
       std::string(kBanner) + " Error :-( Input file is not found: case1.instl\n"},
      {{"-i:case1.instl", "-o:a.stl", "-ru", "-oem"},
       "",
       1,
       std::string(kBanner) + " Ошибка :-( Входной файл не найден: case1.instl\n"},
      {{"-i:a.instl", "-o:nofolder/a.stl"},
       "",
       1,
       std::string(kBanner) + " Error :-( STL file cannot be created: nofolder/a.stl\n"},
  };
  // The cases share one folder and run in order, so the files written by the successful ones are
  // still there after the loop.
  for (const Case& c : cases) {
    const fmtest::Run r = fmtest::finmesh(dir, c.args, c.kvoros);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out, c.out);
  }
  // b.stl comes from the third case, which shows that the quotes around the name were removed
  // before the file was created.
  EXPECT_EQ(fmtest::readstl(dir / "b.stl").size(), 54u);
}

// The folder holds no input file, so both runs end at the short not-found message, which is enough
// text to see the conversion.
TEST(FinmeshProgram, OemConvertsOnlyRussianUnderTheWindowsRules) {
  const auto dir = fmtest::scratch("oem");
  const fmtest::Run oem = fmtest::finmesh(dir, {"-i:c.instl", "-o:c.stl", "-ru", "-oem"}, "win");
  EXPECT_EQ(oem.status, 1);
  const std::string error = "\x8E\xE8\xA8\xA1\xAA\xA0";  // Ошибка in code page 866
  // A search is used instead of a full comparison because just the first word is spelled out in
  // bytes.
  EXPECT_NE(oem.out.find(std::string(kBanner) + " " + error + " :-( "), std::string::npos)
      << oem.out;
  // Without -ru the same switches leave the English text byte for byte as it was.
  const fmtest::Run plain = fmtest::finmesh(dir, {"-i:c.instl", "-o:c.stl", "-oem"}, "win");
  EXPECT_EQ(plain.out, std::string(kBanner) + " Error :-( Input file is not found: c.instl\n");
}

// NPhi = 1 is a valid integer, so reading succeeds and the output file is opened before the value
// is refused.
TEST(FinmeshProgram, ErrorAfterTheOpenLeavesTheHeadOnly) {
  const auto dir = fmtest::scratch("nofacet");
  fmtest::writefile(dir / "a.instl",
                    "TUBE_TYPE = polygon\nN = 1\nNPhi = 1\nNPoint = 2\n"
                    "P1 = 0 0\nP2 = 0.3 0\nIsBIN = y\nTITLE = T\n");
  const fmtest::Run r = fmtest::finmesh(dir, {"-i:a.instl", "-o:a.stl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kBanner) + " Error :-( Wrong value of NPhi\n");
  // A binary STL head is 80 bytes of title and a 4-byte facet count: "T", 79 zero bytes of padding
  // and a zero count make 1 + 83 = 84 bytes.
  EXPECT_EQ(fmtest::readfile(dir / "a.stl"), std::string("T") + std::string(83, '\0'));
}

}  // namespace
