// In-process compiles of cases with cut boundary layers (test catalogue: message N reads
// "C<N>"), whose grid stage ends at stage 2 of the layers: before it (the model read, the store
// without layers) or after it (the layers in the store, the topology of every patch kept); and
// the small readers of the store the tests of the layers share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/coCutBoundLayer.h"
#include "compile/cousStage.h"
#include "compile/tests/casebuild_inprocess.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

namespace cbltest {

using Lines = std::vector<std::string>;

// Where the grid stage of a compile ends: before or after stage 2 of the layers (steps 16 and
// 17), or at its end.
enum class StopAt { BeforeLayers, AfterLayers, End };
inline constexpr int kStopped = 99;  // the code of a compile whose layers were stopped at

inline int laststep(StopAt at) {
  return at == StopAt::BeforeLayers ? 16 : at == StopAt::AfterLayers ? 17 : co::kCousSteps;
}

inline const char* const kSquare2GR = "0, 0\n1, 0\n1, 1\n0, 1\n";

// A compile of case.k in-process up to its stop.
struct Compiled {
  kvtest::TempDir dir;
  co::CoContext c;
  int code = -1;  // the stop code; -1 when the geometry stage ran to its end
  Lines found;    // the error file's lines after the K-file's

  co::CoCBLWork work() {
    co::CousState& s = c.us;
    return {c.diag, c.spe,           c.patches, s.keys, s.base, s.grid, c.mainset.iscyclebcz,
            s.cbl,  dir.root() + "t"};
  }
  const co::CoCBLPatch& cbl(std::size_t i = 0) const { return c.us.cbl.CBLpatch.at(i); }
  const co::CousGrid& grid() const { return c.us.grid; }
};

// The compile of the patches with the Special Data, the axis sections, [Main] keys and keys of
// the unstructured grid (MaxLevel 0 comes first); further files in the folder.
inline void compileaxes(Compiled& r, const std::string& patches, const std::string& spedata,
                        const std::string& axes, const std::string& main, const std::string& keys,
                        StopAt at = StopAt::AfterLayers,
                        const std::vector<std::pair<std::string, std::string>>& files = {}) {
  const std::string k = r.dir.write(
      "case.k", "[Macro Variables]\n[Main]\nPrefixResFiles = " + r.dir.root() +
                    "t\nTypeMesh = 3\nWayOfSolve = 2\n" + main + "[Special Data]\n" + spedata +
                    "[Solver]\n[Control]\n" + axes + "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" +
                    keys + "[Patches]\n" + patches);
  r.dir.write("square.2gr", kSquare2GR);
  for (const auto& [name, text] : files) r.dir.write(name, text);
  r.c.us.LastStep = laststep(at);
  r.code = cbtest::compilegeometry(r.c, k, r.dir.root() + "case.err", r.found, true);
  if (r.code == -1 && at != StopAt::End && r.c.us.cbl.NoCBLpatch != 0) r.code = kStopped;
  for (std::string& l : r.found) l.erase(0, l.find(" : ") + 3);
}

// The grid: 6 x 5 cells of 1 (x 0..6, y 0..5) without refinement and nfz layers of 1 in Z
// (nfz > 1 without splitting along Z); the patches, Special Data and [Main] keys given.
inline void compile(Compiled& r, const std::string& patches, const std::string& spedata,
                    int nfz = 1, const std::string& main = "", const std::string& keys = "",
                    StopAt at = StopAt::AfterLayers) {
  const std::string zz = nfz > 1 ? "[ZZ Grid]\nZone(1) = " + std::to_string(nfz) + ", " +
                                       std::to_string(nfz) + ", 1, 1\n"
                                 : "";
  compileaxes(r, patches, spedata,
              "[XR Grid]\nZone(1) = 6, 6, 1, 1\n[YFI Grid]\nZone(1) = 5, 5, 1, 1\n" + zz, main,
              (nfz > 1 ? "IsNoRefZ = T\n" : "") + keys, at);
}

// A Block patch Sq of the unit square contour fitted into the box.
inline std::string sqpatch(double x0, double y0, double dx, double dy, double z = 1) {
  const auto f = [](double v) { return std::to_string(v); };
  return "Sq = 2DPATCH(Sq, 2, " + f(x0) + ", " + f(y0) + ", 0, " + f(dx) + ", " + f(dy) + ", " +
         f(z) + ", square, 3)\n";
}

// The layers of patch Sq: h high in n layers.
inline std::string sqlayers(const std::string& h, int n) {
  return "C(\"CBLpatch\") = \"Sq\"\nR(\"CBLsize.Sq\") = " + h +
         "\nI(\"CBLNoSubCell.Sq\") = " + std::to_string(n) + "\n";
}

// The boundary face on side f (1-6) of the cell at (IX, IY, IZ) that is not a layer cell.
inline std::int32_t wallface(const co::CousGrid& g, int ix, int iy, int iz, int side) {
  static constexpr std::uint16_t kSide[] = {co::kFaceSideW, co::kFaceSideE, co::kFaceSideS,
                                            co::kFaceSideN, co::kFaceSideL, co::kFaceSideH};
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const co::UNFace& u = g.face(f);
    const std::int32_t c = std::max(u.Cell1, u.Cell2);
    if ((u.Cell1 == 0 || u.Cell2 == 0) && (u.FaceFlags & kSide[side - 1]) != 0 &&
        g.cell(c).CBLLayer == 0 && g.cell(c).IX == ix && g.cell(c).IY == iy && g.cell(c).IZ == iz)
      return f;
  }
  return 0;
}

// The console lines of the call until its stop, each without the place in front of it.
inline Lines stopped(const std::function<void()>& call) {
  testing::internal::CaptureStdout();
  try {
    call();
  } catch (const ft::StopError&) {
  }
  Lines out;
  std::string line;
  for (std::istringstream in(testing::internal::GetCapturedStdout()); std::getline(in, line);)
    out.push_back(line.substr(line.find(" : ") + 3));
  return out;
}

}  // namespace cbltest
