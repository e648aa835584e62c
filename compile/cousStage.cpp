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

// The cut grid's routines that the refinement and the cell and face builders call.
CousCutPass cutpass(CoContext& c) {
  CousState& s = c.us;
  return {.coNumberCutCell =
              [&c, &s](std::int32_t) {
                coNumberCutCell(c.diag, s.keys.DbgCutCell, s.oct, s.grid, s.refi);
              },
          .coCollectCutNodes =
              [&c, &s] {
                coCollectCutNodes(c.diag, s.base, s.oct, s.refi.cut.No_CUT_SUMPOINT, s.nodekeys);
              }};
}

CoCutFaceWork facework(CoContext& c) {
  CousState& s = c.us;
  return {c.diag, s.keys, s.base, c.patches, s.oct, s.grid, s.cutfaces};
}

// Runs a writer of the grid outputs with what it reads of the compile.
template <class F>
void vtkwork(CoContext& c, F f) {
  const std::string prefix = ft::trimr(c.mainset.prefix);
  CousVtkWork w{c.diag,   prefix, c.mainset.cylindrical(), c.us.keys, c.us.base, c.us.grid,
                c.parall, c.us.ph};
  f(w);
}

}  // namespace

const CousCalls& cousStageCalls() {
  static const CousCalls calls{
      .coCutBoundLayers =
          [](CoContext& c, int code) {
            CousState& s = c.us;
            CoCBLWork w{c.diag,
                        c.spe,
                        c.patches,
                        s.keys,
                        s.base,
                        s.grid,
                        c.mainset.iscyclebcz,
                        s.cbl,
                        ft::trimr(c.mainset.prefix)};
            coCutBoundLayers(w, code);
          },
      .cousReadLevelZones =
          [](CoContext& c) {
            cousReadLevelZones(c.diag, c.spe, c.us.keys, c.us.base, c.patches, c.us.zones);
          },
      .cousCastRays =
          [](CoContext& c) {
            return cousCastRays(c.diag, c.us.keys, c.us.base, c.patches, c.us.PRPSDomain,
                                ft::trimr(c.mainset.prefix), c.us.rays);
          },
      .cousFreePatchGeometry = [](CoContext& c) { cousFreePatchGeometry(c.patches); },
      .coMoveRayCrossings =
          [](CoContext& c) { coMoveRayCrossings(c.diag, c.us.rays, c.us.base, c.us.keys); },
      .cousRefineCells =
          [](CoContext& c) {
            CousState& s = c.us;
            const CoMainSet& m = c.mainset;
            return cousRefineCells(c.diag, s.keys, s.base,
                                   {m.iscyclebcx, m.iscyclebcy, m.iscyclebcz}, s.DbgCellTrace,
                                   s.zones, c.patches, s.rays, s.oct, s.grid, s.refi, cutpass(c));
          },
      .cousFreeRays =
          [](CoContext& c) {
            cousFreeRays(c.us.rays);
            return 0;
          },
      .cousCreateUNCells =
          [](CoContext& c) {
            CousState& s = c.us;
            CoCutFaceWork w = facework(c);
            return cousCreateUNCells(c.diag, s.keys, s.base, s.DbgCellTrace, s.oct, s.grid,
                                     coCutFaceCalls(w));
          },
      .cousCreateUNFaces =
          [](CoContext& c) {
            CousState& s = c.us;
            CoCutFaceWork w = facework(c);
            return cousCreateUNFaces(c.diag, s.keys, s.base, c.patches, s.DbgCellTrace, s.oct,
                                     s.grid, s.cutfaces, coCutFaceCalls(w));
          },
      .cousTestCellsFaces =
          [](CoContext& c) {
            CousState& s = c.us;
            cousTestCellsFaces(c.diag, s.keys, s.base, s.DbgCellTrace, s.oct, s.grid);
          },
      .cousFreeOctree = [](CoContext& c) { cousFreeOctree(c.us.oct); },
      .coCutNodes = [](CoContext& c) { coCutNodes(c.diag, c.us.base, c.us.grid, c.us.nodekeys); },
      .cousCreateUNNodes =
          [](CoContext& c) { cousCreateUNNodes(c.diag, c.us.base, c.us.nodekeys, c.us.grid); },
      .cousSetFaceNodes = [](CoContext& c) { cousSetFaceNodes(c.us.grid); },
      .coOrientFSFaces = [](CoContext& c) { coOrientFSFaces(c.us.grid); },
      .cousSetCellObjects =
          [](CoContext& c) {
            CousObjWork w{c.diag,    c.spe,     c.mainset, c.names, c.patches,
                          c.us.base, c.us.grid, c.objects, c.grid};
            cousSetCellObjects(w);
          },
      .cousCyclicStage = [](CoContext& c, int code) { cousCyclicStage(c, code); },
      .cousReadPIG =
          [](CoContext& c) {
            CousState& s = c.us;
            CousPIGWork w{c.diag, c.spe,     c.domain, s.keys, s.base, c.mainset.cylindrical(),
                          s.grid, c.objects, c.grid,   s.pig};
            cousReadPIG(w);
          },
      .coReorderCells =
          [](CoContext& c) {
            CousState& s = c.us;
            CoReorderWork w{c.diag,   s.keys.AlgoSFC, s.base,      s.grid,
                            c.parall, s.NewCellID,    s.OldCellID, coMetisLibrary()};
            return coReorderCells(w);
          },
      .cousPrintObjects = [](CoContext& c) { cousPrintObjects(c.diag, c.objects); },
      .cousWritePIG =
          [](CoContext& c) {
            CousPIGOutput w{c.diag, ft::trimr(c.mainset.prefix), c.domain, c.solver, c.us};
            cousWritePIG(w);
          },
      .coTestCutCells =
          [](CoContext& c) {
            coTestCutCells(c.diag, c.mainset.cylindrical(), c.us.base, c.us.grid);
          },
      .cousApplyXPatches =
          [](CoContext& c) { cousApplyXPatches(c.diag, c.patches.xtable, c.us.grid); },
      .cousWriteGrid =
          [](CoContext& c) {
            const CousState& s = c.us;
            cousWriteGrid(c.diag, c.mainset, c.names, c.domain, s.keys, s.base, s.grid, c.objects);
          },
      .coSplitDomains =
          [](CoContext& c, int code) {
            coSplitDomains(c.diag, code, c.parall, c.us.grid, ft::trimr(c.mainset.prefix));
          },
      .unParAddNodes = [](CoContext& c) { unParAddNodes(c.diag, c.us.grid, c.us.keys, c.us.ph); },
      .cousWriteCutCellsVTK =
          [](CoContext& c) {
            vtkwork(c, [&](CousVtkWork& w) { cousWriteCutCellsVTK(w, c.mainset.issavevtkbin); });
          },
      .cousWriteCutFacesVTK =
          [](CoContext& c, int mode) {
            vtkwork(c,
                    [&](CousVtkWork& w) { cousWriteCutFacesVTK(w, c.mainset.issavevtkbin, mode); });
          },
      .cousWriteCellsVTK =
          [](CoContext& c) {
            vtkwork(c, [&](CousVtkWork& w) { cousWriteCellsVTK(w, c.mainset.issavevtkbin); });
          },
      .cousWriteFacesVTK =
          [](CoContext& c, int mode) {
            vtkwork(c, [&](CousVtkWork& w) { cousWriteFacesVTK(w, c.mainset.issavevtkbin, mode); });
          },
      .cousWriteVTKGeometry =
          [](CoContext& c) { vtkwork(c, [](CousVtkWork& w) { cousWriteVTKGeometry(w); }); },
      .coWriteCellOrder =
          [](CoContext& c) {
            coWriteCellOrder(c.diag, ft::trimr(c.mainset.prefix), c.us.NewCellID, c.us.OldCellID);
          },
      .coTestOneCell =
          [](CoContext& c) {
            coTestOneCell(c.diag, ft::trimr(c.mainset.prefix), c.us.grid, c.us.keys.iDbgCellID);
          },
      .coTestOneFace =
          [](CoContext& c) {
            coTestOneFace(c.diag, ft::trimr(c.mainset.prefix), c.us.grid, c.us.keys.iDbgCellID);
          },
      .coWriteCellGraph =
          [](CoContext& c) { coWriteCellGraph(c.diag, ft::trimr(c.mainset.prefix), c.us.grid); },
      .coSumArea =
          [](CoContext& c) {
            coSumArea(c.diag, c.spe, ft::trimr(c.mainset.prefix), c.us.base, c.us.grid);
          },
      .usWriteInPatchXYZ =
          [](CoContext& c, std::string_view patch) {
            usWriteInPatchXYZ(c.diag, ft::trimr(c.mainset.prefix), c.objects, c.us.grid,
                              c.parall.nosubdomus, patch);
          },
  };
  return calls;
}

