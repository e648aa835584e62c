// The KRS block's statements: which run before a step is loaded, the checks of their words in
// their order, the parameters each sets, and the point report of a line signal.
#include "vididev/lsFieldBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vididev/tests/lsfield.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
constexpr float kWide = 1e10f;                          // the default ranges -1e10..1e10
const std::string kPrefix = "PrefixOutFiles = run_\n";  // FIELDXY writes its table

// A step of the variables U, V, W (and iLDIS when asked) on a box of 2 x 2 x 2 cells, Z refined
// or not.
class Step {
 public:
  Step(bool IsNoRefZ, bool ldis) {
    cftest::KgrUsFile g = cftest::kgrUsBox(2, 2, 2, {1, 1, 1});
    if (IsNoRefZ) g.grid.sizes.NFZ = -2;
    Lines vars{"U", "V", "W"};
    if (ldis) vars.push_back("iLDIS");
    lsfield::writestep(prefix(), g, vars);
  }
  std::string prefix() const { return d_.root() + "s"; }
  std::string load() const { return "LoadKRS(" + prefix() + ", 1)\n"; }

 private:
  kvtest::TempDir d_;
};

// Statements that need a step do nothing before one is loaded, whatever their words; the
// others work, and an unknown statement is passed over.
TEST(LsFieldBlock, StatementsBeforeAStepIsLoaded) {
  lstest::Install in;
  kvtest::TempDir d;
  d.write("run.txt",
          "oper = KRS\n"
          "Signal(Q)\nPDF(U)\nAUTOCORR(U, Q)\nSPECTRA(1, 2, 3, 4, 5, 6, 7, 8, 9)\n"
          "AVERAGESPACE(U*V, Q)\nFIELDXY(U)\nTestInternal(a, b)\nSpectrum(U)\nSPECTRA3(Q)\n"
          "ModelSpectra3D(abc)\n");
  const lstest::Run r = lstest::run(in, {"-i:run.txt"}, d.path());
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.console.size(), lstest::banner().size() + 3);  // the block's frame alone
  EXPECT_EQ(r.console[lstest::banner().size() + 1], "C11 C32 ...");
  EXPECT_EQ(kvtest::readlines(d.path() / "run.lst"), lstest::banner());
}

