#include <array>

#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "ftools/atCutHex.h"

namespace co {

std::int64_t coKeyOfVertex(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                           int ox, int oy, int oz) {
  const std::int64_t px = 2 * std::int64_t{ix} + ox - 2;
  const std::int64_t py = 2 * std::int64_t{iy} + oy - 2;
  const std::int64_t pz = 2 * std::int64_t{iz} + oz - 2;
  return 1 + px + py * g.KeyStrideY + pz * g.KeyStrideZ;
}

void coHexCellNodes(CousGrid& grid, const CousBaseGrid& g, std::int32_t n) {
  UNCell& u = grid.cell(n);
  u.CellKind = CoCellKind::Hexa;
  u.Nodes = {};
  u.CutCode = {};
  std::array<std::int32_t, 8> x{}, y{}, z{};
  cousCellCorners(g, u.IX, u.IY, u.IZ, u.LEV, x, y, z);
  for (std::size_t k = 0; k < 8; ++k) {
    u.Nodes[k] = coKeyOfVertex(g, x[k], y[k], z[k], 0, 0, 0);
    ft::cutcodeset(u.CutCode, static_cast<int>(k + 1), static_cast<int>(k + 1));
  }
  grid.CellListSize += 9;
  grid.NoCellNodeEntries += 8;
}

void coOrientFSFaces(CousGrid& grid) {
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    UNFace& u = grid.face(f);
    if ((u.FaceFlags & kFaceFlowSolid) == 0 || (u.FaceFlags & kFaceFree) != 0) continue;
    int F = 0, S = 0, P = 0;
    if (u.Cell2 >= 1) cousDecodeMedium(grid.cell(u.Cell2).PRPS, F, S, P);
    if (F != 0) continue;
    coReverseList(u.FaceNodes.data(), cousListLength(u.FaceNodes.data(), kFaceNodes));
  }
}

}  // namespace co