std::int16_t cousDomainMedium(CoDomainKind kind) {
  if (kind == CoDomainKind::Block) return 0;  // no flow, structure or porous material
  if (kind == CoDomainKind::Flow) return 1;   // flow material 1
  return 32;                                  // structure material 1
}

std::int32_t cousNewCellID(const CousState& s, std::int32_t c) {
  if (c < 1 || static_cast<std::size_t>(c) > s.NewCellID.size()) return c;
  return static_cast<std::int32_t>(s.NewCellID[static_cast<std::size_t>(c - 1)]);
}

void cousFreePatchGeometry(CoPatches& p) {
  for (CoPatch& r : p.table) {
    if (r.Shape == CoPatchShape::Body2D) std::vector<CoSegment>().swap(r.Segments);
    if (r.Shape == CoPatchShape::Body3D) std::vector<CoTriangle>().swap(r.Triangles);
  }
}

void cousReleaseGrid(CousState& s) {
  CousBaseGrid& g = s.base;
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
  cousBuildUnstructuredGrid(c, cousStageCalls());
}

void cousBuildUnstructuredGrid(CoContext& c, const CousCalls& k) {
  CousState& s = c.us;
  const CousGridKeys& keys = s.keys;
  const CoMainSet& m = c.mainset;
  const bool cut = keys.IsCUTCELL;

  k.coCutBoundLayers(c, 1);                           // 1
  s.PRPSDomain = cousDomainMedium(c.patches.domain);  // 2
  k.cousReadLevelZones(c);                            // 3
  s.DbgCellTrace = true;                              // 4
  if (k.cousCastRays(c) != 0) return;                 // 5
  k.cousFreePatchGeometry(c);                         // 6
  if (cut) k.coMoveRayCrossings(c);                   // 7
  if (k.cousRefineCells(c) != 0) return;              // 8
  if (k.cousFreeRays(c) != 0) return;                 // 9
  if (k.cousCreateUNCells(c) != 0) return;            // 10
  if (k.cousCreateUNFaces(c) != 0) return;            // 11
  k.cousTestCellsFaces(c);                            // 12
  s.DbgCellTrace = false;                             // 13
  k.cousFreeOctree(c);                                // 14
  if (cut) {                                          // 15
    k.coCutNodes(c);
  } else {
    k.cousCreateUNNodes(c);
    k.cousSetFaceNodes(c);
  }
  k.coOrientFSFaces(c);                                          // 16
  k.coCutBoundLayers(c, 2);                                      // 17
  coReportStage(c.diag, coMsg(c.diag, 97), CoStageLine::Start);  // 18
  k.cousSetCellObjects(c);
  coReportStage(c.diag, coMsg(c.diag, 97), CoStageLine::End);
  k.cousCyclicStage(c, 3);               // 19
  k.cousReadPIG(c);                      // 20
  if (k.coReorderCells(c) != 0) return;  // 21
  k.coCutBoundLayers(c, 3);              // 22: the .kcbl file and the layer marks
  k.coCutBoundLayers(c, 4);              //     the boundary layers released
  for (CoObject& o : c.objects.list)     // 23: point objects keep their cells
    if (o.Kind == cf::kObjPoint) o.ObjID = cousNewCellID(s, o.ObjID);
  k.cousPrintObjects(c);  // 24
  k.cousWritePIG(c);      // 25
  if (cut) {              // 26
    k.coTestCutCells(c);
  } else {
    // The whole-cell grid has no marks of the cut-grid tests; the marks of the boundary-layer
    // cells stay, for the readers of the .kcbl file check them against the grid.
    for (std::uint16_t& w : s.grid.FlagCells) w = static_cast<std::uint16_t>(w & ~kFlagCutTests);
  }
  if (!c.patches.xtable.empty()) k.cousApplyXPatches(c);          // 27
  coReportStage(c.diag, coMsg(c.diag, 171), CoStageLine::Start);  // 28
  k.cousWriteGrid(c);
  coReportStage(c.diag, coMsg(c.diag, 171), CoStageLine::End);
  if (c.parall.nosubdomus > 1)  // 29
    k.coSplitDomains(c, 4);
  else  // no sub-domain file of an earlier parallel compile may stay (a folder stays)
    coDropOutput(c.diag, ft::trimr(m.prefix) + ".upar");
  if (m.issavevtkgrid || m.issavevtkres) k.unParAddNodes(c);  // 30
  if (m.issavevtkgrid) {                                      // 31
    coGetLogSpeDat(c.spe, "IsOutFaceALL", s.IsOutFaceALL, c.diag.tools.os);
    if (cut) {
      k.cousWriteCutCellsVTK(c);
      k.cousWriteCutFacesVTK(c, 1);
      if (s.IsOutFaceALL) k.cousWriteCutFacesVTK(c, 0);
    } else {
      k.cousWriteCellsVTK(c);
      k.cousWriteFacesVTK(c, 1);
      if (s.IsOutFaceALL) k.cousWriteFacesVTK(c, 0);
    }
  }
  if (m.issavevtkres)  // 32
    k.cousWriteVTKGeometry(c);
  else  // the solver must not read the cells of an earlier grid
    coDropOutput(c.diag, ft::trimr(m.prefix) + ".kvtk");
  k.coWriteCellOrder(c);                                                   // 33
  if (cut && keys.iDbgCellID >= 1 && keys.iDbgCellID <= s.grid.NoCells) {  // 34
    k.coTestOneCell(c);
    k.coTestOneFace(c);
  }
  if (keys.DbgGraphFile) k.coWriteCellGraph(c);      // 35
  k.coSumArea(c);                                    // 36
  const cf::SpeItems<std::string>& items = c.spe.c;  // 37
  for (std::size_t i = 0; i < items.names.size(); ++i)
    if (ft::comparestr(items.names[i], "FILE.PATCHXYZ", c.diag.tools.os))
      k.usWriteInPatchXYZ(c, coCut(items.values[i], kPatchXYZNameLen));
}

}  // namespace co
