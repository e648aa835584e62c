// In-process tests of [PHI Variables] where the grid counts or the user-variable tables must be
// set by hand: the axes of the velocity components and the variables file's later records.
#include "compile/coPHI.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "compile/coCalc.h"
#include "compile/coConfig.h"
#include "compile/coContext.h"
#include "compile/coIO.h"
#include "compile/coMacro.h"
#include "compile/coReader.h"
#include "compile/coStages.h"
#include "compile/comain.h"
#include "compile/tests/casebuild_inprocess.h"
#include "ftools/atStop.h"
#include "os/atOS.h"

namespace {

namespace fs = std::filesystem;

fs::path tempdir(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Runs the main sequence up to [PHI Variables] with the given structured-grid cell counts (the
// compiled case is not opened, so nothing is written).
void readphi(co::CoContext& c, const fs::path& kfile, std::int32_t nx, std::int32_t ny,
             std::int32_t nz) {
  cbtest::readmain(c, {kfile.string(), "-nologo"});
  c.grid.NX = nx;
  c.grid.NY = ny;
  c.grid.NZ = nz;
  co::coReadPHI(c.rd, c.calc, c.diag, c.phi, c.names, c.usercode, c.mainset, c.solver, c.grid);
  co::coCloseNested(c.rd, c.diag);
}

TEST(CoPHI, VelocityAxesOnAStructuredGrid) {
  const fs::path dir = tempdir("cophi_axes");
  std::ofstream(dir / "case.k")
      << "[Macro Variables]\n[Main]\nPrefixResFiles = t\nTypeMesh = 1\nWayOfSolve = 2\n"
         "[PHI Variables]\nUsed(UGX, UGY, UGZ, ULX, ULY, ULZ)\n[Solver]\n[Control]\n";
  const struct {
    std::int32_t nx, ny, nz;
    int want[6];  // PPoint of UGX, UGY, UGZ, ULX, ULY, ULZ
  } cases[] = {
      {12, 8, 6, {1, 2, 3, 1, 2, 3}},
      // an axis of one cell: the gas component there has no staggered position, the liquid
      // component keeps its axis
      {12, 8, 1, {1, 2, 0, 1, 2, 3}},
      {1, 8, 6, {0, 2, 3, 1, 2, 3}},
      {12, 1, 1, {1, 0, 0, 1, 2, 3}},
  };
  for (const auto& k : cases) {
    co::CoContext c;
    try {
      readphi(c, dir / "case.k", k.nx, k.ny, k.nz);
    } catch (const ft::StopError& e) {
      FAIL() << "stopped with " << e.code;
    }
    ASSERT_EQ(c.phi.vars.size(), 6u);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(c.phi.vars[i].PPoint, k.want[i])
          << c.phi.vars[i].name << " " << k.nx << k.ny << k.nz;
  }
  fs::remove_all(dir);
}

std::string le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
          static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
}

std::string name16(const std::string& s) {
  return s + std::string(16 - s.size(), ' ');
}

TEST(CoPHI, VariablesFileWithUserVariablesScalarsAndVectors) {
  const fs::path dir = tempdir("cophi_kphi");
  co::CoContext c;
  co::coInitIO(c.diag);
  c.mainset.prefix = (dir / "case").string();
  for (auto [name, ppoint, phase] : {std::tuple{"P", 0, 4}, {"UGX", 1, 4}, {"TS", 0, 5}}) {
    cf::PHIVar v;
    v.name = name;
    v.PPoint = ppoint;
    v.Phase = phase;
    c.phi.vars.push_back(v);
  }
  // user variables: saved ones only, phase 4 -> 1, 5 -> 2, others -> 3
  for (auto [name, saved, phase] :
       {std::tuple{"Flow", true, 4}, {"Skip", false, 4}, {"Heat", true, 5}, {"Wall", true, 2}}) {
    cf::UserVar v;
    v.name = name;
    v.saved = saved;
    v.phase = phase;
    c.uservars.vars.push_back(v);
  }
  c.names.userscal = {"Age", "Dose"};
  c.uservars.vectors = {{"Velocity", {2, 0, 0}}, {"UFlux", {4, 5, 6}}};
  co::coWritePHIFile(c.diag, c.mainset.prefix, c.phi, c.names, c.uservars);
  std::ifstream in(dir / "case.kphi", std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string want = std::string("$B$KPI$3.01$") + le32(6) + le32(3) + le32(3) +   //
                           name16("P") + le32(0) + le32(1) +                             //
                           name16("UGX") + le32(1) + le32(1) +                           //
                           name16("TS") + le32(0) + le32(2) +                            //
                           name16("Flow") + le32(0) + le32(1) +                          //
                           name16("Heat") + le32(0) + le32(2) +                          //
                           name16("Wall") + le32(0) + le32(3) +                          //
                           le32(2) + name16("Age") + name16("Dose") +                    //
                           le32(2) + name16("Velocity") + le32(2) + le32(0) + le32(0) +  //
                           name16("UFlux") + le32(4) + le32(5) + le32(6);
  EXPECT_EQ(want.size(), 12u + 12u + 24u * 6u + 4u + 32u + 4u + 56u);
  EXPECT_EQ(got, want);
  fs::remove_all(dir);
}

}  // namespace
