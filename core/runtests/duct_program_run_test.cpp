// Fully developed laminar duct and pipe flow through the programs: each section (ductcase.h)
// compiled by casebuild and run by hydrocore, serially or on 4 processes, with the answers read
// from the listing, the profile files and the results file. The drive of the rate gives the
// published friction factors and peak velocities, the wall heat flux the Nusselt numbers; the
// constant-wall-temperature check stops a case whose walls do not fit; the profile files have
// their hand-made layout and come only from steady serial runs of one layer; a run split over 4
// processes gives the serial run's listing values and fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kcbl.h"
#include "casefile/krs.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/ductcase.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;
using duct::kCond;
using duct::kFlux;
using duct::kH;
using duct::kNu;
using duct::kRate;
using duct::kRho;
using duct::Section;
using duct::Shape;

// Rows of the reference table used here, as given (source line first):
// # Fully developed laminar flow (Shah & London 1978): Darcy friction factor times Re
// (hydraulic diameter), Nusselt numbers for constant wall temperature (T) and constant wall heat
// flux (H).
// geometry,fRe,Nu_T,Nu_H,umax_over_umean
// circular_pipe,64,3.657,4.364,2.0
// parallel_plates,96,7.541,8.235,1.5
// square_duct,56.91,2.976,3.608,2.096
struct Reference {
  double fRe, NuH, peak;
};
constexpr Reference kPipe{64, 4.364, 2.0};
constexpr Reference kPlates{96, 8.235, 1.5};
constexpr double kSquarefRe = 56.91;

// The flow area of the section and its hydraulic diameter: the pipe of radius H, the half
// channel of half-width H (0.1 deep), the square of side H.
double area(Shape s) {
  return s == Shape::Pipe ? std::numbers::pi * kH * kH : s == Shape::Plates ? kH * 0.1 : kH * kH;
}
double diameter(Shape s) {
  return s == Shape::Pipe ? 2 * kH : s == Shape::Plates ? 4 * kH : kH;
}

// Compiles the section in the sandbox and runs hydrocore on it (on `ranks` processes under
// mpirun when above 0).
Ran runSection(Sandbox& box, const Section& s, int ranks = 0) {
  box.file("duct.k", duct::caseText(s));
  EXPECT_EQ(box.run(kCasebuild, {"duct.k", "-nologo", "-nogenf90"}).status, 2);
  return box.run(kHydrocore, ranks > 0 ? Lines{"duct.kid", "-p:"} : Lines{"duct.kid"}, ranks);
}

// The listing line of the last report that holds `label` ("dP/dZ=", "T(Wall)=" ...): its text,
// or "" when there is none.
std::string listedLine(const Lines& lst, const std::string& label) {
  for (auto l = lst.rbegin(); l != lst.rend(); ++l)
    if (l->find(label) != std::string::npos) return *l;
  return "";
}

// The largest value of a profile file of the section: a one-dimensional file (count, then
// coordinate and value per line) or a two-dimensional one (the sizes, the coordinates, then
// the values).
double profilePeak(const fs::path& file) {
  const Lines l = readlines(file);
  std::vector<double> v;
  for (std::size_t k = 1; k < l.size(); ++k) {
    std::istringstream in(l[k]);
    for (double x = 0; in >> x;) v.push_back(x);
  }
  std::istringstream head(l.empty() ? "" : l[0]);
  int nx = 0, ny = 0;
  head >> nx >> ny;
  double peak = -1e30;
  if (ny == 0) {  // one-dimensional: the values are every second number
    for (std::size_t k = 1; k < v.size(); k += 2) peak = std::max(peak, v[k]);
  } else {
    EXPECT_EQ(v.size(), std::size_t(nx + ny + nx * ny)) << file;
    for (std::size_t k = std::size_t(nx + ny); k < v.size(); ++k) peak = std::max(peak, v[k]);
  }
  return peak;
}

// ---- the drive of the rate --------------------------------------------------------------------

