// The flat grid of the octree built in-process as the unstructured stage builds it (rays,
// refinement, cells, faces, tests, nodes, face nodes, the turn of the flow/non-flow faces),
// with a listing and a debug log of its own, for the tests of the steps after the grid.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "compile/coCutGrid.h"
#include "compile/cousCELL.h"
#include "compile/cousREFI.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uslogged.h"
#include "compile/tests/usrays.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace cbtest {

inline const co::CousCutPass kNoCutPass{.coNumberCutCell = [](std::int32_t) {},
                                        .coCollectCutNodes = [] {}};
inline const co::CousCutFaces kNoCutFaces{.coCountCutCellFaces = [](std::int32_t) {},
                                          .coMakeCutCellFaces = [](std::int32_t) {},
                                          .ConvertFaceVertex = [] {},
                                          .coCutCellNodes = [](std::int32_t, std::int32_t, int) {}};

// A grid built in-process as the stage builds it, with its listing and debug log in `dir`.
struct Built : Logged {
  co::CousGridKeys keys;
  co::CousBaseGrid g;
  cbtest::Cast c;
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  co::CousNodeKeys k;
  co::CousCutFaceCounts cc;
  std::string console;
};

// Cells and faces of the octree t (its leaves numbered), the tests, the octree released, the
// nodes, the face nodes and the turn of the flow/non-flow faces.
inline void flatten(Built& b) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(co::cousCreateUNCells(b.d, b.keys, b.g, b.t, b.grid, kNoCutFaces), 0);
  EXPECT_EQ(co::cousCreateUNFaces(b.d, b.keys, b.g, b.c.p, b.t, b.grid, b.cc, kNoCutFaces), 0);
  co::cousTestCellsFaces(b.d, b.keys, b.g, b.t, b.grid);
  co::cousFreeOctree(b.t);
  co::cousCreateUNNodes(b.d, b.g, b.k, b.grid);
  co::cousSetFaceNodes(b.grid);
  co::coOrientFSFaces(b.grid);
  b.console = testing::internal::GetCapturedStdout();
}

// 4 x 4 x 4 unit base cells, MaxLevel levels, the patches: rays over a domain of the medium,
// refinement, then the flat grid.
inline void refined(Built& b, int MaxLevel, std::vector<co::CoPatch> patches,
                    std::int16_t PRPSDomain, std::array<bool, 3> cyclic = {}) {
  b.keys.MaxLevel = MaxLevel;
  b.g = cbtest::unitgrid(4, 4, 4, MaxLevel);
  b.c.p.table = std::move(patches);
  cbtest::cast(b.c, b.d, b.keys, b.g, "", PRPSDomain);
  testing::internal::CaptureStdout();
  co::cousRefineCells(b.d, b.keys, b.g, cyclic, false, {}, b.c.p, b.c.r, b.t, b.grid, b.w,
                      kNoCutPass);
  testing::internal::GetCapturedStdout();
  flatten(b);
}

}  // namespace cbtest
