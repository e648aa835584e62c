/*
 * Sizes, makes and releases the arrays of the unstructured grid and adds up its cell volumes. The
 * counts and local ranges of the grid must be set before the arrays are made, because they give
 * the array bounds. Each finished group leaves its name in the registry of the service, and the
 * release reads that registry to tell an array that has gone missing from one that was not made
 * for this kind of run. The volume totals come later, once the cells and their materials are
 * filled in. The context forms add the process role and turn a returned name into an error.
 */
#include "core/grid/uskArrays.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "ftools/atStop.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using i32 = std::int32_t;

}  // namespace

// The first group that fails decides the result. Groups made before it stay allocated and
// registered, so the caller still has them to release.
std::string_view uskAllocGrid(UskGridService& s, bool parallel, bool root) {
  UskGrid& g = s.grid;
  std::string_view failed;
  // Makes the arrays of one group; after a failure no later group is made.
  const auto group = [&](std::string_view name, auto&& make) {
    if (!failed.empty()) return;
    try {
      make();
    } catch (const std::exception&) {  // no memory, or more elements than a vector holds
      failed = name;
      return;
    }
    // Entered only after make() has returned: a group that threw half way stays out of the
    // registry, and uskFreeGrid does not take its absent arrays for lost ones.
    s.reg.add(name);
  };
  // Local cell arrays are indexed by the cell number itself, halo cells included. With IpCVF 30
  // and IpCVL 59 they hold 30 elements, the first of them number 30.
  const i32 cellF = g.IpCVF, cellL = g.IpCVL;
  group("usXF..", [&] {
    for (auto [n, a] : {std::pair{g.NFX, &g.usxf},
                        {g.NFX, &g.usxl},
                        {g.NFX, &g.usx},
                        {g.NFY, &g.usyf},
                        {g.NFY, &g.usyl},
                        {g.NFY, &g.usy},
                        {g.NFZ, &g.uszf},
                        {g.NFZ, &g.uszl},
                        {g.NFZ, &g.usz}})
      *a = UskArray<float>(cf::Range{1, n});
  });
  group("CELLS", [&] { g.cells = UskArray<UskCell>(cf::Range{cellF, cellL}); });
  group("FaceXYZ", [&] { g.facexyz = UskArray<UskFaceXYZ>(cf::Range{1, g.IFXYZ_P}); });
  // The extra record keeps the array non-empty on a process without boundary faces: IFBS_L 0 gives
  // the range 1 to 1.
  group("FaceBS", [&] { g.facebs = UskArray<UskFaceBS>(cf::Range{1, g.IFBS_L + 1}); });
  group("usMatF", [&] { g.usmatf = UskArray<std::int8_t>(cf::Range{cellF, cellL}); });
  group("usMatS", [&] { g.usmats = UskArray<std::int8_t>(cf::Range{cellF, cellL}); });
  group("usModelFS", [&] { g.usmodelfs = UskArray<std::int8_t>(cf::Range{cellF, cellL}, 0); });
  // The zeros matter where the grid file has no flag words, as in version 210: the cells then keep
  // 0.
  group("clFlags", [&] { g.clflags = UskArray<std::uint16_t>(cf::Range{cellF, cellL}, 0); });
  if (parallel && g.usIsVOF)
    group("CELL_NODES", [&] {
      g.cell_nodes_sd = UskArray<UskCellNodes>(cf::Range{cellF, cellL});
      g.face_bs_nodes_sd = UskArray<UskFaceNodes>(cf::Range{1, g.IFBS_L + 1});
      g.face_xyz_nodes_sd = UskArray<UskFaceNodes>(cf::Range{1, g.IFXYZ_P + 1});
    });
  group("usR4Buf", [&] {
    if (root) {
      // Process 0 needs room for one value per cell or per face of the whole grid, whichever count
      // is larger. The other processes hold only their own cells here, so 30 to 50 gives 21
      // values.
      g.usr4buf = UskArray<float>(cf::Range{1, std::max(g.NoCells, g.NoFaceXYZ)});
      g.usgradbuf = UskArray<UskVec3>(cf::Range{cellF, std::max(cellL, g.NoCells)});
    } else {
      g.usr4buf = UskArray<float>(cf::Range{g.IsCVF, g.IsCVL});
      g.usgradbuf = UskArray<UskVec3>(cf::Range{cellF, cellL});
    }
  });
  if (root) {
    group("NODES", [&] { g.nodes = UskArray<UskVec3>(cf::Range{1, g.NoNodes}); });
    if (parallel)
      group("CELL_CENTRE/Volume", [&] {
        // In a parallel run g.cells covers just the local cells, so process 0 keeps centres and
        // volumes of the whole grid apart.
        g.cell_centre = UskArray<UskVec3>(cf::Range{1, g.NoCells});
        g.cell_volume = UskArray<float>(cf::Range{1, g.NoCells});
      });
    group("CELL_NODES", [&] {
      g.cell_nodes = UskArray<UskCellNodes>(cf::Range{1, g.NoCells});
      g.phi_nodes = UskArray<float>(cf::Range{1, g.NoNodes});
      g.cell_bites = UskArray<std::int8_t>(cf::Range{1, g.NoCells});
      g.face_bs_nodes = UskArray<UskFaceNodes>(cf::Range{1, g.NoFaceBS});
      g.face_xyz_nodes = UskArray<UskFaceNodes>(cf::Range{1, g.NoFaceXYZ});
      // Sized by the larger count, so that a cell number and a node number are both valid indices.
      g.den_nodes = UskArray<std::int8_t>(cf::Range{1, std::max(g.NoCells, g.NoNodes)});
    });
    group("rDen_Nodes", [&] { g.rden_nodes = UskArray<float>(cf::Range{1, g.NoNodes}); });
  } else if (g.usIsVOF) {
    // Here all three arrays belong to "NODES", while process 0 has phi_nodes under "CELL_NODES"
    // and rden_nodes under "rDen_Nodes". The release has to use the same split.
    group("NODES", [&] {
      g.nodes = UskArray<UskVec3>(cf::Range{1, g.NoNodes});
      g.rden_nodes = UskArray<float>(cf::Range{1, g.NoNodes});
      g.phi_nodes = UskArray<float>(cf::Range{1, g.NoNodes});
    });
  }
  if (g.cylindrical())
    group("usAREA_ZR_2D", [&] { g.usAREA_ZR_2D = UskArray<float>(cf::Range{cellF, cellL}); });
  if (parallel) {
    group("HaloFaces", [&] {
      g.HaloFaces = UskArray<UskHaloFace>(cf::Range{g.IFXYZ_L + 1, g.IFXYZ_P});
      // One more row and column than needed, so the buffers are never empty. With 9 halo cells and
      // 3 neighbours each single-value buffer has 10 * 4 = 40 elements, and the double ones
      // kUskR8BufValues times that.
      const i32 rows = g.NoCellHALO + 1, cols = g.NoSubNB + 1;
      for (UskArray<float>* b : {&g.ussendbufr, &g.usrecvbufr})
        *b = UskArray<float>(cf::Range{1, rows * cols});
      for (UskArray<double>* b : {&g.ussendbufr8, &g.usrecvbufr8})
        *b = UskArray<double>(cf::Range{1, kUskR8BufValues * rows * cols});
      for (UskArray<i32>* b : {&g.ussendbufi, &g.usrecvbufi})
        *b = UskArray<i32>(cf::Range{1, rows * cols});
      // Two requests per neighbour. MPI completion calls pass over null requests, so entries that
      // were not started do no harm.
      g.usrequests = UskArray<MPI_Request>(cf::Range{1, 2 * g.NoSubNB}, MPI_REQUEST_NULL);
      g.HaloOwnCell = UskArray<i32>(cf::Range{1, g.NoFaceHALO});
      g.HaloCell = UskArray<i32>(cf::Range{1, g.NoFaceHALO});
      g.HaloStart = UskArray<i32>(cf::Range{1, g.NoSubNB + 1}, 0);
    });
    group("MyFaceXYZ_ID", [&] { g.MyFaceXYZ_ID = UskArray<i32>(cf::Range{1, g.IFXYZ_P}); });
  }
  return failed;
}