// The pipe with its first node on the axis and the half channel, the rate held by each model:
// the listed rate is the target within 0.5 %, the listed gradient gives f·Re of the published
// value within 1 % (and so does the rescaling model's friction factor KSI; Newton and DBS list
// 0 for it), and the peak of the profile file over the mean velocity is the published ratio.
TEST(DuctProgram, HeldRateGivesFrictionFactorAndPeak) {
  for (const Shape shape : {Shape::Pipe, Shape::Plates})
    for (const char* model : {"Default", "Newton", "DBS"}) {
      const bool pipe = shape == Shape::Pipe;
      SCOPED_TRACE(std::string(pipe ? "pipe " : "plates ") + model);
      const Reference& ref = pipe ? kPipe : kPlates;
      Sandbox box(std::string("duct_rate_") + (pipe ? "pipe_" : "plates_") + model);
      Section s;
      s.shape = shape;
      s.model = model;
      s.sweeps = 30;
      const Ran r = runSection(box, s);
      ASSERT_EQ(r.status, 0);
      EXPECT_TRUE(ranToEnd(r.out));
      const Lines lst = readlines(box.work() / "duct.lst");
      EXPECT_EQ(listed(lst, " FlowRate_TRUE="), kRate);
      const double rate = listed(lst, " FlowRate=");
      EXPECT_NEAR(rate, kRate, 0.005 * kRate);
      const double U = rate / kRho / area(shape), D = diameter(shape);
      const double Re = kRho * U * D / (kRho * kNu);
      const double f = listed(lst, " dP/dZ=") * D / (0.5 * kRho * U * U);
      EXPECT_NEAR(f * Re, ref.fRe, 0.01 * ref.fRe);
      if (std::string(model) == "Default") {
        EXPECT_NEAR(listed(lst, " KSI=") * Re, ref.fRe, 0.01 * ref.fRe);
      } else {
        EXPECT_EQ(listed(lst, " KSI="), 0.0);
      }
      EXPECT_NEAR(profilePeak(box.work() / "duct_ugz.dat") / U, ref.peak, 0.01 * ref.peak);
    }
}

// ---- the periodic temperature ------------------------------------------------------------------

// A given heat flux on the wall (DEV_TG_MODE 2): Nu = q(Wall)·D/(k·(T(Wall) − T(Bulk))) from the
// listing is the published value of the constant-heat-flux duct within 1 %; the bulk
// temperature is the one shifted to 0.
TEST(DuctProgram, WallHeatFluxGivesTheNusseltNumber) {
  for (const Shape shape : {Shape::Pipe, Shape::Plates}) {
    const bool pipe = shape == Shape::Pipe;
    SCOPED_TRACE(pipe ? "pipe" : "plates");
    const Reference& ref = pipe ? kPipe : kPlates;
    Sandbox box(std::string("duct_heat_") + (pipe ? "pipe" : "plates"));
    Section s;
    s.shape = shape;
    s.tgMode = 2;
    s.sweeps = 30;
    s.epsTG = "1.0E-7";
    const Ran r = runSection(box, s);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(ranToEnd(r.out));
    const Lines lst = readlines(box.work() / "duct.lst");
    const double q = listed(lst, " q(Wall)="), Tw = listed(lst, " T(Wall)=");
    const double Tb = listed(lst, " T(Bulk)=");
    EXPECT_EQ(q, kFlux);
    EXPECT_EQ(Tb, 0.0);
    EXPECT_NEAR(q * diameter(shape) / (kCond * (Tw - Tb)), ref.NuH, 0.01 * ref.NuH);
    // The energy balance of the layer: the heat of the wall (perimeter P) over the rate.
    const double P = pipe ? 2 * std::numbers::pi * kH : 0.1;
    EXPECT_NEAR(listed(lst, " dT(BULK)/dZ="), kFlux * P / (kRate * duct::kCp),
                1e-3 * kFlux * P / kRate);
  }
}