// The word checks end the run with the statement's line and text, in the order of the steps.
TEST(LsFieldBlock, WordChecksInTheirOrder) {
  const Step plain(false, false), flat(true, true);
  struct Case {
    const Step* step;  // loaded on line 2, the statement on line 3; none: the statement on 2
    std::string statement, error;
  };
  const Case cases[] = {
      {nullptr, "SPECTRA3D(U, V, W)", "Error (2): C14 U"},
      {nullptr, "spectra3d(U, V, W)", "Error (2): C14 U"},
      {nullptr, "SPECTRA3D(U, V)", "Error (2): C34 Spectra3D"},
      {&plain, "Signal(U, X, 0.5, 0.5, 0.5, 1)", "Error (3): C34 Signal ( /= 5)"},
      {&plain, "Signal(Q, X, 0.5, 0.5, 0.5, 1)", "Error (3): C14 Q"},
      {&plain, "Signal(U*Q, X, 0.5, 0.5, 0.5)", "Error (3): C14 U*Q"},
      {&plain, "Signal(U, q, 0.5, 0.5, 0.5)", "Error (3): C35 Signal"},
      {&plain, "PDF(U, X, 0.5, 0.5)", "Error (3): C34 PDF ( < 5)"},
      {&plain, "PDF(U, Q, 0.5, 0.5, 0.5, 64)", "Error (3): C35 Signal"},
      {&plain, "AUTOCORR(U, X, 0.5, 0.5)", "Error (3): C34"},
      {&plain, "AUTOCORR(U, Q, 0.5, 0.5, 0.5)", "Error (3): C35 AutoCorr"},
      {&plain, "SPECTRA(U, X, 0.5)", "Error (3): C34 SPECTRA ( < 5)"},
      {&plain, "SPECTRA(U, Q, 0.5, 0.5, 0.5)", "Error (3): C35 Signal"},
      {&plain, "AVERAGESPACE(U*V, X)", "Error (3): C38 U*V"},
      {&plain, "AVERAGESPACE(U)", "Error (3): C34 AverageSpace"},
      {&plain, "AVERAGESPACE(U, Q)", "Error (3): C35 AverageSpace"},
      {&plain, "AVERAGESPACE(U, L, 0.5, 0.5)", "Error (3): C41, AverageSpace (L)"},
      {&plain, "AVERAGESPACE(U, R, 0.5)", "Error (3): C34 AverageSpace (R/L)"},
      {&flat, "AVERAGESPACE(U, l, 0.5)", "Error (3): C34 AverageSpace (R/L)"},
      {&plain, "FIELDXY(U)", "Error (3): C40 IsNoRefZ = .False."},
      {&plain, "FIELDXY(Q)", "Error (3): C40 IsNoRefZ = .False."},
      {&flat, "FIELDXY(U*V)", "Error (3): C38 U*V"},
      {&flat, "FIELDXY(Q, 1, 2)", "Error (3): C14 Q"},
      {&flat, "SPECTRA3D(U, V, Q, 1, 2)", "Error (3): C14 Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    lsfield::Context x;
    EXPECT_EQ(x.block((c.step ? c.step->load() : "") + c.statement + "\n"), c.error);
  }
}

// The parameters each statement sets, in the order of the statements.
TEST(LsFieldBlock, ParametersOfTheStatements) {
  const Step plain(false, false), flat(true, true);
  struct Case {
    const Step& step;
    std::string statements;
    void (*check)(const ls::LsContext&);
  };
  const Case cases[] = {
      {plain, "PDF(U, X, 0.5, 0.5, 0.5)",
       [](const ls::LsContext& c) { EXPECT_EQ(c.stat.NoBins, 32); }},
      {plain, "PDF(U, X, 0.5, 0.5, 0.5, 64)",
       [](const ls::LsContext& c) { EXPECT_EQ(c.stat.NoBins, 64); }},
      {plain, "Signal(U*V, X, 0.5, 0.5, 0.5)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(c.var.iPHI, 1);
         EXPECT_EQ(c.var.iPHI2, 2);
         EXPECT_EQ(c.var.name, "U*V");
         EXPECT_EQ(c.var.fname, "UxV");
       }},
      {plain, "SPECTRA(U, X, 0.5, 0.5, 0.5, 0, 7, 8)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(c.set.F0, -1.0f);  // drawn, then cleared
         EXPECT_EQ(c.set.A, 8.0f);
       }},
      {plain, "SPECTRA(U, X, 0.5, 0.5, 0.5, 0, 7)\nSPECTRA3D(U, V, W, 2)",
       [](const ls::LsContext& c) { EXPECT_EQ(c.set.A, 0.0f); }},
      {plain, "AVERAGESPACE(U, X, 0.1, 0.2, 0.3, 0.4)",
       [](const ls::LsContext& c) {
         const ls::LsFieldParams& p = c.fpar;
         EXPECT_EQ(p.AveDir, 1);
         EXPECT_EQ(std::pair(p.YBegAVE, p.YEndAVE), std::pair(0.1f, 0.2f));
         EXPECT_EQ(std::pair(p.ZBegAVE, p.ZEndAVE), std::pair(0.3f, 0.4f));
         EXPECT_EQ(std::pair(p.XBegAVE, p.XEndAVE), std::pair(-kWide, kWide));
       }},
      {plain, "AVERAGESPACE(U, y, 0.1, 0.2, 0.3, 0.4)",
       [](const ls::LsContext& c) {
         const ls::LsFieldParams& p = c.fpar;
         EXPECT_EQ(p.AveDir, 2);
         EXPECT_EQ(std::pair(p.XBegAVE, p.XEndAVE), std::pair(0.1f, 0.2f));
         EXPECT_EQ(std::pair(p.YBegAVE, p.YEndAVE), std::pair(-kWide, kWide));
       }},
      {plain, "AVERAGESPACE(U, X, 0.1, 0.2, 0.3, 0.4)\nAVERAGESPACE(U, X, 0, 1)",
       [](const ls::LsContext& c) {
         const ls::LsFieldParams& p = c.fpar;
         EXPECT_EQ(std::pair(p.YBegAVE, p.YEndAVE), std::pair(-kWide, kWide));
         EXPECT_EQ(std::pair(p.ZBegAVE, p.ZEndAVE), std::pair(-kWide, kWide));
       }},
      {plain, "AVERAGESPACE(U, Z, 0, 1, 2, 3)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(c.fpar.AveDir, 3);
         EXPECT_EQ(std::pair(c.fpar.ZBegAVE, c.fpar.ZEndAVE), std::pair(-kWide, kWide));
       }},
      {plain, "AVERAGESPACE(U, R, 0.5, 0.25, 1, 2, 30)",
       [](const ls::LsContext& c) {
         const ls::LsFieldParams& p = c.fpar;
         EXPECT_EQ(p.AveDir, 4);
         EXPECT_EQ(std::pair(p.X0, p.Y0), std::pair(0.5f, 0.25f));
         EXPECT_EQ(std::pair(p.ZBegAVE, p.ZEndAVE), std::pair(1.0f, 2.0f));
         EXPECT_EQ(std::pair(p.TetaBegAVE, p.TetaEndAVE), std::pair(-0.1f, 361.0f));
       }},
      {plain, "AVERAGESPACE(U, r, 0.5, 0.25, 1, 2, 30, 60)\nAVERAGESPACE(U, R, 0, 0, 1)",
       [](const ls::LsContext& c) {
         const ls::LsFieldParams& p = c.fpar;
         EXPECT_EQ(std::pair(p.ZBegAVE, p.ZEndAVE), std::pair(-kWide, kWide));
         EXPECT_EQ(std::pair(p.TetaBegAVE, p.TetaEndAVE), std::pair(-0.1f, 361.0f));
       }},
      {plain, "AVERAGESPACE(U, R, 0.5, 0.25, 1, 2, 30, 60)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(std::pair(c.fpar.TetaBegAVE, c.fpar.TetaEndAVE), std::pair(30.0f, 60.0f));
       }},
      {flat, "AVERAGESPACE(U, L, 0.5, 0.25)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(c.fpar.AveDir, 5);
         EXPECT_EQ(c.fpar.iLDISVar, 4);
       }},
      {plain, "SPECTRA3D(W, V, U, 2, 3)",
       [](const ls::LsContext& c) {
         EXPECT_EQ((std::array{c.fpar.iU, c.fpar.iV, c.fpar.iW}), (std::array{3, 2, 1}));
         EXPECT_EQ(c.var.name, "U");  // the current variable is that of word 3
         EXPECT_EQ(c.set.F0, -1.0f);
         EXPECT_EQ(c.set.A, 3.0f);
       }},
      {flat, "FIELDXY(U, 0.1, 0.2)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(std::pair(c.fpar.ZBegAVE, c.fpar.ZEndAVE), std::pair(0.1f, 0.2f));
       }},
      {flat, "FIELDXY(U, 0.1, 0.2)\nFIELDXY(U, 0.1)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(std::pair(c.fpar.ZBegAVE, c.fpar.ZEndAVE), std::pair(-kWide, kWide));
       }},
      {plain, "TestInternal(x, 1, 2)",
       [](const ls::LsContext& c) {
         EXPECT_EQ(std::pair(c.fpar.ZBegAVE, c.fpar.ZEndAVE), std::pair(1.0f, 2.0f));
       }},
      {plain, "ModelSpectra3D(oskren)",
       [](const ls::LsContext& c) { EXPECT_EQ(c.fpar.ModelEK, 1); }},
      {plain, "ModelSpectra3D(Tessaro)",
       [](const ls::LsContext& c) { EXPECT_EQ(c.fpar.ModelEK, 2); }},
      {plain, "ModelSpectra3D(abc)", [](const ls::LsContext& c) { EXPECT_EQ(c.fpar.ModelEK, 2); }},
      // a blank word (no word at all is a syntax error of the script)
      {plain, "ModelSpectra3D(\"\")", [](const ls::LsContext& c) { EXPECT_EQ(c.fpar.ModelEK, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    lsfield::Context x;
    ASSERT_EQ(x.block(kPrefix + c.step.load() + c.statements + "\n"), "");
    c.check(*x);
  }
  // a block starts with the Oskren model, and a second LoadKRS loads afresh
  lsfield::Context x;
  ASSERT_EQ(x.block("ModelSpectra3D(abc)\n"), "");
  ASSERT_EQ(x.block(kPrefix + plain.load() + flat.load() + "FIELDXY(iLDIS)\n"), "");
  EXPECT_EQ(x->fpar.ModelEK, 1);
  EXPECT_EQ(x->var.iPHI, 4);
  EXPECT_FALSE(x->field.cells.allocated());  // released at the block's end
}

// The point report of a line signal: the direction, the coordinates across the line and their
// background columns, in the order of each direction.
TEST(LsFieldBlock, PointReportOfALineSignal) {
  lsfield::Context x;
  ls::LsFieldParams& p = x->fpar;
  p.LineCentre = {0.5f, 0.25f, 1500.0f};
  p.LineColumn = {3, 12, 1};
  for (const int dir : {1, 2, 3, 0}) {
    p.LineDir = dir;
    ls::lsReportLineDir(*x, 4);
  }
  const Lines l = x.listing();
  const Lines want{
      " 4. Direction......................= X",
      " 5. (Y,Z)..........................=   0.250      1.500E+03",
      " 6. (iFY,iFZ)......................=     12     1",
      " 4. Direction......................= Y",
      " 5. (Z,X)..........................=   1.500E+03  0.500    ",
      " 6. (iFZ,iFX)......................=      1     3",
      " 4. Direction......................= Z",
      " 5. (X,Y)..........................=   0.500      0.250    ",
      " 6. (iFX,iFY)......................=      3    12",
      " 4. Direction......................= Z",
      " 5. (X,Y)..........................=   0.500      0.250    ",
      " 6. (iFX,iFY)......................=      3    12",
  };
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
}

}  // namespace
