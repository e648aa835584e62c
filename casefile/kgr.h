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
// Unstructured part (TypeMesh 3 or 4):
//   sizes             int[10]           NFX, NFY, NFZ (negated when Z is not refined), MaxLevel,
//                                       NoCells, NoFaces (all), inner faces (interfaces
//                                       included), boundary faces, flow/non-flow faces, NoNodes
//   fine axes         real[NFX] x 2, real[NFY] x 2, real[|NFZ|] x 2: low faces, then high faces
//                     of the finest cells along X, Y, Z
//   nodes             NoNodes x real[3] x, y, z
//   cells             NoCells x (int16[5] IX, IY, IZ, object, flag word; int8[5] level, MatF,
//                     MatS, Model, cell kind; int[2 + n] two cut-code words and n nodes, n by
//                     the kind: 10 tetrahedron 4, 12 hexahedron 8, 13 wedge 6, 14 pyramid 5,
//                     25 cut cell 10); a file of version below 211 has four words (no flag
//                     word)
//   faces             NoFaces x (int16[2] flag word, object; int[8] Cell1, Cell2, six nodes, 0
//                     after the last)
//   NObj, objects     int, NObj unstructured object records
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/gridobj.h"
#include "casefile/meshkind.h"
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

  bool structured() const { return isStructured(meshKind(TypeMesh)); }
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
// the box does not lie within 1..NX x 1..NY x 1..NZ, or when it holds more than maxFlags
// cells with flag words (a reader passes what the rest of its file can hold).
bool readKgrObject(os::Unit& u, GridObject& o, std::int32_t NX, std::int32_t NY, std::int32_t NZ,
                   bool isbin, std::int64_t maxFlags = INT64_MAX);

// One unstructured object record.
bool writeKgrUsObject(os::Unit& u, const GridObject& o, bool isbin);
bool readKgrUsObject(os::Unit& u, GridObject& o, bool isbin);

// The whole structured part after the header h (axes, byte fields, objects).
bool readKgrStructured(os::Unit& u, const KgrHeader& h, KgrStructured& s, bool isbin);

// ---- the unstructured part ----------------------------------------------------------------

// The ten sizes, in file order.
struct KgrUsSizes {
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;  // NFZ negative: Z not refined, |NFZ| fine cells
  std::int32_t MaxLevel = 0;
  std::int32_t NoCells = 0, NoFaces = 0;
  std::int32_t NoFaceXYZ = 0;  // inner faces, flow/non-flow faces included
  std::int32_t NoFaceBS = 0, NoFaceFS = 0, NoNodes = 0;
};

// One cell record.
struct KgrUsCell {
  std::array<std::int16_t, 5> words{};  // IX, IY, IZ, object, flag word
  std::array<std::int8_t, 5> bytes{};   // level, MatF, MatS, Model, cell kind
  std::vector<std::int32_t> ints;       // two cut-code words, then the nodes
};

// One face record.
struct KgrUsFace {
  std::array<std::int16_t, 2> words{};  // flag word, object
  std::array<std::int32_t, 8> ints{};   // Cell1, Cell2, six nodes (0 after the last)
};

// The unstructured part.
struct KgrUnstructured {
  KgrUsSizes sizes;
  std::array<std::vector<float>, 6> axes;  // low X, high X, low Y, high Y, low Z, high Z
  std::vector<std::array<float, 3>> nodes;
  std::vector<KgrUsCell> cells;
  std::vector<KgrUsFace> faces;
  std::vector<GridObject> objects;
};

// The integers of a cell record of kind `kind` (two cut-code words and its nodes); 0 for a kind
// that no cell has.
int kgrUsCellInts(int kind);

bool writeKgrUsSizes(os::Unit& u, const KgrUsSizes& s, bool isbin);
// The low and the high faces of the n finest cells of one axis.
bool writeKgrUsAxis(os::Unit& u, std::span<const float> lo, std::span<const float> hi,
                    std::int32_t n, bool isbin);
