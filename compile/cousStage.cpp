/*
 * Builds the unstructured grid as one fixed sequence of steps over the shared state c.us, and
 * releases that state again. Rays are cast through the patches and refine the octree; its leaves
 * become flat cells, faces and nodes, which are then given objects, reordered, checked and written
 * out. Large work data is freed as soon as the last step that reads it is done, so moving a step
 * past one of those releases leaves it without input. A non-zero return from the ray casting, the
 * refinement, the cell or face building or the reordering ends the sequence at once.
 */
#include "compile/cousStage.h"

#include <string>

#include "compile/coContext.h"
#include "compile/coCutGrid.h"
#include "compile/coParall.h"
#include "compile/coReorder.h"
#include "compile/coSpeDat.h"
#include "compile/coSumArea.h"
#include "compile/coTestCutCells.h"
#include "compile/coTestOneCell.h"
#include "compile/cousOBJ.h"
#include "compile/cousVTK.h"
#include "compile/cousXPatch.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kPatchXYZNameLen = 32;  // patch name of a FILE.PATCHXYZ item

// The cut grid's routines that the refinement calls.
CousCutPass cutpass(CoContext& c) {
  // s is a reference to c.us, not a local object, so the returned calls stay valid after this
  // function ends, for as long as the context c lives.
  CousState& s = c.us;
  return {.coNumberCutCell =
              [&c, &s](std::int32_t leaf) {
                coNumberCutCell(c.diag, s.keys.DbgCutCell, s.oct, s.grid, s.refi, leaf);
              },
          .coCollectCutNodes =
              [&c, &s] {
                coCollectCutNodes(c.diag, s.base, s.oct, s.refi.cut.No_CUT_SUMPOINT, s.nodekeys);
              }};
}

}  // namespace

// The result becomes PRPSDomain, which the refinement falls back on where no ray axis knows a
// medium. Every kind other than Block and Flow ends at 32.
std::int16_t cousDomainMedium(CoDomainKind kind) {
  if (kind == CoDomainKind::Block) return 0;  // no flow, structure or porous material
  if (kind == CoDomainKind::Flow) return 1;   // flow material 1
  return 32;                                  // structure material 1
}

