// The solver's unstructured Cartesian grid as one process holds it: the whole-grid counts, the
// local ranges, the cell and face records, the node tables and the sub-domain and exchange data
// of a parallel run.
//
// Numbering: own cells IsCVF..IsCVL keep their global numbers; halo cells follow them as
// IhCVF..IhCVL (local numbers that mean nothing outside the process); per-cell arrays run over
// IpCVF..IpCVL. Inner faces 1..IFXYZ_L join two own cells, halo faces IFXYZ_L + 1..IFXYZ_P one
// own and one halo cell; the k-th halo face owns halo cell IsCVL + k, and a face stores its halo
// cell as a negative number, so users address cell arrays by |POS| and |NEG|. A serial run has
// IsCVF 1, IsCVL NoCells, no halo.
//
// The two sides of an inner face (one meaning everywhere in the solver):
// - POS is field 1 of a facexyz record, the "first cell" of the face, and the second cell of
//   the face in the grid file; NEG is field 2, the "second cell", the grid file's first cell.
// - The normal and a positive face flux point from NEG into POS (for a contact face the stored
//   normal points into the flow cell).
// - Of the two coefficients of a face in a linear system, fcApos is the coefficient of NEG in
//   POS's equation and fcAneg the coefficient of POS in NEG's equation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "casefile/cord.h"
#include "casefile/field.h"
#include "fmpich/ntMpich.h"

namespace hc {

// A one-dimensional array with inclusive bounds lo..hi: element i is a(i). An array made over
// bounds is allocated (also when the range is empty) until it is released.
template <class T>
using UskArray = cf::ArrayLo1<T>;

using UskVec3 = std::array<float, 3>;

// Flag bits of an inner face's flag word.
inline constexpr std::uint16_t kUskFaceBoundary = 1;  // boundary face (boundary records)
inline constexpr std::uint16_t kUskFaceY = 8;
inline constexpr std::uint16_t kUskFaceX = 64;
inline constexpr std::uint16_t kUskFaceZ = 512;
inline constexpr std::uint16_t kUskFaceContact = 2048;  // fluid-structure contact face
// Kind bits of inner faces that always carry the diffusion terms; kUskFaceDiffB marks a face
// tied to no axis (the cut faces of cut cells, the faces of layers).
inline constexpr std::uint16_t kUskFaceDiffA = 0x400;
inline constexpr std::uint16_t kUskFaceDiffB = 0x4000;
// Bits of CycFlags.
inline constexpr std::uint16_t kUskCycContactFlowPOS = 1;  // contact face, POS is the flow cell
inline constexpr std::array<std::uint16_t, 3> kUskCycAxis{2, 4, 8};  // X, Y, Z periodic faces
inline constexpr std::uint16_t kUskCycPairA = 16;
inline constexpr std::uint16_t kUskCycPairB = 32;
inline constexpr std::uint16_t kUskCycPoor = 256;
// clflags bit 8: the cell's box is Centre +- size / 2.
inline constexpr std::uint16_t kUskCellBox = 256;
// cell_bites bit 0: the cell is cut by the geometry.
inline constexpr std::int8_t kUskCellCut = 1;

struct UskCell {
  std::int16_t ix = 0, iy = 0, iz = 0;  // first column on the finest background grid
  std::int8_t level = 0;                // refinement level, 0 coarsest
  std::int16_t ObjID = 0;
  float Volume = 0;
  UskVec3 Centre{};  // mean of the cell's nodes
  UskVec3 size{};    // extent of the box around the cell's nodes
};

struct UskFaceXYZ {
  std::int32_t POS = 0;  // negative: a halo cell
  std::int32_t NEG = 0;
  std::uint16_t flags = 0;
  std::int16_t ObjID = 0;
  std::uint16_t CycFlags = 0;
  float Area = 0;
  UskVec3 Centre{};
  float Weight = 0;  // value(face) = Weight * value(NEG) + (1 - Weight) * value(POS)
  UskVec3 Normal{};
};

struct UskFaceBS {
  std::int32_t Cell = 0;
  std::uint16_t flags = 0;
  std::int16_t ObjID = 0;
  float Area = 0;
  UskVec3 Centre{};
  UskVec3 Normal{};
  float Dist = 0;  // |(face centre - cell centre) . Normal|
  std::uint16_t BCFlags = 0;
  std::int32_t SelfID = 0;  // number among all boundary faces of the grid
};

// The foreign side of a halo face: the process owning the cell and its global number.
struct UskHaloFace {
  std::int32_t SubDom = 0;
  std::int32_t Cell = 0;
};

// One process's share of the grid, as the sub-domain file gives it: its range of own cells
// IDCF..IDCL and its face, halo and neighbour counts.
using UskSubDomInfo = cf::SubDomRec;

inline constexpr int kUskMaxLevels = 40;
inline constexpr int kUskCellNodeSlots = 10;
inline constexpr int kUskFaceNodeSlots = 6;
using UskCellNodes = std::array<std::int32_t, kUskCellNodeSlots>;  // empty slots 0
using UskFaceNodes = std::array<std::int32_t, kUskFaceNodeSlots>;

// Values per halo cell that the 64-bit exchange buffers hold: a gradient's three components
// travel in one message.
inline constexpr int kUskR8BufValues = 3;

// TypeMesh of an unstructured grid: Cartesian, or a cylindrical sector.
inline constexpr std::int32_t kUskCartesian = 3;
inline constexpr std::int32_t kUskCylindrical = 4;

struct UskGrid {
  // Whole-grid counts, the same on every process.
  std::int32_t TypeMesh = kUskCartesian;
  std::int32_t NoCells = 0, NoFaceXYZ = 0, NoFaceBS = 0, NoNodes = 0;
  std::int32_t NFX = 1, NFY = 1, NFZ = 1, MaxLevel = 0;
  bool cylindrical() const { return TypeMesh == kUskCylindrical; }
  bool IsNoRefZ = false;
  bool usIsVOF = false;  // every process holds the nodes and its cells' node lists
  UskVec3 Size{};        // SizeX, SizeY, SizeZ: the domain's extents (periods)

