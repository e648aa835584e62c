// Read-outs of the current field: the value or vector at a probe point and the values along a
// grid line. On an unstructured grid a cell is found by its box, cut by an axis plane into its
// section polygon, and the polygon by a line in that plane; the values at the polygon's
// vertices come from the node values (or the cell's value).
#include <span>

#include "gui/common/aUtil.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

using Component = float scene::TAPoint4::*;
constexpr Component kXYZ[3] = {&scene::TAPoint4::x, &scene::TAPoint4::y, &scene::TAPoint4::z};

// A point where a line crosses a section polygon: its coordinate along the line and the value
// (or the three vector components) there.
struct Crossing {
  float along = 0;
  float value[3] = {0, 0, 0};
};

// The crossings, at most two, of the polygon P[0..n-1] (the last edge closing to the first) with
// the line on which component `across` equals L: an edge is crossed when 0 <= s < 1, s taken in
// double and kept as a single; a third crossed edge ends the walk. The values come from w, or
// with V from the vectors. Returns the number recorded.
int crossPolygon(const scene::TAPoint4* P, const scene::TAPoint4* V, int n, Component across,
                 float L, Component along, Crossing (&q)[2]) {
  int found = 0;
  for (int t = 0; t < n; ++t) {
    const scene::TAPoint4 &a = P[t], &b = P[t + 1 == n ? 0 : t + 1];
    const float s =
        float((double(L) - double(a.*across)) / (double(b.*across) - double(a.*across) + 1e-30));
    if (!(s >= 0 && s < 1)) continue;
    if (found == 2) break;
    Crossing& c = q[found++];
    c.along = a.*along + s * (b.*along - a.*along);
    if (!V) {
      c.value[0] = a.w + s * (b.w - a.w);
    } else {
      const scene::TAPoint4 &va = V[t], &vb = V[t + 1 == n ? 0 : t + 1];
      for (int m = 0; m < 3; ++m) c.value[m] = va.*kXYZ[m] + s * (vb.*kXYZ[m] - va.*kXYZ[m]);
    }
  }
  return found;
}

float at(const std::vector<float>& v, int n) {
  return n >= 0 && n < int(v.size()) ? v[std::size_t(n)] : 0.0f;
}

}  // namespace

bool TADoc::InCellBox(int Cell, int I, int J, int K) const {
  return InBoxOn(Cell, 0, I, J, K);
}

bool TADoc::InCellColumn(int Cell, int Axis, int I, int J, int K) const {
  return Axis < 1 || Axis > 3 || InBoxOn(Cell, Axis, I, J, K);
}

bool TADoc::InBoxOn(int Cell, int skip, int I, int J, int K) const {
  if (Cell < 1 || Cell >= int(Cells.size())) return false;
  const TUSCell& c = Cells[std::size_t(Cell)];
  const int index[3] = {I, J, K};
  for (int a = 0; a < 3; ++a) {
    if (a == skip - 1) continue;
    const std::vector<double>& centre = C[std::size_t(a)];
    if (index[a] < 1 || index[a] >= int(centre.size())) return false;
    const double x = centre[std::size_t(index[a])];
    if (!(c.BoxMin[std::size_t(a)] <= x && x <= c.BoxMax[std::size_t(a)])) return false;
  }
  return true;
}

scene::TAPoint4 TADoc::NodePoint(int n, bool WithValue) const {
  if (n < 1 || n >= int(Nodes.size())) return {};
  const std::array<float, 3>& p = Nodes[std::size_t(n)];
  return {p[0], p[1], p[2], WithValue ? at(Field, n) : 0.0f};
}

scene::TAPoint4 TADoc::VectorAt(int Index) const {
  return {at(VecU, Index), at(VecV, Index), at(VecW, Index), 1.0f};
}

