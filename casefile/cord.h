// The cell order file "<case>.cord" and the sub-domain file "<case>.upar" of an unstructured
// grid. casebuild writes both after it has renumbered the cells; hydrocore reads them.
//
// .cord, a plain little-endian byte stream without record markers:
//
//   kind record   12 characters "$B$ORD$3.01$"
//   NoCells       int32
//   NewCellID     NoCells x int32: the new number of the cell that had number i before
//   OldCellID     NoCells x int32: the number before of the cell that has number k now
//
// The solver keeps the second map beside its results as "<case>.sord", the same kind of stream:
//
//   kind record   12 characters "$B$ORD$3.01$"
//   NoCells       int32
//   OldCellID     NoCells x int32 (copied from the .cord of the run)
//
// Readers of both files accept any kind record that begins with "$B$ORD$".
//
// .upar, text: the line "$T$PAR$3.01$", then one line per sub-domain of seven integers each
// right-aligned in 10 columns: IDCF, IDCL, NoFaceXYZ, NoFaceBS, NoCellHALO, NoFaceHALO,
// NoSubDomNB.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kCordKind = "$B$ORD$3.01$";
inline constexpr std::string_view kUparKind = "$T$PAR$3.01$";

// One sub-domain of an unstructured split: a contiguous range of cells.
struct SubDomRec {
  std::int32_t NoCell = 0;      // cells
  std::int32_t IDCF = 0;        // first cell
  std::int32_t IDCL = 0;        // last cell (IDCF + NoCell - 1)
  std::int32_t NoFaceXYZ = 0;   // inner faces with both cells inside
  std::int32_t NoFaceBS = 0;    // boundary faces of its cells
  std::int32_t NoCellHALO = 0;  // inner faces with one cell inside
  std::int32_t NoFaceHALO = 0;  // the same count
  std::int32_t NoSubDomNB = 0;  // other sub-domains reached through those faces
  bool operator==(const SubDomRec&) const = default;
};

// Writes the cell order file to the open binary unit; false when a write fails.
bool writeCord(os::Unit& u, std::span<const std::int64_t> NewCellID,
               std::span<const std::int64_t> OldCellID);
// Reads a cell order file whole; false when it is not a regular file or cannot be opened, its
// kind record does not begin with "$B$ORD$", its count is negative or its size is not that of
// the two maps its count says.
bool readCord(const std::string& name, std::vector<std::int32_t>& NewCellID,
              std::vector<std::int32_t>& OldCellID);

// What copySord did: the .sord written, or which file failed.
enum class SordCopy { Done, BadCord, BadSord };

// The .sord of a run: copies the OldCellID map of the cell order file `cord` into a new cell
// order map `sord` under the kind record `kind` (the solver's "$B$ORD$3.01$", the regridding
// tool's "$B$ORD$2.22$") in pieces of `piece` integers, never holding the whole map; the map is
// written under the name with ".tmp" added and renamed over an earlier one only when whole.
// BadCord when the .cord is not a regular file or cannot be opened, its kind record does not
// begin with "$B$ORD$", its count is not NoCells or its size is not that of two maps; BadSord
// when the .sord cannot be written. The earlier .sord then stays as it was.
SordCopy copySord(const std::string& cord, const std::string& sord, std::int32_t NoCells,
                  std::string_view kind = kCordKind, std::size_t piece = 2000);
// Reads the first map of a cell order file of NoMaps maps (.cord, 2: NewCellID; .sord, 1:
// OldCellID); false when it is not a regular file or cannot be opened, its kind record does not
// begin with "$B$ORD$", its count is not NoCells or its size is not that of its maps (a file
// cut short, or with bytes after its last map).
bool readOrderMap(const std::string& name, std::int32_t NoCells, std::int32_t NoMaps,
                  std::vector<std::int32_t>& map);

// The .upar line of one sub-domain (NoCell is not written).
std::string uparLine(const SubDomRec& s);
// Reads one sub-domain line into s (NoCell = IDCL - IDCF + 1); false when the line is not
// seven integers of 10 columns (a short line reads as padded with blanks).
bool uparFields(std::string_view line, SubDomRec& s);
// Reads the sub-domain lines of a .upar file; false when it cannot be opened, its first line
// does not begin with "$T$PAR" or a line is not seven integers. NoCell is IDCL - IDCF + 1.
bool readUpar(const std::string& name, std::vector<SubDomRec>& table);

}  // namespace cf