  // Local ranges.
  std::int32_t IsCVF = 1, IsCVL = 0;  // own cells
  std::int32_t IhCVF = 0, IhCVL = 0;  // halo cells
  std::int32_t IpCVF = 1, IpCVL = 0;  // own and halo cells
  std::int32_t NoCellHALO = 0;
  std::int32_t IFXYZ_L = 0, NoFaceHALO = 0, IFXYZ_P = 0;
  std::int32_t IFXYZ_H = 0;  // first halo face, IFXYZ_L + 1 (0 in a serial run)
  std::int32_t IFBS_L = 0;
  std::int32_t NoSubNB = 0;
  // The cell offset IsCVF - 1, kept for the exchanges and for the sparse-row index.
  std::int32_t ExchCellOffset = 0, CSRCellOffset = 0;
  std::int32_t MaxFaceXYZ = 0;  // the largest IFXYZ_L + NoFaceHALO of all sub-domains

  std::array<std::int32_t, kUskMaxLevels> usLevelMaskX{}, usLevelMaskY{}, usLevelMaskZ{};
  // Background grid, one entry per finest column.
  UskArray<float> usxf, usxl, usx, usyf, usyl, usy, uszf, uszl, usz;

  UskArray<UskCell> cells;  // IpCVF..IpCVL
  UskArray<std::int8_t> usmatf, usmats, usmodelfs;
  UskArray<std::uint16_t> clflags;
  UskArray<UskFaceXYZ> facexyz;  // 1..IFXYZ_P
  UskArray<UskFaceBS> facebs;    // 1..IFBS_L + 1, the last record spare
  UskArray<float> usAREA_ZR_2D;  // IpCVF..IpCVL, TypeMesh 4: the cell's area in the Z-R plane