void uskAllocGrid(HcContext& c) {
  const std::string_view failed = uskAllocGrid(c.ugrid, c.run.IsParallel, c.run.MyID == 0);
  if (!failed.empty()) acCheckAlloc(c, 1, failed);
}

std::string_view uskFreeGrid(UskGridService& s, bool parallel, bool root) {
  UskGrid& g = s.grid;
  // usxf belongs to the first group made and is the first array released, so its absence means
  // there is nothing to do. This also makes a second call harmless.
  if (!g.usxf.allocated()) return {};
  std::string_view missing;
  // Releases the array; an absent one stops the release when its group was made (an empty
  // group: the array is released when present).
  const auto drop = [&](std::string_view group, std::string_view name, auto& a) {
    if (!missing.empty()) return;
    if (a.allocated()) {
      a.release();
    } else if (!group.empty() && s.reg.has(group)) {
      // Only the name is noted here; the test at the top of drop then skips the arrays that
      // follow, which stay allocated.
      missing = name;
    }
  };
  for (auto [name, a] : {std::pair{"usxf", &g.usxf},
                         {"usxl", &g.usxl},
                         {"usx", &g.usx},
                         {"usyf", &g.usyf},
                         {"usyl", &g.usyl},
                         {"usy", &g.usy},
                         {"uszf", &g.uszf},
                         {"uszl", &g.uszl},
                         {"usz", &g.usz}})
    drop("usXF..", name, *a);
  drop("CELLS", "cells", g.cells);
  drop("FaceXYZ", "facexyz", g.facexyz);
  drop("FaceBS", "facebs", g.facebs);
  drop("clFlags", "clflags", g.clflags);
  drop("usMatF", "usmatf", g.usmatf);
  drop("usMatS", "usmats", g.usmats);
  drop("usModelFS", "usmodelfs", g.usmodelfs);
  drop("usR4Buf", "usr4buf", g.usr4buf);
  drop("usR4Buf", "usgradbuf", g.usgradbuf);
  // Without a group name absence is accepted, as in a serial run, which has no halo faces.
  drop("", "halofaces", g.HaloFaces);
  if (root) {
    drop("NODES", "nodes", g.nodes);
    drop("CELL_NODES", "cell_nodes", g.cell_nodes);
    drop("CELL_NODES", "phi_nodes", g.phi_nodes);
    drop("CELL_NODES", "den_nodes", g.den_nodes);
    drop("CELL_NODES", "cell_bites", g.cell_bites);
    drop("CELL_NODES", "face_bs_nodes", g.face_bs_nodes);
    drop("CELL_NODES", "face_xyz_nodes", g.face_xyz_nodes);
    drop("rDen_Nodes", "rden_nodes", g.rden_nodes);
  } else if (g.nodes.allocated()) {
    drop("NODES", "nodes", g.nodes);
    drop("NODES", "phi_nodes", g.phi_nodes);
    drop("NODES", "rden_nodes", g.rden_nodes);
  }
  // The array itself is asked, not the registry: the whole-grid lists of process 0 are also
  // registered as "CELL_NODES", so in a parallel run without usIsVOF the local lists would be
  // reported as missing there.
  if (g.cell_nodes_sd.allocated()) {
    drop("CELL_NODES", "cell_nodes_sd", g.cell_nodes_sd);
    drop("CELL_NODES", "face_bs_nodes_sd", g.face_bs_nodes_sd);
    drop("CELL_NODES", "face_xyz_nodes_sd", g.face_xyz_nodes_sd);
  }
  drop("", "usarea_zr_2d", g.usAREA_ZR_2D);
  if (parallel) {
    if (root) {
      drop("CELL_CENTRE/Volume", "cell_centre", g.cell_centre);
      drop("CELL_CENTRE/Volume", "cell_volume", g.cell_volume);
    }
    // These tables are not made by uskAllocGrid but under a group of their own, and go with the
    // rest here.
    drop("usSubDomInfo", "ussubdominfo", g.ussubdominfo);
    drop("usSubDomInfo", "usidsubnb", g.usidsubnb);
    drop("usSubDomInfo", "usnumsubnb", g.usnumsubnb);
    drop("HaloFaces", "ussendbufr", g.ussendbufr);
    drop("HaloFaces", "usrecvbufr", g.usrecvbufr);
    drop("HaloFaces", "ussendbufr8", g.ussendbufr8);
    drop("HaloFaces", "usrecvbufr8", g.usrecvbufr8);
    drop("HaloFaces", "ussendbufi", g.ussendbufi);
    drop("HaloFaces", "usrecvbufi", g.usrecvbufi);
    drop("", "usrequests", g.usrequests);
    drop("", "haloowncell", g.HaloOwnCell);
    drop("", "halocell", g.HaloCell);
    drop("", "halostart", g.HaloStart);
    drop("", "myfacexyz_id", g.MyFaceXYZ_ID);
  }
  // After a stopped release the names stay, since some of their arrays may still be allocated.
  if (missing.empty()) s.reg.names.clear();
  return missing;
}