// The constant wall temperature (DEV_TG_MODE 1) between the walls Wall (X = H) and Low (X = 0)
// of the channel: walls within 1 degree of each other run, and the listing gives the first
// one's temperature; walls further apart, walls at 0 or a wall with a heat flux stop the run at
// start-up (Solver 144 with the reason), before any sweep.
TEST(DuctProgram, ConstantWallTemperatureIsCheckedAtStartUp) {
  struct Row {
    const char* name;
    duct::TGCondition wall, low;
    const char* reason;  // nullptr: the run goes on
  };
  const Row rows[] = {
      {"half a degree apart", {"Wall", "-1.0E30", "300"}, {"Low", "-1.0E30", "300.5"}, nullptr},
      {"1.5 degrees apart",
       {"Wall", "-1.0E30", "300"},
       {"Low", "-1.0E30", "301.5"},
       "DEV_TG_MODE=devTG_CONST"},
      {"both at 0", {"Wall", "-1.0E30", "0"}, {"Low", "-1.0E30", "0"}, "TWALL=0"},
      {"a heat flux",
       {"Wall", "-1.0E30", "300"},
       {"Low", "-2.0E30", "5"},
       "DEV_TG_MODE=devTG_CONST"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox box(std::string("duct_tgconst_") + std::to_string(&row - rows));
    Section s;
    s.shape = Shape::Plates;
    s.lowWall = true;
    s.cells = 8;
    s.tgMode = 1;
    s.tg = {row.wall, row.low};
    const Ran r = runSection(box, s);
    if (row.reason == nullptr) {
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(ranToEnd(r.out));
      EXPECT_EQ(listed(readlines(box.work() / "duct.lst"), " T(Wall)="), 300.0);
      continue;
    }
    EXPECT_EQ(r.status, 9);
    Lines want = hctest::startBanner();
    for (const char* l : {"C1", "C144", row.reason}) want.emplace_back(l);
    EXPECT_EQ(r.out, want);
  }
}

// ---- the square duct and the profile files ---------------------------------------------------

// The square duct under a given gradient (DEV_MODE 2, 20 x 20 CVs): the listed rate gives f·Re
// of the published value within 2 % (the hydraulic diameter is the side), and the profile file
// of the axial velocity is the table of the whole section, boundary CVs included.
TEST(DuctProgram, SquareDuctUnderAGivenGradient) {
  Sandbox box("duct_square");
  Section s;
  s.shape = Shape::Square;
  s.devMode = 2;
  s.sweeps = 30;
  const Ran r = runSection(box, s);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(ranToEnd(r.out));
  const Lines lst = readlines(box.work() / "duct.lst");
  EXPECT_EQ(listed(lst, " dP/dZ="), 8.0);
  const double U = listed(lst, " FlowRate=") / kRho / area(Shape::Square);
  const double D = diameter(Shape::Square);
  EXPECT_NEAR(2.0 * 8.0 * D * D / (kRho * kNu * U), kSquarefRe, 0.02 * kSquarefRe);
  const Lines ugz = readlines(box.work() / "duct_ugz.dat");
  ASSERT_FALSE(ugz.empty());
  EXPECT_EQ(ugz[0], "        22        22");
  EXPECT_EQ(ugz.size(), 1u + 4 + 4 + (22 * 22 + 5) / 6);
  // The peak at the centre: 2.096 times the mean velocity on a fine grid, a little less here.
  EXPECT_NEAR(profilePeak(box.work() / "duct_ugz.dat") / U, 2.096, 0.02 * 2.096);
}

// The pipe on the Cartesian octree: a circle of radius R = 0.5 (48 sides) about (0.6, 0.6) cut
// from a Block domain 1.2 wide, two cells long along Z and cyclic there, with two layers of
// cut boundary-layer cells grown along its wall, the rate held by the Default model. The
// listed gradient and rate give f·Re = 64 within 1 % over the circle's area (the staircase of
// the same grid without the layers gives 64.9, 1.5 % off; with them 63.9). On 24 x 24 cells
// the circle passes through twelve grid nodes, where no layer grows and the columns beside
// them meet along an edge; on 25 x 25 through none.
TEST(DuctProgram, PipeWithCutBoundaryLayersOnTheOctree) {
  for (const char* cells : {"24", "25"}) {
    SCOPED_TRACE(cells);
    constexpr double R = 0.5;
    std::string circle = "! 48 points on the unit circle\n";
    for (int k = 0; k < 48; ++k) {
      const double a = 2 * std::numbers::pi * k / 48;
      std::ostringstream p;
      p.precision(9);
      p << std::cos(a) << ", " << std::sin(a) << "\n";
      circle += p.str();
    }
    const std::string text =
        "!$CODE_UTF8\n[Description]\nLaminar pipe with cut boundary layers.\n"
        "[Macro Variables]\n"
        "[Main]\nVariantTitle = \"Pipe\"\nPrefixResFiles = pipe\nWayOfSolve = 2\nTypeMesh = 3\n"
        "IsCycleBCZ = T\nIsSteady = T\n"
        "[Special Data]\nC(\"ModelMassRate\") = \"Default\"\nI(\"StepDPDZ\") = 1\n"
        "R(\"Relax.DPDZ\") = 1\nR(\"CorrEpsStopLES\") = 1.0E-4\n"
        "C(\"CBLpatch\") = \"Pipe\"\nR(\"CBLsize.Pipe\") = 0.03\nI(\"CBLNoSubCell.Pipe\") = 2\n"
        "R(\"CBLRadiusPIPE.Pipe\") = 0.5\nV(\"CBLCenterPIPE.Pipe\") = 0.6, 0.6, 0\n"
        "[PHI Variables]\nUsed(UGX, UGY, UGZ)\nSolved(\"UGX\") = F\nSolved(\"UGY\") = F\n"
        "Init(\"UGZ\") = 0\nRelax(\"UGZ\") = 1\nMaxIter(\"UGZ\") = 2000\nEps(\"UGZ\") = 1.0E-7\n"
        "[Solver]\nMaxSweep = 60\nEps = 1.0E-9\n"
        "[XR Grid]\nZone(1) = 1.2, " +
        std::string(cells) + ", 1, 1\n[YFI Grid]\nZone(1) = 1.2, " + cells +
        ", 1, 1\n"
        "[ZZ Grid]\nZone(1) = 0.1, 2, 1, 1\n"
        "[Unstructed Cartesian Grid]\nMaxLevel = 0\nIsNoRefZ = T\n"
        "[Control]\nMonX = 0.6\nMonY = 0.6\nMonZ = 0.05\n"
        "[Properties]\nPROP(\"Water.Dens\") = 1\nPROP(\"Water.Visc\") = 1\n"
        "[Patches]\nBox = Domain(2)\n"
        "Pipe = 2DPATCH(Pipe, 10, 0.1, 0.1, 0, 1, 1, 0.1, circle, 3, Water)\n"
        "[Parall]\nTypeSplit = 1\n[User Data]\n"
        "[Internal Sources]\nint(DEV_MODE, DEV_TG_MODE)\nvar(DEV_MASSRATEZ)\nreal(DEV_DPDZ)\n"
        "DEV_MODE = 1\nDEV_MASSRATEZ = " +
        std::to_string(kRate) +
        "\nDEV_DPDZ = 8\nDEV_TG_MODE = 0\n[Boundary Conditions]\n[Sources]\n" + kEmptyModelSections;
    Sandbox box(std::string("duct_cbl_pipe") + cells);
    box.file("circle.2gr", circle);
    box.file("pipe.k", text);
    ASSERT_EQ(box.run(kCasebuild, {"pipe.k", "-nologo", "-nogenf90"}).status, 2);
    std::int32_t layers = 0;
    std::vector<cf::KcblPair> pairs;
    ASSERT_TRUE(cf::readKcbl((box.work() / "pipe.kcbl").string(), layers, pairs));
    EXPECT_GT(layers, 0);
    EXPECT_FALSE(pairs.empty());
    const Ran r = box.run(kHydrocore, {"pipe.kid"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(ranToEnd(r.out));
    const Lines lst = readlines(box.work() / "pipe.lst");
    const double rate = listed(lst, " FlowRate=");
    EXPECT_NEAR(rate, kRate, 0.005 * kRate);
    const double U = rate / kRho / (std::numbers::pi * R * R), D = 2 * R;
    EXPECT_NEAR(2 * listed(lst, " dP/dZ=") * D * D / (kRho * kNu * U), kPipe.fRe, 0.01 * kPipe.fRe);
  }
}

// Sections small enough to solve by hand, in a fluid of density 4 and kinematic viscosity 1
// (μ = 4). With CVs of width h and the gradient G, each CV balances G·h²/μ against the
// differences to its neighbours, with weight 1 across a face between CVs and 2 to a wall (h/2
// away).
// The square of 3 x 3 CVs (h = 1/6) under G = 14.4 (G·h²/μ = 0.1): by symmetry the corner CVs
// c, the edge CVs e and the centre m solve 6c = 2e + 0.1, 5e = m + 2c + 0.1, m = e + 0.025, so
// c = 0.0325, e = 0.0475, m = 0.0725, and the mass fluxes are 0.13, 0.19, 0.29. The walls'
// boundary CVs hold 0, and so do the four corner boundary CVs, which no face touches. The
// centres of 3 CVs over H = 0.5 are 1/12, 1/4, 5/12, with the boundary CVs at 0 and H; the
// table runs on six values to a line, X inner.
// The channel of 2 CVs (h = 1/4) under G = 8 (G·h²/μ = 0.125): u1 − u2 = 0.125 beside the
// symmetry plane, 3u2 − u1 = 0.125 beside the wall, so u1 = 0.25, u2 = 0.125 (mass fluxes 1 and
// 0.5). Nothing refreshes the boundary values of a velocity while the pressure is not solved,
// so the boundary CV of the symmetry plane keeps its initial 0, like the wall's.
TEST(DuctProgram, ProfilesOfASmallSectionMatchHandMadeFiles) {
  Section s;
  s.rho = "4";
  s.devMode = 2;
  s.sweeps = 5;
  s.epsUGZ = "1.0E-9";
  {
    Sandbox box("duct_profiles_2d");
    s.shape = Shape::Square;
    s.cells = 3;
    s.dpdz = "14.4";
    ASSERT_EQ(runSection(box, s).status, 0);
    const std::string axis = "  0.00000E+00  8.33333E-02  2.50000E-01  4.16667E-01  5.00000E-01";
    const std::string o = "  0.00000E+00";
    // Rows iy = 1 .. 5: o o o o o | o c e c o | o e m e o | o c e c o | o o o o o.
    const auto table = [&](const std::string& c, const std::string& e, const std::string& m) {
      return Lines{"         5         5",
                   axis,
                   axis,
                   o + o + o + o + o + o,
                   c + e + c + o + o + e,
                   m + e + o + o + c + e,
                   c + o + o + o + o + o,
                   o};
    };
    EXPECT_EQ(readlines(box.work() / "duct_ugz.dat"),
              table("  3.25000E-02", "  4.75000E-02", "  7.25000E-02"));
    EXPECT_EQ(readlines(box.work() / "duct_pf.dat"),
              table("  1.30000E-01", "  1.90000E-01", "  2.90000E-01"));
  }
  {
    Sandbox box("duct_profiles_1d");
    s.shape = Shape::Plates;
    s.cells = 2;
    s.dpdz = "8";
    ASSERT_EQ(runSection(box, s).status, 0);
    EXPECT_EQ(readlines(box.work() / "duct_pf.dat"), (Lines{
                                                         "    4",
                                                         "   0.0000       0.0000    ",
                                                         "  0.12500       1.0000    ",
                                                         "  0.37500      0.50000    ",
                                                         "  0.50000       0.0000    ",
                                                     }));
  }
}

// Profiles come only from steady serial runs of one layer that ask for them: the same plates
// on 2 processes, time-dependent, with 2 CVs along Z or with CreateDevVel false write none.
TEST(DuctProgram, OnlySteadySerialSectionsWriteProfiles) {
  struct Row {
    const char* name;
    int ranks;
    void (*change)(Section&);
  };
  const Row rows[] = {
      {"serial", 0, [](Section&) {}},
      {"2 processes", 2, [](Section& s) { s.parall = "TypeSplit = 2\nNoSubDomX = 2\n"; }},
      {"time-dependent", 0, [](Section& s) { s.steady = false; }},
      {"2 layers", 0, [](Section& s) { s.nz = 2; }},
      {"CreateDevVel false", 0, [](Section& s) { s.createDevVel = false; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox box(std::string("duct_noprofile_") + std::to_string(&row - rows));
    Section s;
    s.shape = Shape::Plates;
    s.cells = 4;
    s.devMode = 2;
    s.tgMode = 2;
    s.sweeps = 2;
    row.change(s);
    ASSERT_EQ(runSection(box, s, row.ranks).status, 0);
    const bool written = row.ranks == 0 && s.steady && s.nz == 1 && s.createDevVel;
    for (const char* f : {"duct_pf.dat", "duct_ugz.dat", "duct_tg.dat"})
      EXPECT_EQ(fs::exists(box.work() / f), written) << f;
  }
}

// ---- split runs
// ---------------------------------------------------------------------------------

// The results file: the flow-development reals of the header and the variables.
struct Results {
  std::vector<float> dev;                // P0, DEV_DPDZ, DEV_DTDZ, DEV_TBULK, DEV_TWALL, ...
  std::vector<std::vector<float>> vars;  // each NX·NY·NZ values, boundary CVs included
};

Results readResults(const fs::path& file) {
  Krs k = readKrs(file);
  return {k.h.Dev, std::move(k.vars)};
}

struct Split {
  const char* name;
  Shape shape;
  const char* parall;
};

void PrintTo(const Split& s, std::ostream* os) {
  *os << s.name;
}

class DuctSplit : public ::testing::TestWithParam<Split> {};

// The section with the given gradient and wall heat flux (DEV_MODE 2, DEV_TG_MODE 2), 4 sweeps,
// serially and on 4 processes: the same listing lines of the rate and the temperatures, the
// same header values and fields within 1e-5 (the velocity relative to its peak, temperatures
// relative to T(Wall) − T(Bulk)).
TEST_P(DuctSplit, FourProcessesGiveTheSerialRun) {
  const Split& p = GetParam();
  Section s;
  s.shape = p.shape;
  s.cells = 8;
  s.devMode = 2;
  s.tgMode = 2;
  s.sweeps = 4;
  s.epsUGZ = s.epsTG = "0";  // every run makes all 4 sweeps
  s.parall = p.parall;
  Sandbox serial(std::string("duct_split_serial_") + p.name);
  ASSERT_EQ(runSection(serial, s).status, 0);
  Sandbox split(std::string("duct_split_np4_") + p.name);
  const Ran r = runSection(split, s, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(ranToEnd(r.out));

  const Lines one = readlines(serial.work() / "duct.lst");
  const Lines four = readlines(split.work() / "duct.lst");
  for (const char* label :
       {" FlowRate=", " dT(BULK)/dZ=", " T(Bulk)=", " T(Volume)=", " T(Wall)=", " q(Wall)="}) {
    EXPECT_NE(listedLine(one, label), "") << label;
    EXPECT_EQ(listedLine(four, label), listedLine(one, label)) << label;
  }

  const Results a = readResults(serial.work() / "duct0.krs");
  const Results b = readResults(split.work() / "duct0.krs");
  ASSERT_GE(a.dev.size(), 7u);
  ASSERT_EQ(b.dev.size(), a.dev.size());
  const double dT = double{a.dev[4]} - a.dev[3];  // T(Wall) − T(Bulk)
  ASSERT_GT(dT, 0);
  EXPECT_NEAR(b.dev[2], a.dev[2], 1e-5 * std::abs(a.dev[2]));  // dT(BULK)/dZ
  EXPECT_NEAR(b.dev[5], a.dev[5], 1e-5 * std::abs(a.dev[5]));  // q(Wall)
  for (const std::size_t k : {3u, 4u, 6u}) EXPECT_NEAR(b.dev[k], a.dev[k], 1e-5 * dT) << k;
  // The variables PF, UGX, UGY, UGZ, TG.
  ASSERT_EQ(a.vars.size(), 5u);
  ASSERT_EQ(b.vars.size(), 5u);
  const std::vector<float>& w = a.vars[3];
  const double peak = *std::max_element(w.begin(), w.end());
  ASSERT_GT(peak, 0);
  for (const std::size_t v : {3u, 4u}) {
    const double scale = v == 3 ? peak : dT;
    ASSERT_EQ(b.vars[v].size(), a.vars[v].size());
    double worst = 0;
    for (std::size_t k = 0; k < a.vars[v].size(); ++k)
      worst = std::max(worst, std::abs(double{b.vars[v][k]} - a.vars[v][k]));
    EXPECT_LE(worst, 1e-5 * scale) << (v == 3 ? "UGZ" : "TG");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, DuctSplit,
    ::testing::Values(Split{"plates", Shape::Plates, "TypeSplit = 2\nNoSubDomX = 4\n"},
                      Split{"square", Shape::Square,
                            "TypeSplit = 2\nNoSubDomX = 2\nNoSubDomY = 2\n"},
                      Split{"pipe", Shape::Pipe, "TypeSplit = 2\nNoSubDomX = 4\n"}),
    [](const ::testing::TestParamInfo<Split>& i) { return std::string(i.param.name); });

}  // namespace