  // Nodes: process 0 (and every process when usIsVOF) holds nodes; process 0 the node lists of
  // the whole grid; every process with usIsVOF those of its local cells and faces.
  UskArray<UskVec3> nodes;                // 1..NoNodes
  UskArray<float> phi_nodes, rden_nodes;  // 1..NoNodes, wherever nodes is
  UskArray<UskCellNodes> cell_nodes;      // 1..NoCells
  // 1..NoCells, process 0: bit 0 a cut cell, bit 1 a flow material, bit 2 a structure
  // material, bit 3 a model (empty: no cut cell).
  UskArray<std::int8_t> cell_bites;
  UskArray<std::int8_t> den_nodes;           // 1..max(NoCells, NoNodes), process 0
  UskArray<UskFaceNodes> face_xyz_nodes;     // 1..NoFaceXYZ
  UskArray<UskFaceNodes> face_bs_nodes;      // 1..NoFaceBS
  UskArray<UskCellNodes> cell_nodes_sd;      // IpCVF..IpCVL
  UskArray<UskFaceNodes> face_xyz_nodes_sd;  // 1..IFXYZ_P + 1
  UskArray<UskFaceNodes> face_bs_nodes_sd;   // 1..IFBS_L + 1
  // Centre and volume of every cell of the grid (1..NoCells), process 0 of a parallel run.
  UskArray<UskVec3> cell_centre;
  UskArray<float> cell_volume;

  // Work buffers: usr4buf, the staging buffer of the gathers (process 0:
  // 1..max(NoCells, NoFaceXYZ), the others IsCVF..IsCVL); usgradbuf, a gradient of 32-bit
  // components (process 0: IpCVF..max(IpCVL, NoCells), the others IpCVF..IpCVL).
  UskArray<float> usr4buf;
  UskArray<UskVec3> usgradbuf;

  // Sub-domains and exchange data of a parallel run.
  UskArray<UskSubDomInfo> ussubdominfo;          // process 0..NoProc - 1
  UskArray<std::int32_t> usidsubnb, usnumsubnb;  // neighbour i = 1..NoSubNB: process, faces
  UskArray<UskHaloFace> HaloFaces;               // IFXYZ_L + 1..IFXYZ_P
  UskArray<std::int32_t> MyFaceXYZ_ID;           // global number of each local inner face
  // Exchange buffers, stored one column after the other: column i serves neighbour i and holds
  // NoCellHALO + 1 rows (the 64-bit buffers kUskR8BufValues values a row); NoSubNB + 1
  // columns. The request table holds the two requests of each neighbour.
  UskArray<float> ussendbufr, usrecvbufr;
  UskArray<double> ussendbufr8, usrecvbufr8;
  UskArray<std::int32_t> ussendbufi, usrecvbufi;
  UskArray<MPI_Request> usrequests;
  // The exchanges' lists, grouped by neighbour in the order of the halo faces: the own cell and
  // the halo cell of each halo face shared with neighbour i are entries HaloStart(i) ..
  // HaloStart(i + 1) - 1 of HaloOwnCell and HaloCell (uskSetExchangeLists).
  UskArray<std::int32_t> HaloOwnCell, HaloCell, HaloStart;

  // Volume sums over the own cells and over all processes, with the matching cell counts.
  float VolFlow = 0, VolStruct = 0, VolSpace = 0;
  float glVolFlow = 0, glVolStruct = 0, glVolSpace = 0;
  float NoCellFlow = 0, NoCellStruct = 0, NoCellSpace = 0;
  float glNoCellFlow = 0, glNoCellStruct = 0, glNoCellSpace = 0;

  // The cell numbers of an inner face by absolute value.
  std::int32_t posCell(std::int32_t f) const {
    return facexyz(f).POS < 0 ? -facexyz(f).POS : facexyz(f).POS;
  }
  std::int32_t negCell(std::int32_t f) const {
    return facexyz(f).NEG < 0 ? -facexyz(f).NEG : facexyz(f).NEG;
  }
  // The process owning global cell c (-1 when none); in a serial run 0 for every cell.
  std::int32_t ownerOf(std::int32_t c) const {
    if (ussubdominfo.empty()) return c >= 1 && c <= NoCells ? 0 : -1;
    for (std::int32_t p = ussubdominfo.lo(); p <= ussubdominfo.hi(); ++p)
      if (c >= ussubdominfo(p).IDCF && c <= ussubdominfo(p).IDCL) return p;
    return -1;
  }
};

}  // namespace hc
