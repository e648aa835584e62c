// The `.graph` file of casebuild (the METIS graph-file form) as the matrix viewer reads it:
// line 1 holds n (vertices) and the number of links (twice the faces); line i + 1 lists the
// 1-based neighbours of vertex i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace casefile {

// Compressed rows: row i's columns are cols[rowStart[i] .. rowStart[i+1]-1], 1-based as read.
struct TMatrixGraph {
  std::int32_t n = 0;
  std::int32_t m = 0;
  std::vector<std::int32_t> rowStart{0};
  std::vector<std::int32_t> cols;
  // The rows read (fewer than n when the file ends early: the rest have no entries).
  int rows() const { return static_cast<int>(rowStart.size()) - 1; }
};

// The graph and, when the reading stopped early, the text of the box that says why (the rows
// read stay). A missing file gives "Файл:", the name and "отсутствует!" on three lines.
struct MatrixGraphRead {
  TMatrixGraph graph;
  std::string error;
  bool missing = false;
};
MatrixGraphRead ReadMatrixGraph(const std::string& fileName);

}  // namespace casefile