void TADoc::ValueAtPoint(scene::TAPoint4& Result, float PX, float PY, float PZ, int I, int J, int K,
                         bool WantValue) const {
  Result = {};
  // the section axis is the thinnest; in its plane the first and the second component
  const int A = NX <= NY && NX <= NZ ? 1 : NY <= NZ ? 2 : 3;
  const float probe[3] = {PX, PY, PZ};
  const int first = A == 1 ? 1 : 0, second = A == 3 ? 1 : 2;
  const float U1 = probe[first], U2 = probe[second];
  Crossing q[2];
  bool found = false;
  for (int m = 1; m <= CellCount; ++m) {
    if (!InCellBox(m, I, J, K)) continue;
    if (DataMode == 1) {
      if (WantValue)
        Result.x = at(Field, m);
      else
        Result = VectorAt(m);
      return;
    }
    scene::TAPoint4 P[6], V[6];
    const int n = ObjectSlabSection(m, probe[A - 1], A, WantValue ? 1 : 2, P, V);
    if (n == 0) continue;
    found = crossPolygon(P, WantValue ? nullptr : V, n, kXYZ[second], U2, kXYZ[first], q) == 2;
    break;
  }
  if (!found) return;
  const float chord = q[1].along - q[0].along;
  if (chord == 0) return;  // both crossings at one point: no place along the chord
  const float r = (U1 - q[0].along) / chord;
  if (!(r >= -1 && r <= 1)) return;
  float* out[3] = {&Result.x, &Result.y, &Result.z};
  for (int c = 0; c < (WantValue ? 1 : 3); ++c)
    *out[c] = q[0].value[c] + r * (q[1].value[c] - q[0].value[c]);
}

int TADoc::SampleLine(int Axis, int I, int J, int K) {
  if (Axis < 1 || Axis > 3) return 0;
  // of the two other axes b and c the plane is across c unless c has fewer cells than b; the
  // crossing component is the remaining one
  const int b = Axis == 1 ? 2 : 1, c = Axis == 3 ? 2 : 3;
  const int plane = N(c) < N(b) ? b : c, across = plane == b ? c : b;
  const int index[3] = {I, J, K};
  const auto centre = [&](int axis) {
    const std::vector<double>& v = C[std::size_t(axis) - 1];
    const int n = index[axis - 1];
    return n >= 1 && n < int(v.size()) ? v[std::size_t(n)] : 0.0;
  };
  const double s = centre(plane);
  const float L = float(centre(across));
  int n = 0;
  for (int m = 1; m <= CellCount; ++m) {
    if (!InCellColumn(m, Axis, I, J, K)) continue;
    scene::TAPoint4 P[6];
    const int count = ObjectSlabSection(m, s, plane, 1, P, nullptr);
    if (count == 0) continue;
    Crossing q[2];
    const int hits = crossPolygon(P, nullptr, count, kXYZ[across - 1], L, kXYZ[Axis - 1], q);
    if (hits == 0) continue;
    // the buffers grow when the line meets more cells than they were sized for
    if (std::size_t(n) + 2 > LineBuf1.size() || std::size_t(n) + 2 > LineBuf2.size()) {
      const std::size_t size = 2 * (std::size_t(n) + 2);
      LineBuf1.resize(size, 0.0f);
      LineBuf2.resize(size, 0.0f);
    }
    ++n;
    LineBuf1[std::size_t(n)] = hits == 1 ? q[0].along : (q[0].along + q[1].along) / 2;
    LineBuf2[std::size_t(n)] = hits == 1 ? q[0].value[0] : (q[0].value[0] + q[1].value[0]) / 2;
  }
  if (n > 0) {
    int failed = 0;
    gui::SortQUICK_2(LineBuf1, LineBuf2, n, failed);
  }
  return n;
}

int TADoc::GridLineValues(int Axis, int I, int J, int K) {
  if (IsUnstructured) return SampleLine(Axis, I, J, K);
  int lo = 0, hi = 0;
  const std::vector<float>* pos = nullptr;
  switch (Axis) {
    case 1:
      lo = FieldIFirst, hi = FieldILast, pos = &PosX;
      break;
    case 2:
      lo = FieldJFirst, hi = FieldJLast, pos = &PosY;
      break;
    case 3:
      lo = FieldKFirst, hi = FieldKLast, pos = &PosZ;
      break;
    default:
      return 0;
  }
  const int n = hi - lo + 1;
  if (n <= 0) return 0;
  if (std::size_t(n) + 1 > LineBuf1.size()) LineBuf1.resize(std::size_t(n) + 2, 0.0f);
  if (std::size_t(n) + 1 > LineBuf2.size()) LineBuf2.resize(std::size_t(n) + 2, 0.0f);
  for (int i = lo; i <= hi; ++i) {
    const int cell = Axis == 1   ? CellIndex(i, J, K)
                     : Axis == 2 ? CellIndex(I, i, K)
                                 : CellIndex(I, J, i);
    LineBuf1[std::size_t(i - lo + 1)] = at(*pos, i);
    LineBuf2[std::size_t(i - lo + 1)] = at(Field, cell);
  }
  return n;
}

}  // namespace fieldscope
