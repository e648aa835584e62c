// The renumbering of the unstructured cells and the sub-domain ranges, in-process on small
// lattice grids built by hand: keys, the cell graph and its file lines, the move of the
// records along cycles, every order a permutation, the METIS calls and their failures, the
// ranges and the face counts of the sub-domains.
#include "compile/coReorder.h"

#include <gtest/gtest.h>
#include <metis.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/coParall.h"
#include "compile/coStages.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/casebuild_inprocess.h"
#include "ftools/atStop.h"
#include "ftools/testing/allocount.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvtest.h"

namespace {

using Lines = std::vector<std::string>;
using Ids = std::vector<std::int64_t>;

// An NX x NY x NZ lattice of unit cells of level 0, numbered in the given order of lattice
// positions (X fastest when order is empty), with one inner face per pair of lattice
// neighbours and one boundary face per outer side.
struct Lattice {
  co::CousBaseGrid base;
  co::CousGrid grid;
  Lattice(int nx, int ny, int nz, std::vector<int> order = {}) {
    base.NFX = nx;
    base.NFY = ny;
    base.NFZ = nz;
    const int n = nx * ny * nz;
    if (order.empty()) {
      order.resize(static_cast<std::size_t>(n));
      std::iota(order.begin(), order.end(), 0);
    }
    std::vector<std::int32_t> cellAt(static_cast<std::size_t>(n));
    for (std::size_t c = 0; c < order.size(); ++c) {
      const int p = order[c];
      co::UNCell u;
      u.IX = static_cast<std::int16_t>(p % nx + 1);
      u.IY = static_cast<std::int16_t>(p / nx % ny + 1);
      u.IZ = static_cast<std::int16_t>(p / (nx * ny) + 1);
      u.PRPS = 1;
      grid.UNCells.push_back(u);
      cellAt[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(c + 1);
    }
    const auto cell = [&](int x, int y, int z) {
      if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return 0;
      return cellAt[static_cast<std::size_t>(x + nx * (y + ny * z))];
    };
    for (int z = 0; z < nz; ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
          for (const auto& [dx, dy, dz] : {std::array{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
            const std::int32_t a = cell(x, y, z), b = cell(x + dx, y + dy, z + dz);
            if (b != 0) face(a, b, 0);
            if (cell(x - dx, y - dy, z - dz) == 0) face(0, a, co::kFaceBoundary);
            if (b == 0) face(a, 0, co::kFaceBoundary);
          }
    grid.NoCells = n;
    grid.NoFaces = static_cast<std::int32_t>(grid.UNFaces.size());
    grid.FlagCells.assign(static_cast<std::size_t>(n), 0);
  }
  void face(std::int32_t a, std::int32_t b, std::uint16_t flags) {
    co::UNFace f;
    f.Cell1 = a;
    f.Cell2 = b;
    f.FaceFlags = flags;
    grid.UNFaces.push_back(f);
  }
};

// A diagnostics state whose findings go to the console.
struct Diag {
  co::CoDiag d;
  Diag() { co::coInitIO(d); }
};

// The reordering of the lattice with the mode and sub-domain count; its maps.
struct Reordered {
  Ids New, Old;
  co::CoParall par;
};
Reordered reorder(Lattice& l, int algo, int parts,
                  const co::CoMetis& metis = co::coMetisLibrary()) {
  Diag dg;
  Reordered r;
  r.par.nosubdomus = parts;
  co::coSplitDomains(dg.d, 1, r.par, l.grid, {});
  co::CoReorderWork w{dg.d, algo, l.base, l.grid, r.par, r.New, r.Old, metis};
  EXPECT_EQ(co::coReorderCells(w), 0);
  return r;
}

bool isPermutation(const Ids& New, const Ids& Old) {
  for (std::size_t i = 0; i < New.size(); ++i)
    if (New[i] < 1 || New[i] > static_cast<std::int64_t>(New.size()) ||
        Old[static_cast<std::size_t>(New[i] - 1)] != static_cast<std::int64_t>(i + 1))
      return false;
  return New.size() == Old.size();
}

TEST(CoCurveKey, MortonBitsAndAxisKeys) {
  // Morton: bit j of y, x, z at 3j, 3j + 1, 3j + 2, plus 1
  const int nb = co::coMortonBits(4, 4, 4);
  EXPECT_EQ(nb, 3);
  EXPECT_EQ(co::coCurveKey(2, 1, 1, 1, nb, 4, 4, 4), 1);
  EXPECT_EQ(co::coCurveKey(2, 1, 2, 1, nb, 4, 4, 4), 2);
  EXPECT_EQ(co::coCurveKey(2, 2, 1, 1, nb, 4, 4, 4), 3);
  EXPECT_EQ(co::coCurveKey(2, 1, 1, 2, nb, 4, 4, 4), 5);
  EXPECT_EQ(co::coCurveKey(2, 3, 3, 3, nb, 4, 4, 4), 7 * 8 + 1);
  EXPECT_EQ(co::coCurveKey(6, 2, 1, 1, nb, 4, 4, 4), 3);  // the pre-order of mode 6
  for (const auto& [n, bits] : {std::pair{0, 0}, {1, 1}, {2047, 11}, {2048, 12}})
    EXPECT_EQ(co::coMortonBits(n, 0, n), bits) << n;
  EXPECT_EQ(co::coCurveKey(2, 5, 5, 5, 0, 0, 0, 0), 1);  // no bits: every key 1
  // axis orders: X fastest by IZ, Z fastest by IY, Y fastest by IX
  EXPECT_EQ(co::coCurveKey(3, 2, 3, 4, 0, 5, 6, 7), 2 + 5 * 2 + 30 * 3);
  EXPECT_EQ(co::coCurveKey(4, 2, 3, 4, 0, 5, 6, 7), 4 + 7 * 1 + 35 * 2);
  EXPECT_EQ(co::coCurveKey(5, 2, 3, 4, 0, 5, 6, 7), 3 + 6 * 3 + 42 * 1);
  // 64-bit keys: the last of 2048^3 fine cells is 2048^3, after the first
  const std::int64_t last = co::coCurveKey(3, 2048, 2048, 2048, 12, 2048, 2048, 2048);
  EXPECT_EQ(last, std::int64_t{2048} * 2048 * 2048);
  EXPECT_GT(last, co::coCurveKey(3, 1, 1, 1, 12, 2048, 2048, 2048));
  EXPECT_EQ(co::coCurveKey(4, 2048, 2048, 2048, 12, 2048, 2048, 2048), last);
  EXPECT_EQ(co::coCurveKey(5, 2048, 2048, 2048, 12, 2048, 2048, 2048), last);
}

TEST(CoCellGraph, RowsKeepRepeatsAndSkipBoundaryFaces) {
  // cells 1-5: two faces join 1 and 2, cell 5 has boundary faces only
  Lattice l(1, 1, 1);
  l.grid.UNCells.resize(5);
  l.grid.NoCells = 5;
  l.grid.UNFaces.clear();
  for (const auto& [a, b] : {std::pair{2, 1}, {1, 2}, {1, 3}, {3, 0}, {0, 4}, {4, 2}, {5, 0}})
    l.face(a, b, (a == 0 || b == 0) ? co::kFaceBoundary : 0);
  Diag dg;
  co::CoCellGraph g;
  ASSERT_TRUE(co::coBuildCellGraph(dg.d, l.grid, {}, g, co::CoSeverity::Error));
  EXPECT_EQ(g.NoEdges, 4);
  EXPECT_EQ(g.NoLinks, 8);
  EXPECT_EQ(g.GNode, (std::vector<std::int32_t>{1, 4, 7, 8, 9, 9}));
  EXPECT_EQ(g.GLink, (std::vector<std::int32_t>{2, 2, 3, 1, 1, 4, 1, 2}));
  EXPECT_EQ(co::coGraphLines(g),
            (Lines{"           5           8", "           2           2           3",
                   "           1           1           4", "           1", "           2", ""}));
  // through a map (old number -> vertex): the rows of the mapped cells
  const Ids map = {5, 4, 3, 2, 1};
  ASSERT_TRUE(co::coBuildCellGraph(dg.d, l.grid, map, g, co::CoSeverity::Error));
  EXPECT_EQ(g.GNode, (std::vector<std::int32_t>{1, 1, 2, 3, 6, 9}));
  EXPECT_EQ(g.GLink, (std::vector<std::int32_t>{4, 5, 2, 5, 5, 3, 4, 4}));
  co::coFreeCellGraph(g);
  EXPECT_TRUE(g.GNode.empty() && g.GLink.empty());
}

TEST(CoPermuteCells, RecordsMoveAlongCyclesAndFacesFollow) {
  Lattice l(5, 1, 1);  // cell i at IX = i
  const std::vector<co::UNFace> before = l.grid.UNFaces;
  Diag dg;
  Ids New = {3, 1, 2, 5, 4};  // the cycle 1 -> 3 -> 2 -> 1, the swap 4 <-> 5
  co::coPermuteCells(dg.d, l.grid, New);
  EXPECT_EQ(New, (Ids{3, 1, 2, 5, 4}));
  std::vector<int> ix;
  for (const co::UNCell& c : l.grid.UNCells) ix.push_back(c.IX);
  EXPECT_EQ(ix, (std::vector<int>{2, 3, 1, 5, 4}));
  // the first faces by hand: 1-2 and the low X side of cell 1; every face by the map
  EXPECT_EQ(l.grid.UNFaces[0].Cell1, 3);
  EXPECT_EQ(l.grid.UNFaces[0].Cell2, 1);
  EXPECT_EQ(l.grid.UNFaces[1].Cell1, 0);
  EXPECT_EQ(l.grid.UNFaces[1].Cell2, 3);
  const auto mapped = [&New](std::int32_t c) {
    return c == 0 ? 0 : static_cast<std::int32_t>(New[static_cast<std::size_t>(c - 1)]);
  };
  for (std::size_t f = 0; f < before.size(); ++f) {
    EXPECT_EQ(l.grid.UNFaces[f].Cell1, mapped(before[f].Cell1)) << f;
    EXPECT_EQ(l.grid.UNFaces[f].Cell2, mapped(before[f].Cell2)) << f;
  }
}

TEST(CoReorderCells, EveryOrderIsAPermutationAlongItsKey) {
  // a 4 x 4 x 2 lattice numbered backwards, so that no order is the identity by chance
  std::vector<int> back(32);
  std::iota(back.rbegin(), back.rend(), 0);
  Ids morton;
  for (int algo : {0, 2, 1, 3, 4, 5, 6}) {  // Morton before the METIS orders
    Lattice l(4, 4, 2, back);
    const Lattice before(4, 4, 2, back);
    const Reordered r = reorder(l, algo, 1);
    ASSERT_TRUE(isPermutation(r.New, r.Old)) << algo;
    if (algo == 0) {
      EXPECT_EQ(r.New, r.Old) << "the identity";
    }
    if (algo == 2) morton = r.New;
    if (algo == 1 || algo == 6) {
      EXPECT_EQ(r.New, morton) << algo << ": serial along Morton";
    }
    // the cells moved to their new numbers, the faces with them
    for (std::size_t i = 0; i < r.New.size(); ++i) {
      const co::UNCell &a = before.grid.UNCells[i],
                       &b = l.grid.UNCells[static_cast<std::size_t>(r.New[i] - 1)];
      EXPECT_TRUE(a.IX == b.IX && a.IY == b.IY && a.IZ == b.IZ) << algo;
    }
    for (std::size_t f = 0; f < l.grid.UNFaces.size(); ++f) {
      const std::int32_t c1 = before.grid.UNFaces[f].Cell1, c2 = before.grid.UNFaces[f].Cell2;
      EXPECT_EQ(l.grid.UNFaces[f].Cell1, c1 == 0 ? 0 : r.New[static_cast<std::size_t>(c1 - 1)]);
      EXPECT_EQ(l.grid.UNFaces[f].Cell2, c2 == 0 ? 0 : r.New[static_cast<std::size_t>(c2 - 1)]);
    }
    // the key never decreases along the new numbering
    if (algo >= 2 && algo <= 5)
      for (std::size_t k = 1; k < l.grid.UNCells.size(); ++k) {
        const co::UNCell &p = l.grid.UNCells[k - 1], &q = l.grid.UNCells[k];
        EXPECT_LE(co::coCurveKey(algo, p.IX, p.IY, p.IZ, 3, 4, 4, 2),
                  co::coCurveKey(algo, q.IX, q.IY, q.IZ, 3, 4, 4, 2))
            << algo << " at " << k;
      }
  }
}

TEST(CoReorderCells, MetisPartsAreContiguousRangesInTheirOrder) {
  for (int parts : {2, 3, 9}) {
    for (int algo : {1, 6}) {
      Lattice l(6, 6, 1);
      const Reordered r = reorder(l, algo, parts);
      ASSERT_TRUE(isPermutation(r.New, r.Old));
      ASSERT_EQ(r.par.SubDomInfo.size(), static_cast<std::size_t>(parts));
      std::int32_t next = 1;
      for (const cf::SubDomRec& s : r.par.SubDomInfo) {
        EXPECT_EQ(s.IDCF, next);
        EXPECT_GT(s.NoCell, 0);
        EXPECT_EQ(s.IDCL, s.IDCF + s.NoCell - 1);
        next = s.IDCL + 1;
      }
      EXPECT_EQ(next, 37) << parts;
    }
  }
  // within a part the cells keep their order: with the identity pre-order of AlgoSFC 1, the
  // old numbers of each range ascend
  Lattice l(6, 6, 1);
  const Reordered r = reorder(l, 1, 3);
  for (const cf::SubDomRec& s : r.par.SubDomInfo)
    for (std::int32_t k = s.IDCF + 1; k <= s.IDCL; ++k)
      EXPECT_LT(r.Old[static_cast<std::size_t>(k - 2)], r.Old[static_cast<std::size_t>(k - 1)]);
  // with the Morton pre-order of AlgoSFC 6 (the lattice numbered backwards) the Morton keys of
  // each range ascend
  std::vector<int> back(36);
  std::iota(back.rbegin(), back.rend(), 0);
  Lattice m(6, 6, 1, back);
  const Reordered q = reorder(m, 6, 3);
  const int nb = co::coMortonBits(6, 6, 1);
  const auto key = [&](std::int32_t k) {
    const co::UNCell& c = m.grid.UNCells[static_cast<std::size_t>(k - 1)];
    return co::coCurveKey(2, c.IX, c.IY, c.IZ, nb, 6, 6, 1);
  };
  for (const cf::SubDomRec& s : q.par.SubDomInfo)
    for (std::int32_t k = s.IDCF + 1; k <= s.IDCL; ++k) EXPECT_LT(key(k - 1), key(k)) << k;
}

TEST(CoReorderCells, NestedDissectionWithoutSubDomains) {
  Lattice l(5, 4, 3);
  const Reordered r = reorder(l, 1, 0);
  ASSERT_TRUE(isPermutation(r.New, r.Old));
  EXPECT_TRUE(r.par.SubDomInfo.empty());
  // METIS itself on the same graph: the inverse permutation is the new number
  Lattice m(5, 4, 3);
  Diag dg;
  co::CoCellGraph g;
  ASSERT_TRUE(co::coBuildCellGraph(dg.d, m.grid, {}, g, co::CoSeverity::Error));
  idx_t n = 60, options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  options[METIS_OPTION_NUMBERING] = 1;
  options[METIS_OPTION_IPTYPE] = METIS_IPTYPE_NODE;  // as the ndmetis program
  std::vector<idx_t> perm(60), iperm(60);
  ASSERT_EQ(
      METIS_NodeND(&n, g.GNode.data(), g.GLink.data(), nullptr, options, perm.data(), iperm.data()),
      METIS_OK);
  EXPECT_EQ(r.New, Ids(iperm.begin(), iperm.end()));
}

int failedPart(idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, real_t*, real_t*,
               idx_t*, idx_t*, idx_t*) {
  return METIS_ERROR_INPUT;
}
int failedOrder(idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, idx_t*, idx_t*) {
  return METIS_ERROR_MEMORY;
}

TEST(CoReorderCells, MetisFailuresAndTooManySubDomainsStopTheCompile) {
  const co::CoMetis& lib = co::coMetisLibrary();
  const struct {
    int algo, parts;
    co::CoMetis metis;
    std::string finding;
  } cases[] = {
      {1, 2, {failedPart, lib.PartGraphKway, lib.NodeND}, " METIS_PartGraphRecursive -2"},
      {1, 8, {failedPart, lib.PartGraphKway, lib.NodeND}, " METIS_PartGraphRecursive -2"},
      {6, 9, {lib.PartGraphRecursive, failedPart, lib.NodeND}, " METIS_PartGraphKway -2"},
      {1, 0, {lib.PartGraphRecursive, lib.PartGraphKway, failedOrder}, " METIS_NodeND -3"},
      {2, 13, lib, " NoSubDomUS 13 > NoCells 12"},
  };
  for (const auto& c : cases) {
    Lattice l(4, 3, 1);
    Diag dg;
    co::CoParall par;
    par.nosubdomus = c.parts;
    co::coSplitDomains(dg.d, 1, par, l.grid, {});
    Ids New, Old;
    co::CoReorderWork w{dg.d, c.algo, l.base, l.grid, par, New, Old, c.metis};
    testing::internal::CaptureStdout();
    try {
      co::coReorderCells(w);
      ADD_FAILURE() << c.finding;
    } catch (const ft::StopError& e) {
      EXPECT_EQ(e.code, 8);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.finding), std::string::npos) << out;
    EXPECT_EQ(l.grid.UNCells.front().IX, 1) << "no record moved: " << c.finding;
  }
}

// The console lines of the call and the code it stops with (0 when it returns).
std::pair<Lines, int> run(const std::function<void()>& call) {
  testing::internal::CaptureStdout();
  int code = 0;
  try {
    call();
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  Lines lines;
  std::istringstream in(testing::internal::GetCapturedStdout());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return {lines, code};
}

// The arrays of the reordering on 12 x 10 cells by their sizes in bytes: the two maps, the row
// starts (and the per-cell counts before them), the 2 x 218 neighbours, an integer per cell.
constexpr std::size_t kMapBytes = 8 * 120, kRowBytes = 4 * 121, kLinkBytes = 4 * 436;
constexpr std::size_t kCellBytes = 4 * 120;

// No memory for an array of the reordering: message 68 with the array's label stops the
// compile before a record moves.
TEST(CoReorderCells, NoMemoryStopsWithTheLabelOfTheArray) {
  const struct {
    int parts;
    std::size_t bytes;
    int nth;  // of the allocations of that size
    const char* finding;
  } cases[] = {
      {2, kMapBytes, 1, "Error:  : C68 NewCellID/OLdCEllID"},
      {2, kMapBytes, 2, "Error:  : C68 NewCellID/OLdCEllID"},
      {2, kRowBytes, 1, "Error:  : C68 NoFacesofCells/GNode"},
      {2, kRowBytes, 2, "Error:  : C68 NoFacesofCells/GNode"},
      {2, kLinkBytes, 1, "Error:  : C68 GLink"},
      {2, kCellBytes, 1, "Error:  : C68 Metis/iPART"},
      {2, kLinkBytes, 2, "Error:  : C68 Metis/iPART"},  // the copy without repeats
      {0, kCellBytes, 1, "Error:  : C68 Metis/iNEW & iOLD"},
      {0, kCellBytes, 2, "Error:  : C68 Metis/iNEW & iOLD"},
      {0, kRowBytes, 3, "Error:  : C68 Metis/iNEW & iOLD"},
  };
  for (const auto& c : cases) {
    Lattice l(12, 10, 1);
    co::CoDiag d;
    cbtest::testdiag(d);
    co::CoParall par;
    par.nosubdomus = c.parts;
    co::coSplitDomains(d, 1, par, l.grid, {});
    Ids New, Old;
    co::CoReorderWork w{d, 1, l.base, l.grid, par, New, Old, co::coMetisLibrary()};
    const kvtest::AllocFail fail(c.bytes, c.nth);
    const auto [out, code] = run([&] { co::coReorderCells(w); });
    EXPECT_TRUE(fail.failed()) << c.finding;
    EXPECT_EQ(code, 8) << c.finding;
    ASSERT_FALSE(out.empty()) << c.finding;
    EXPECT_EQ(out.back(), c.finding);
    for (std::size_t i = 0; i < l.grid.UNCells.size(); ++i)
      ASSERT_EQ(l.grid.UNCells[i].IX, static_cast<int>(i % 12 + 1)) << "moved: " << c.finding;
  }
}

// For the graph file alone no memory for the graph is a warning (return code 2) and no file.
TEST(CoWriteCellGraph, NoMemoryIsAWarningAndNoFile) {
  for (const auto& [bytes, finding] :
       {std::pair{kRowBytes, " : C68 NoFacesofCells/GNode"}, {kLinkBytes, " : C68 GLink"}}) {
    kvtest::TempDir dir;
    Lattice l(12, 10, 1);
    co::CoDiag d;
    cbtest::testdiag(d);
    const kvtest::AllocFail fail(bytes);
    const auto [out, code] = run([&] { co::coWriteCellGraph(d, dir.str() + "/t", l.grid); });
    EXPECT_TRUE(fail.failed());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(d.retcode, 2);
    EXPECT_EQ(out, Lines{finding});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.graph"));
  }
}

// The geometry stage of a compile with AlgoSFC 1 on 37 x 23 base cells in two sub-domains, in
// this process: no memory for the graph's neighbours (2 x 1642) stops it at the reordering,
// before the grid file.
TEST(CoReorderCells, NoMemoryStopsTheCompileWithoutAGridFile) {
  kvtest::TempDir dir;
  const std::string kfile = dir.write(
      "case.k", cbtest::kfile({.main = "PrefixResFiles = " + dir.root() + "t\nTypeMesh = 3\n",
                               .tail = "[XR Grid]\nZone(1) = 37, 37, 1, 1\n"
                                       "[YFI Grid]\nZone(1) = 23, 23, 1, 1\n"
                                       "[Unstructed Cartesian Grid]\nMaxLevel = 0\nAlgoSFC = 1\n",
                               .patches = "Box = Domain(10, Water)\n"
                                          "Probe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n",
                               .properties = "PROP(\"Water.Dens\") = 1000\n"}));
  co::CoContext c;
  c.parall.nosubdomus = 2;
  co::coSplitDomains(c.diag, 1, c.parall, {}, {});
  Lines found;
  const kvtest::AllocFail fail(4 * 2 * 1642);
  testing::internal::CaptureStdout();
  const int code = cbtest::compilegeometry(c, kfile, dir.root() + "case.err", found, true);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 8);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].starts_with("Error: ") && found[0].ends_with(" : C68 GLink")) << found[0];
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.kgr"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.cord"));
}

