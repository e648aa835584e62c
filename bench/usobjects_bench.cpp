// The grid objects of the unstructured grid on a box of n^3 whole cells (default n = 100, 10^6
// cells, about 3 x 10^6 faces): once with one Struct patch that owns every cell and face, once
// with the cells and faces split in slabs along X among 100 Struct patches. Each patch makes its
// volume, FS, SF and BS objects; the goal is that 100 patches take at most twice the time of
// one (each time the fastest of three runs).
//
//   usobjects_bench [n [patches]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/usbody.h"
#include "compile/coCutGrid.h"
#include "compile/cousCELL.h"
#include "compile/cousOBJ.h"
#include "compile/cousREFI.h"

namespace {

constexpr int kRuns = 3;

// The whole-cell grid of the box without objects, with its nodes.
void buildgrid(co::CoDiag& d, std::int32_t n, co::CousBaseGrid& g, co::CousGrid& grid) {
  bench::wholecellgrid(d, n, g, grid);
  co::CousNodeKeys k;
  co::cousCreateUNNodes(d, g, k, grid);
  co::cousSetFaceNodes(grid);
}

// Gives the cells to `patches` Struct patches in slabs of cell numbers (the cells are numbered
// along X last), their faces the mark of a cell beside them and the inner ones the flow/solid
// bit, so that every patch has cells, interface and boundary faces.
co::CoPatches markgrid(co::CousGrid& grid, int patches) {
  co::CoPatches p;
  for (int k = 1; k <= patches; ++k) {
    co::CoPatch r;
    r.Name = "P";
    r.Name += std::to_string(k);
    r.Type = co::CoPatchType::Struct;
    r.Shape = co::CoPatchShape::Cube;
    r.IsCreateSF = true;
    p.table.push_back(r);
  }
  p.domain = co::CoDomainKind::Flow;
  for (std::int32_t c = 1; c <= grid.NoCells; ++c)
    grid.cell(c).ObjVOL =
        static_cast<std::int16_t>(1 + static_cast<std::int64_t>(c - 1) * patches / grid.NoCells);
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    co::UNFace& u = grid.face(f);
    u.ObjFace = grid.cell(u.Cell1 > 0 ? u.Cell1 : u.Cell2).ObjVOL;
    if ((u.FaceFlags & co::kFaceBoundary) == 0) u.FaceFlags |= co::kFaceFlowSolid;
  }
  return p;
}

double timed(co::CoDiag& d, co::CousBaseGrid& g, co::CousGrid& grid, const co::CoPatches& p,
             std::size_t& objects) {
  const cf::SpeDatTables spe;
  const co::CoMainSet m;
  co::CoNames names;
  names.fmat = {"Water"};
  names.smat = {"Steel"};
  double best = 0;
  for (int k = 0; k < kRuns; ++k) {
    co::CoObjects o;
    co::CoGridCounts counts;
    co::CousObjWork w{d, spe, m, names, p, g, grid, o, counts};
    const auto start = std::chrono::steady_clock::now();
    co::cousSetCellObjects(w);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (k == 0 || s < best) best = s;
    objects = o.list.size();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t n = argc > 1 ? std::atoi(argv[1]) : 100;
  const int many = argc > 2 ? std::atoi(argv[2]) : 100;
  co::CoDiag d;
  co::CousBaseGrid g;
  co::CousGrid grid;
  buildgrid(d, n, g, grid);
  std::printf("base %d^3: %d cells, %d faces\n", n, grid.NoCells, grid.NoFaces);
  double seconds[2] = {};
  const int counts[2] = {1, many};
  for (int i = 0; i < 2; ++i) {
    const co::CoPatches p = markgrid(grid, counts[i]);
    std::size_t objects = 0;
    seconds[i] = timed(d, g, grid, p, objects);
    std::printf("%d patches: %zu objects, %.3f s\n", counts[i], objects, seconds[i]);
  }
  std::printf("time of %d patches / time of 1: %.2f (goal: at most 2)\n", many,
              seconds[1] / seconds[0]);
  return 0;
}
