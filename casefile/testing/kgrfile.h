// Test code: unstructured grid files made or changed by a test. A grid is held as casefile's
// reader gives it; readKgrUsFile reads a file whole, kgrUsBox makes a box of hexahedra, and
// writeKgrUsFile writes a grid back through casefile's record writers, in either form and in
// the cell layout of the header's version (before 211 without the flag word), whatever the
// grid holds: a test changes a count, a kind or a node number and writes what it made.
//
// Failures throw std::runtime_error with the file's name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "casefile/kgr.h"

namespace cftest {

struct KgrUsFile {
  cf::KgrHeader header;
  cf::KgrUnstructured grid;
};

KgrUsFile readKgrUsFile(const std::string& name);

// nx x ny x nz hexahedra over the box from the origin to `size`, all at level 0 of a grid of
// MaxLevel 0 (the background grid is the cells), of flow material 1 ("Water"); the nodes
// X fastest, the cells X fastest, then the inner faces and the boundary faces along X, Y, Z.
// No grid object.
KgrUsFile kgrUsBox(std::int32_t nx, std::int32_t ny, std::int32_t nz,
                   const std::array<float, 3>& size);

// Where the records of a written file end: the byte offset after each record, in file order,
// and the offset after the last face record.
struct KgrUsWritten {
  std::vector<std::int64_t> ends;
  std::int64_t faces = 0;
};
KgrUsWritten writeKgrUsFile(const std::string& name, const KgrUsFile& g, bool isbin);

}  // namespace cftest