TEST(CoSplitDomains, EqualRangesAndFaceCounts) {
  Lattice l(5, 2, 1);  // 10 cells
  Diag dg;
  co::CoParall p;
  p.nosubdomus = 3;
  co::coSplitDomains(dg.d, 1, p, l.grid, {});
  co::coSplitDomains(dg.d, 2, p, l.grid, {});
  std::vector<std::array<std::int32_t, 3>> ranges;
  for (const cf::SubDomRec& s : p.SubDomInfo) ranges.push_back({s.NoCell, s.IDCF, s.IDCL});
  EXPECT_EQ(ranges, (std::vector<std::array<std::int32_t, 3>>{{4, 1, 4}, {3, 5, 7}, {3, 8, 10}}));
  EXPECT_EQ(co::coFindSubDomain(p, 5), 2);
  EXPECT_EQ(co::coFindSubDomain(p, 11), 0);
  // code 4: cells 1-4 | 5-7 | 8-10 of the X-fastest 5 x 2 lattice; hand-counted faces
  kvtest::TempDir dir;
  co::coSplitDomains(dg.d, 4, p, l.grid, dir.str() + "/t");
  std::vector<cf::SubDomRec> t;
  ASSERT_TRUE(cf::readUpar(dir.str() + "/t.upar", t));
  EXPECT_EQ(t,
            (std::vector<cf::SubDomRec>{
                {4, 1, 4, 3, 13, 5, 5, 2}, {3, 5, 7, 1, 11, 5, 5, 2}, {3, 8, 10, 2, 10, 4, 4, 2}}));
  EXPECT_EQ(t, p.SubDomInfo);
  // more sub-domains than cells in equal ranges: one cell each, then empty ranges
  p.nosubdomus = 12;
  co::coSplitDomains(dg.d, 1, p, l.grid, {});
  co::coSplitDomains(dg.d, 2, p, l.grid, {});
  EXPECT_EQ(p.SubDomInfo[9].IDCF, 10);
  EXPECT_EQ(p.SubDomInfo[11].NoCell, 0);
  EXPECT_EQ(p.SubDomInfo[11].IDCF, p.SubDomInfo[11].IDCL + 1);
  // one sub-domain: no table; none: no ranges
  for (int n : {1, 0}) {
    co::CoParall q;
    q.nosubdomus = n;
    co::coSplitDomains(dg.d, 1, q, l.grid, {});
    co::coSplitDomains(dg.d, 2, q, l.grid, {});
    co::coSplitDomains(dg.d, 3, q, l.grid, {});
    EXPECT_TRUE(q.SubDomInfo.empty()) << n;
  }
  co::coFreeSubDomains(p);
  EXPECT_TRUE(p.SubDomInfo.empty());
  // the end of the compile releases the table with the unstructured grid
  co::CoContext c;
  c.mainset.typemesh = 3;
  c.parall.nosubdomus = 2;
  co::coSplitDomains(c.diag, 1, c.parall, {}, {});
  ASSERT_EQ(c.parall.SubDomInfo.size(), 2u);
  co::coFreeGeometry(c.patches, c.mainset, c.us, c.parall, c.stgrid, c.objects);
  EXPECT_TRUE(c.parall.SubDomInfo.empty());
}

}  // namespace