void uskFreeGrid(HcContext& c) {
  const std::string_view missing = uskFreeGrid(c.ugrid, c.run.IsParallel, c.run.MyID == 0);
  if (missing.empty()) return;
  acError(c, "Attempt to DEALLOCATE unallocated '" + std::string(missing) + "'", " ", " ");
  // A parallel run has no collective check left in its finish: the process reports and stops.
  acPrintError(c);
  throw ft::StopError(kErrorStopCode, "uskFreeGrid");
}

// Only own cells are summed. A halo cell is an own cell of another process and would count twice
// in the sum over the processes. A cell with both a flow and a structure material enters both
// totals, so Flow plus Struct can exceed Space.
void uskSumVolumes(UskGrid& g) {
  g.VolFlow = g.VolStruct = g.VolSpace = 0;
  g.NoCellFlow = g.NoCellStruct = g.NoCellSpace = 0;
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    const float v = g.cells(c).Volume;
    g.VolSpace += v;
    g.NoCellSpace += 1.0f;
    if (g.usmatf(c) != 0) {
      g.VolFlow += v;
      g.NoCellFlow += 1.0f;
    }
    if (g.usmats(c) != 0) {
      g.VolStruct += v;
      g.NoCellStruct += 1.0f;
    }
  }
  // In a serial run these copies are already the whole-grid values; in a parallel run they are the
  // terms this process puts into the sums.
  g.glVolFlow = g.VolFlow;
  g.glVolStruct = g.VolStruct;
  g.glVolSpace = g.VolSpace;
  g.glNoCellFlow = g.NoCellFlow;
  g.glNoCellStruct = g.NoCellStruct;
  g.glNoCellSpace = g.NoCellSpace;
}

void uskCalcVolumes(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  uskSumVolumes(g);
  // Both sums run over all processes, so every process has to call this function and reach them in
  // the same order.
  if (c.run.IsParallel) {
    mpSUM3_4(g.glVolFlow, g.glVolStruct, g.glVolSpace);
    mpSUM3_4(g.glNoCellFlow, g.glNoCellStruct, g.glNoCellSpace);
  }
  // The listing takes the volumes only; the cell counts stay in the grid.
  UskGridCounts& u = c.usk;
  u.VolFlow = g.VolFlow;
  u.VolStruct = g.VolStruct;
  u.VolSpace = g.VolSpace;
  u.glVolFlow = g.glVolFlow;
  u.glVolStruct = g.glVolStruct;
  u.glVolSpace = g.glVolSpace;
}

}  // namespace hc