// Maps a 1-based cell number through the table of the reordering. A number outside the table comes
// back unchanged, and so does every number while the table is empty. With NewCellID = {3, 1, 2},
// cell 1 gives 3, while 0 and 4 stay 0 and 4.
std::int32_t cousNewCellID(const CousState& s, std::int32_t c) {
  if (c < 1 || static_cast<std::size_t>(c) > s.NewCellID.size()) return c;
  return static_cast<std::int32_t>(s.NewCellID[static_cast<std::size_t>(c - 1)]);
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity. The
// patches themselves and their other fields stay, since later steps still read the table.
void cousFreePatchGeometry(CoPatches& p) {
  for (CoPatch& r : p.table) {
    if (r.Shape == CoPatchShape::Body2D) std::vector<CoSegment>().swap(r.Segments);
    if (r.Shape == CoPatchShape::Body3D) std::vector<CoTriangle>().swap(r.Triangles);
  }
}

// Brings the grid state back to empty after a full run as well as after one that ended early.
void cousReleaseGrid(CousState& s) {
  CousBaseGrid& g = s.base;
  // The twelve level arrays are released as a group, with axp standing for them all.
  if (g.axp.allocated())
    for (CousLevelArray* a : {&g.axp, &g.ayp, &g.azp, &g.adx, &g.ady, &g.adz, &g.axf, &g.ayf,
                              &g.azf, &g.axl, &g.ayl, &g.azl})
      a->release();
  cousFreeOctree(s.oct);  // left by a stage that ended before its release
  cousFreeNodeKeys(s.nodekeys);
  std::vector<CutNode>().swap(s.nodekeys.CutNodes);
  s.grid = CousGrid{};  // cells with their flags, faces, nodes
  s.cutfaces = CousCutFaceCounts{};
  s.zones = CousLevelZones{};
  std::vector<std::int64_t>().swap(s.NewCellID);
  std::vector<std::int64_t>().swap(s.OldCellID);
  s.incl = CousInclined{};
  std::vector<std::int32_t>().swap(s.pig.cellposid_in);
  std::vector<std::int32_t>().swap(s.pig.cellnegid_in);
}

void cousBuildUnstructuredGrid(CoContext& c) {
  CoDiag& d = c.diag;
  CousState& s = c.us;
  const CousGridKeys& keys = s.keys;
  const CoMainSet& m = c.mainset;
  const std::string prefix = ft::trimr(m.prefix);
  const bool cut = keys.IsCUTCELL;
  CoCBLWork layers{d, c.spe, c.patches, keys, s.base, s.grid, m.iscyclebcz, s.cbl, prefix};

  coCutBoundLayers(layers, 1);                                     // 1
  s.PRPSDomain = cousDomainMedium(c.patches.domain);               // 2
  cousReadLevelZones(d, c.spe, keys, s.base, c.patches, s.zones);  // 3
  s.DbgCellTrace = true;                                           // 4
  // 5
  if (cousCastRays(d, keys, s.base, c.patches, s.PRPSDomain, prefix, s.rays) != 0) return;
  // The crossings are in s.rays now, and the steps below work from those and from the remaining
  // patch fields, not from segments or triangles.
  cousFreePatchGeometry(c.patches);                      // 6
  if (cut) coMoveRayCrossings(d, s.rays, s.base, keys);  // 7
  // 8
  if (cousRefineCells(d, keys, s.base, {m.iscyclebcx, m.iscyclebcy, m.iscyclebcz}, s.DbgCellTrace,
                      s.zones, c.patches, s.rays, s.oct, s.grid, s.refi, cutpass(c)) != 0)
    return;
  // The leaves hold their media by now, and no later step takes the rays.
  cousFreeRays(s.rays);  // 9
  // 10, 11
  CoCutFaceWork faces{d, keys, s.base, c.patches, s.oct, s.grid, s.cutfaces};
  // The cells come first, as the faces are built on the same grid. Both read the octree and so
  // must run before step 14.
  if (cousCreateUNCells(d, keys, s.base, s.oct, s.grid, coCutFaceCalls(faces)) != 0) return;
  if (cousCreateUNFaces(d, keys, s.base, c.patches, s.oct, s.grid, s.cutfaces,
                        coCutFaceCalls(faces)) != 0)
    return;
  cousTestCellsFaces(d, keys, s.base, s.oct, s.grid);  // 12
  s.DbgCellTrace = false;                              // 13
  cousFreeOctree(s.oct);                               // 14
  // The nodes need no octree: they come from the base grid, the flat grid and the node keys.
  if (cut) {                                           // 15
    coCutNodes(d, s.base, s.grid, s.nodekeys);
  } else {
    cousCreateUNNodes(d, s.base, s.nodekeys, s.grid);
    cousSetFaceNodes(s.grid);
  }
  coOrientFSFaces(s.grid);  // 16
  // LastStep is tested only here and after step 17, so a value of 3 still runs steps 1 to 16. A
  // value of 17 adds the second boundary layer pass, and 18 or more runs to the end.
  if (s.LastStep <= 16) return;
  coCutBoundLayers(layers, 2);  // 17
  if (s.LastStep <= 17) return;
  coReportStage(d, coMsg(d, 97), CoStageLine::Start);  // 18
  CousObjWork objects{d, c.spe, m, c.names, c.patches, s.base, s.grid, c.objects, c.grid};
  cousSetCellObjects(objects);
  coReportStage(d, coMsg(d, 97), CoStageLine::End);
  CousCyclicStageWork cyclic{d, s, m, c.domain, c.grid, c.patches, c.objects};
  cousCyclicStage(cyclic, 3);  // 19
  CousPIGWork pig{d,      c.spe,     c.domain, keys, s.base, m.cylindrical(),
                  s.grid, c.objects, c.grid,   s.pig};
  cousReadPIG(pig);  // 20
  // Fills NewCellID and OldCellID. Steps before this one work with the old cell numbers, later
  // ones with the new.
  CoReorderWork reorder{d,        keys.AlgoSFC, s.base,      s.grid,
                        c.parall, s.NewCellID,  s.OldCellID, coMetisLibrary()};
  if (coReorderCells(reorder) != 0) return;  // 21
  coCutBoundLayers(layers, 3);               // 22: the .kcbl file and the layer marks
  coCutBoundLayers(layers, 4);               //     the boundary layers released
  // A point object holds a cell number in ObjID, which would name a different cell after the
  // reordering. The mapping must run exactly once: with 5 becoming 9, a second pass would look up
  // 9.
  for (CoObject& o : c.objects.list)         // 23: point objects keep their cells
    if (o.Kind == cf::kObjPoint) o.ObjID = cousNewCellID(s, o.ObjID);
  cousPrintObjects(d, c.objects);  // 24
  CousPIGOutput pigout{d, prefix, c.domain, c.solver, s};
  cousWritePIG(pigout);  // 25
  if (cut) {             // 26
    coTestCutCells(d, m.cylindrical(), s.base, s.grid);
  } else {
    // The whole-cell grid has no marks of the cut-grid tests; the marks of the boundary-layer
    // cells stay, for the readers of the .kcbl file check them against the grid.
    for (std::uint16_t& w : s.grid.FlagCells) w = static_cast<std::uint16_t>(w & ~kFlagCutTests);
  }
  if (!c.patches.xtable.empty()) cousApplyXPatches(d, c.patches.xtable, s.grid);  // 27
  coReportStage(d, coMsg(d, 171), CoStageLine::Start);                            // 28
  cousWriteGrid(d, m, c.names, c.domain, keys, s.base, s.grid, c.objects);
  coReportStage(d, coMsg(d, 171), CoStageLine::End);
  if (c.parall.nosubdomus > 1)  // 29
    coSplitDomains(d, 4, c.parall, s.grid, prefix);
  else  // no sub-domain file of an earlier parallel compile may stay (a folder stays)
    coDropOutput(d, prefix + ".upar");
  CousVtkWork vtk{d, prefix, m.cylindrical(), keys, s.base, s.grid, c.parall, s.ph};
  // Runs once for either kind of output and before the writers, which get s.ph through vtk.
  if (m.issavevtkgrid || m.issavevtkres) unParAddNodes(d, s.grid, keys, s.ph);  // 30
  if (m.issavevtkgrid) {                                                        // 31
    coGetLogSpeDat(c.spe, "IsOutFaceALL", s.IsOutFaceALL, d.tools.os);
    if (cut) {
      cousWriteCutCellsVTK(vtk, m.issavevtkbin);
      cousWriteCutFacesVTK(vtk, m.issavevtkbin, 1);
      if (s.IsOutFaceALL) cousWriteCutFacesVTK(vtk, m.issavevtkbin, 0);
    } else {
      cousWriteCellsVTK(vtk, m.issavevtkbin);
      cousWriteFacesVTK(vtk, m.issavevtkbin, 1);
      if (s.IsOutFaceALL) cousWriteFacesVTK(vtk, m.issavevtkbin, 0);
    }
  }
  if (m.issavevtkres)  // 32
    cousWriteVTKGeometry(vtk);
  else  // the solver must not read the cells of an earlier grid
    coDropOutput(d, prefix + ".kvtk");
  coWriteCellOrder(d, prefix, s.NewCellID, s.OldCellID);                   // 33
  // The number refers to the reordered grid; zero, a negative number or one beyond NoCells skips
  // both tests.
  if (cut && keys.iDbgCellID >= 1 && keys.iDbgCellID <= s.grid.NoCells) {  // 34
    coTestOneCell(d, prefix, s.grid, keys.iDbgCellID);
    coTestOneFace(d, prefix, s.grid, keys.iDbgCellID);
  }
  if (keys.DbgGraphFile) coWriteCellGraph(d, prefix, s.grid);  // 35
  coSumArea(d, c.spe, prefix, s.base, s.grid);                 // 36
  // Names and values are parallel lists, so index i pairs them. Each matching item makes its own
  // call, in list order, with its value cut to the patch name length.
  const cf::SpeItems<std::string>& items = c.spe.c;            // 37
  for (std::size_t i = 0; i < items.names.size(); ++i)
    if (ft::comparestr(items.names[i], "FILE.PATCHXYZ", d.tools.os))
      usWriteInPatchXYZ(d, prefix, c.objects, s.grid, c.parall.nosubdomus,
                        coCut(items.values[i], kPatchXYZNameLen));
}

}  // namespace co
