// Settings and base grid of the unstructured grid: the keys of [Unstructed Cartesian Grid] and
// the coordinate arrays of the fine grid lines.
//
// Only what the cut-cell output and the crossing moves read is defined so far; the grid stage
// adds its keys and arrays to the same structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compile/coGEO.h"
#include "compile/coIO.h"

namespace co {

// Keys of [Unstructed Cartesian Grid], with their defaults.
struct CousGridKeys {
  bool IsCUTCELL = false;    // cells cut by the geometry surfaces
  bool IsSplitPH = true;     // cut cells written as standard cells around a centre node
  float CriFracEdge = 0.1f;  // crossings within this fraction of a cell of a grid node snap
  bool DbgCutCell = false;   // cut-cell traces
  std::int32_t iDbgIX = 0;   // fine indices of the debug cell
  std::int32_t iDbgIY = 0;
  std::int32_t iDbgIZ = 0;
};

// One level array of an axis: entry (k, L) for the fine index k = 1 .. size() and the level
// L = 0 .. top() (top() is MaxLevel, the finest level).
class CousLevelArray {
 public:
  // size() x (top + 1) entries, all 0.
  void allocate(int size, int top);
  float& operator()(int k, int level) { return v_[index(k, level)]; }
  float operator()(int k, int level) const { return v_[index(k, level)]; }
  int size() const { return size_; }
  int top() const { return top_; }

 private:
  std::size_t index(int k, int level) const;
  int size_ = 0;
  int top_ = 0;
  std::vector<float> v_;
};

// The base grid: fine counts and, per axis, the low faces (k = 1 .. NF + 1, entry NF + 1 at
// the finest level holding the high end of the axis), high faces and sizes (k = 1 .. NF) of
// the cells of every level.
struct CousBaseGrid {
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;
  CousLevelArray axf, ayf, azf;
  CousLevelArray axl, ayl, azl;
  CousLevelArray adx, ady, adz;
};

// The finest-level lines of one axis: N cells, cell j from F(j) to L(j) with width D(j);
// grid line j lies at F(j), line N + 1 at L(N).
struct CousAxisLines {
  int N = 0;
  const CousLevelArray* f = nullptr;
  const CousLevelArray* l = nullptr;
  const CousLevelArray* d = nullptr;

  float F(int j) const { return (*f)(j, f->top()); }
  float L(int j) const { return (*l)(j, l->top()); }
  float D(int j) const { return (*d)(j, d->top()); }
  float line(int j) const { return j <= N ? F(j) : L(N); }
};

// The finest-level lines of axis dir (1 X, 2 Y, 3 Z).
CousAxisLines cousFineLines(const CousBaseGrid& g, int dir);

// Number of the unstructured cell that holds the point, 0 when none does. No unstructured
// grid is built yet, so no cell holds any point.
std::int32_t cousFindPointCell(float x, float y, float z);

// One unstructured object record (no flag words) to the open grid file on slot 7, binary or
// text; a failed write is message 29.
void cousWriteObjectRecord(CoDiag& d, bool isbin, const CoObject& o);

}  // namespace co