bool writeKgrUsNode(os::Unit& u, float x, float y, float z, bool isbin);
// One cell record; ints holds kgrUsCellInts(kind) values (false otherwise).
bool writeKgrUsCell(os::Unit& u, const std::array<std::int16_t, 5>& words,
                    const std::array<std::int8_t, 5>& bytes, std::span<const std::int32_t> ints,
                    bool isbin);
bool writeKgrUsFace(os::Unit& u, const KgrUsFace& f, bool isbin);

// The records of the unstructured part one by one, for readers that keep what they read their
// own way; each is false on a short or broken record.
// The ten sizes; false for a negative count.
bool readKgrUsSizes(os::Unit& u, KgrUsSizes& s, bool isbin);
// The low and the high faces of the n finest cells of one axis.
bool readKgrUsAxis(os::Unit& u, std::span<float> lo, std::span<float> hi, std::int32_t n,
                   bool isbin);
bool readKgrUsNode(os::Unit& u, std::array<float, 3>& p, bool isbin);
// The words and bytes of a cell record of a file of the version: a file before version 211
// has no flag word, which then reads 0.
bool readKgrUsCellHead(os::Unit& u, std::int32_t version, KgrUsCell& c, bool isbin);
// The integers of the cell record whose head c holds; false for a kind without a layout or a
// node number outside 0..NoNodes. c.ints is reused (no allocation once it has held a cut cell).
bool readKgrUsCellInts(os::Unit& u, std::int32_t NoNodes, KgrUsCell& c, bool isbin);
// One face record; false for a cell number outside 0..NoCells, an inner face without both
// cells, a boundary face without a cell, or a node number outside 0..NoNodes.
bool readKgrUsFace(os::Unit& u, std::int32_t NoCells, std::int32_t NoNodes, KgrUsFace& f,
                   bool isbin);

// Face records into every element of f, as readKgrUsFace reads and checks each: from a
// little-endian binary file in one read, else one by one. False on a short or broken record.
bool readKgrUsFaces(os::Unit& u, std::int32_t NoCells, std::int32_t NoNodes, std::span<KgrUsFace> f,
                    bool isbin);

// The fewest bytes a node, a cell and a face record take in a file of the version and form: a
// reader checks the counts of the sizes record against the bytes left in the file before it
// sizes anything by them.
struct KgrUsRecordBytes {
  std::int64_t node = 0, cell = 0, face = 0;
};
KgrUsRecordBytes kgrUsMinRecordBytes(std::int32_t version, bool isbin);

// The node, cell and face records for a reader of many: from a binary file in large reads, the
// records taken from memory; from a text file one by one through the record readers above.
// Each call is one record with the checks of its record reader. Made on a unit positioned at
// the first record to take; finish() leaves the unit right after the last one taken.
class KgrUsRecords {
 public:
  KgrUsRecords(os::Unit& u, bool isbin);
  KgrUsRecords(const KgrUsRecords&) = delete;
  KgrUsRecords& operator=(const KgrUsRecords&) = delete;
  bool node(std::array<float, 3>& p);
  bool cellHead(std::int32_t version, KgrUsCell& c);
  bool cellInts(std::int32_t NoNodes, KgrUsCell& c);
  bool face(std::int32_t NoCells, std::int32_t NoNodes, KgrUsFace& f);
  // False when the unit cannot be put back.
  bool finish();

 private:
  bool take(void* p, std::size_t n);
  os::Unit& u_;
  bool isbin_;
  bool block_;  // a little-endian binary file, read a block at a time
  std::vector<char> buf_;
  std::size_t at_ = 0, end_ = 0;
};

// The whole unstructured part after the header h (sizes to objects), through the record
// readers above. False on a short or broken file.
bool readKgrUnstructured(os::Unit& u, const KgrHeader& h, KgrUnstructured& s, bool isbin);

// Opens a grid file for reading, positioned after its kind record: 1 binary, 2 text, 0 when it
// cannot be opened or does not begin with a grid file's kind record.
int kgrOpen(os::Unit& u, const std::string& name);

}  // namespace cf
