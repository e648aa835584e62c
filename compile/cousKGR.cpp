/*
 * Writes the finished unstructured grid to the output slot as one sequential stream, in binary or
 * text as the main settings say. The common header goes first, then the sizes, the fine axes, the
 * nodes, the cells, the faces and the object records, and the slot is closed at the end. Nodes,
 * cells and faces carry no number of their own, so their position in the stream identifies them
 * and the loops must run upward from 1.
 */
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "compile/cousOBJ.h"
#include "ftools/atFile.h"
#include "os/atOS.h"

namespace co {

namespace {

// A failed write of the grid file ends the compile (message 29).
void written(CoDiag& d, bool ok) {
  if (!ok) coReportError(d, coMsg(d, 29));
}

void progress(CoDiag& d, std::string_view what) {
  os::writeconsole(coMsg(d, 171) + "    " + std::string(what));
}

}  // namespace

void cousWriteGrid(CoDiag& d, const CoMainSet& m, const CoNames& n, const CoDomainBox& dom,
                   const CousGridKeys& keys, const CousBaseGrid& b, const CousGrid& grid,
                   const CoObjects& o) {
  const bool isbin = m.isbinformat;
  coWriteGridFile(d, m, n, {dom.Xbeg, dom.SizeX, dom.Ybeg, dom.SizeY, dom.Zbeg, dom.SizeZ});
  // Nothing here opens the slot, so the unit is taken only after the header has been written to
  // it.
  os::Unit& u = coUnit(d, kSlotOutput);

  // sizes and the fine axes
  const cf::KgrUsSizes sizes{
      b.NFX,          b.NFY,        keys.IsNoRefZ ? -b.NFZ : b.NFZ, keys.MaxLevel,
      grid.NoCells,   grid.NoFaces, grid.NoIFaces + grid.NoFSFaces, grid.NoBFaces,
      grid.NoFSFaces, grid.NoNodes};
  written(d, cf::writeKgrUsSizes(u, sizes, isbin));
  // These counts stay positive even with IsNoRefZ, because they size the buffers and bound the
  // loops.
  const std::int32_t fine[3] = {b.NFX, b.NFY, b.NFZ};
  const CousLevelArray* faces[3][2] = {{&b.axf, &b.axl}, {&b.ayf, &b.ayl}, {&b.azf, &b.azl}};
  std::vector<float> lo, hi;
  for (int a = 0; a < 3; ++a) {
    const CousLevelArray& f = *faces[a][0];
    const CousLevelArray& l = *faces[a][1];
    lo.assign(static_cast<std::size_t>(fine[a]), 0.0f);
    hi.assign(static_cast<std::size_t>(fine[a]), 0.0f);
    for (std::int32_t k = 1; k <= fine[a]; ++k) {
      lo[static_cast<std::size_t>(k - 1)] = f(k, f.top());
      hi[static_cast<std::size_t>(k - 1)] = l(k, l.top());
    }
    written(d, cf::writeKgrUsAxis(u, lo, hi, fine[a], isbin));
  }

  for (std::int32_t k = 1; k <= grid.NoNodes; ++k) {
    const ft::Vec3& p = grid.node(k);
    written(d, cf::writeKgrUsNode(u, p[0], p[1], p[2], isbin));
  }
  progress(d, " Nodes ... :-)");

  std::array<std::int32_t, 2 + kCellNodes> ints{};
  for (std::int32_t c = 1; c <= grid.NoCells; ++c) {
    const UNCell& r = grid.cell(c);
    int F = 0, S = 0, P = 0;
    cousDecodeMedium(r.PRPS, F, S, P);
    const std::array<std::int16_t, 5> words{
        r.IX, r.IY, r.IZ, r.ObjVOL,
        static_cast<std::int16_t>(grid.FlagCells[static_cast<std::size_t>(c - 1)])};
    const int kind = static_cast<int>(r.CellKind);
    const std::array<std::int8_t, 5> bytes{
        static_cast<std::int8_t>(r.LEV), static_cast<std::int8_t>(F), static_cast<std::int8_t>(S),
        static_cast<std::int8_t>(P), static_cast<std::int8_t>(kind)};
    // The cell kind decides the record length: two cut codes, then nints - 2 nodes. The count must
    // not exceed 2 + kCellNodes, and entries left over from a longer earlier cell are cut off by
    // first().
    const int nints = cf::kgrUsCellInts(kind);
    ints[0] = r.CutCode[0];
    ints[1] = r.CutCode[1];
    for (int k = 2; k < nints; ++k)
      ints[static_cast<std::size_t>(k)] = cousNodeOf(r.Nodes[static_cast<std::size_t>(k - 2)]);
    written(d, cf::writeKgrUsCell(u, words, bytes,
                                  std::span<const std::int32_t>(ints).first(
                                      static_cast<std::size_t>(std::max(nints, 0))),
                                  isbin));
  }
  progress(d, " Cells ... :-)");

  for (std::int32_t k = 1; k <= grid.NoFaces; ++k) {
    const UNFace& f = grid.face(k);
    cf::KgrUsFace r;
    // The flag word keeps its low 16 bits, so a set top bit shows as a negative number.
    r.words = {static_cast<std::int16_t>(f.FaceFlags), f.ObjFace};
    r.ints[0] = f.Cell1;
    r.ints[1] = f.Cell2;
    for (std::size_t k = 0; k < kFaceNodes; ++k) r.ints[2 + k] = cousNodeOf(f.FaceNodes[k]);
    written(d, cf::writeKgrUsFace(u, r, isbin));
  }
  progress(d, " Faces ... :-)");

  // The count precedes the records, as no end mark follows them.
  written(d, ft::atwriteint(u, static_cast<std::int32_t>(o.list.size()), isbin));
  for (const CoObject& ob : o.list) cousWriteObjectRecord(d, isbin, ob);
  progress(d, " Patches ... :-)");
  coCloseUnit(d, kSlotOutput);
}

}  // namespace co
