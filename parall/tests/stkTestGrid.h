// Test helpers of the structured split: the neighbours of a process grid by rank arithmetic
// (X fastest, -1 beyond an edge), standing in for the driver's services, and a reader of the
// lines a report wrote.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "os/atOS.h"
#include "parall/stkSplit.h"

namespace stktest {

using i32 = std::int32_t;

inline hc::StkNeighbours3D grid3D(i32 id, i32 nx, i32 ny, i32 nz) {
  hc::StkNeighbours3D p;
  p.ix = id % nx;
  p.iy = (id % (nx * ny)) / nx;
  p.iz = id / (nx * ny);
  const auto at = [&](int dx, int dy, int dz) {
    const int x = p.ix + dx, y = p.iy + dy, z = p.iz + dz;
    const bool inside = x >= 0 && x < nx && y >= 0 && y < ny && z >= 0 && z < nz;
    return inside ? x + nx * (y + ny * z) : -1;
  };
  p.face = {at(-1, 0, 0), at(1, 0, 0), at(0, -1, 0), at(0, 1, 0), at(0, 0, -1), at(0, 0, 1)};
  for (int k = 0; k < 20; ++k) {
    const auto& o = hc::kStkDiagOffsets[k];
    p.diag[k] = at(o[0], o[1], o[2]);
  }
  return p;
}

inline hc::StkNeighbours2D grid2D(i32 id, i32 n1, i32 n2) {
  const hc::StkNeighbours3D g = grid3D(id, n1, n2, 1);
  // Slots 2, 3, 1, 4 of the plane are the offsets (-1,-1), (+1,-1), (+1,+1), (-1,+1).
  return {g.ix,
          g.iy,
          {g.face[0], g.face[1], g.face[2], g.face[3]},
          {g.diag[1], g.diag[2], g.diag[0], g.diag[3]}};
}

inline hc::StkNeighbours1D pipe(const hc::NtRun& run, i32 n) {
  return {run.MyID, run.MyID > 0 ? run.MyID - 1 : -1, run.MyID + 1 < n ? run.MyID + 1 : -1};
}

// The run of process MyID of NoProc (a parallel run when there are several).
inline hc::NtRun run(i32 NoProc, i32 MyID) {
  hc::NtRun r;
  r.IsParallel = NoProc > 1;
  r.NoProc = NoProc;
  r.MyID = MyID;
  return r;
}

// Pure neighbours for every kind, and the run's own pipe through the Cartesian topology.
inline const hc::StkNeighbourService kPure{pipe, grid2D, grid3D};
inline const hc::StkNeighbourService kCart{hc::stkCartPipe, grid2D, grid3D};

// The lines of a text file.
inline std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A text unit on a file of its own; lines() closes it and returns what was written.
class Report {
 public:
  explicit Report(const std::string& path) : path_(path) {
    unit_.open_text(path_, os::OpenStatus::Replace);
  }
  os::Unit* unit() { return &unit_; }
  std::vector<std::string> lines() {
    unit_.close();
    return readLines(path_);
  }

 private:
  std::string path_;
  os::Unit unit_;
};

}  // namespace stktest
