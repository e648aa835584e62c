// The grid file <prefix>.kgr: the grid that casebuild builds, read by hydrocore and the
// post-processors. One sequence of typed records (ftools/atFile.h) in the binary form (raw
// little-endian values, no record markers) or the text form, told apart by the second character
// of the kind record. Readers choose the form from that letter alone (kgrOpen).
//
// Header, both grid kinds:
//   kind              text 12           "$B$KGR$3.01$" or "$T$KGR$3.01$"
//   version           int               211
//   title             text 160          the case title
//   NFlow, names      int, NFlow x text 16    flow materials
//   NStruct, names    int, NStruct x text 16  structure materials
//   NModel, names     int, NModel x text 16   porous models
//   domain            real[6]           Xbeg, SizeX, Ybeg, SizeY, Zbeg, SizeZ
//   grid kind         int               TypeMesh: 1, 2 structured, 3, 4 unstructured
//
// Structured part (TypeMesh 1 or 2):
//   sizes             int[3]            NX, NY, NZ (boundary cells included)
//   axes              real[NX] x 3, real[NY] x 3, real[NZ] x 3: xface, x, dx, yface, ...
//   MatF, MatS, ModelFS   int8 rows, each only when NFlow, NStruct, NModel >= 1: with NX > 1
//                     one row A(1..NX, iy, iz) per iz, iy; with NX = 1 one row A(1, 1..NY, iz)
//                     per iz
//   NObj              int               active objects
//   objects           NObj structured object records
//
// Structured object record: name (text 16); int[12] Kind, ixF, ixL, iyF, iyL, izF, izL,
// TypeCode, MatF, MatS, Model, Uniform; log[3] IsWall, IsMapCV, IsVolume; real[4] VolTrue,
// VolGrid, AreaTrue, AreaGrid; when IsMapCV the int16 rows of the flag words: with NX = 1 one
// row Flags(1, iyF..iyL, iz) per iz, else one row Flags(ixF..ixL, iy, iz) per iz, iy.
//
// Unstructured object record: name (text 16); int[15] Kind, ixF, ixL, iyF, iyL, izF, izL,
// TypeCode, MatF, MatS, Model, USType, ObjID, NoCells, NoFaces; log[3]; real[4] as above; no
// flag words.
//
// Text form: each call one line or block of lines: a text "(A)", an int "(I10)", int arrays
// "(8I10)", int16 rows "(12I6)", int8 rows "(20I4)", reals "(6E13.6)", logicals "(80L1)".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/gridobj.h"
#include "casefile/stkgrid.h"
#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKgrTag = "KGR";
inline constexpr std::int32_t kKgrVersion = 211;
inline constexpr std::size_t kKgrTitleLen = 160;
inline constexpr std::size_t kKgrNameLen = 16;

// The header after the kind record.
struct KgrHeader {
  std::int32_t version = kKgrVersion;
  std::string title;                               // 160 bytes in the file
  std::vector<std::string> flow, structs, models;  // names, 16 bytes each in the file
  std::array<float, 6> domain{};                   // Xbeg, SizeX, Ybeg, SizeY, Zbeg, SizeZ
  std::int32_t TypeMesh = 1;

  bool structured() const { return TypeMesh == 1 || TypeMesh == 2; }
};

// The structured part: the grid (axes, and the byte fields the header's counts say are there)
// and the active objects.
struct KgrStructured {
  StkGrid grid;
  std::vector<GridObject> objects;
};

// Kind record, then the header items. Texts are written blank-padded (or cut at whole
// characters) to their width.
bool writeKgrHeader(os::Unit& u, const KgrHeader& h, bool isbin);
// The header items after the kind record; names and title without trailing blanks.
bool readKgrHeader(os::Unit& u, KgrHeader& h, bool isbin);

// Sizes and the nine axis arrays of the grid (each of NX, NY, NZ elements).
bool writeKgrAxes(os::Unit& u, const StkGrid& g, bool isbin);
// Reads them into g (TypeMesh untouched); false also when a size is below 1.
bool readKgrAxes(os::Unit& u, StkGrid& g, bool isbin);

// The rows of a per-cell byte array over the block 1..NX x 1..NY x 1..NZ.
bool writeKgrByteField(os::Unit& u, const Array3<std::int8_t>& a, std::int32_t NX, std::int32_t NY,
                       std::int32_t NZ, bool isbin);
// Allocates a over the block and reads its rows.
bool readKgrByteField(os::Unit& u, Array3<std::int8_t>& a, std::int32_t NX, std::int32_t NY,
                      std::int32_t NZ, bool isbin);

// One structured object record of a grid with NX cells along X.
bool writeKgrObject(os::Unit& u, const GridObject& o, std::int32_t NX, bool isbin);
// Reads one; the flag words are allocated over its box when IsMapCV (IsActive 1). False when
// the box does not lie within 1..NX x 1..NY x 1..NZ.
bool readKgrObject(os::Unit& u, GridObject& o, std::int32_t NX, std::int32_t NY, std::int32_t NZ,
                   bool isbin);

// One unstructured object record.
bool writeKgrUsObject(os::Unit& u, const GridObject& o, bool isbin);
bool readKgrUsObject(os::Unit& u, GridObject& o, bool isbin);

// The whole structured part after the header h (axes, byte fields, objects).
bool readKgrStructured(os::Unit& u, const KgrHeader& h, KgrStructured& s, bool isbin);

// Opens a grid file for reading, positioned after its kind record: 1 binary, 2 text, 0 when it
// cannot be opened or does not begin with a grid file's kind record.
int kgrOpen(os::Unit& u, const std::string& name);

}  // namespace cf
