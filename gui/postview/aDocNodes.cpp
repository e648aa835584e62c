// The node values of a structured slab from the current field's cell values (SlabValues), for
// the contour and relief objects, and the small cell tests they use. A node takes the cells
// around it weighted by their areas; boundary and void (wall) cells weigh a million times more,
// and cells where the current variable is not defined are left out.
#include <algorithm>

#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

// The cell states around a node.
constexpr std::uint8_t kShown = 0, kVoid = 1, kLeftOut = 2;

constexpr double kWallFactor = 1e-6;

// Whether a cell of the flow and structure materials f and s holds a variable of the kind (1
// flow cells, 2 structure cells, other both); a material number counts as a signed byte.
bool shownIn(std::int32_t kind, std::int32_t f, std::int32_t s) {
  if (kind == 1) return static_cast<std::int8_t>(f) > 0;
  if (kind == 2) return static_cast<std::int8_t>(s) > 0;
  return f != 0 || s != 0;
}

// A slab of the structured grid: in-plane cell (q, r) is cell base + q sq + r sr of CellIndex
// order and (i, j, k) of the grid.
struct SlabCells {
  int axis = 3, S = 1;
  int N1 = 1, N2 = 1;
  const std::vector<float>*D1 = nullptr, *D2 = nullptr;

  SlabCells(const TADoc& d, int Axis, int s) : axis(Axis == 1 || Axis == 2 ? Axis : 3), S(s) {
    N1 = axis == 1 ? d.NY : d.NX;
    N2 = axis == 3 ? d.NY : d.NZ;
    D1 = axis == 1 ? &d.DY : &d.DX;
    D2 = axis == 3 ? &d.DY : &d.DZ;
  }
  void ijk(int q, int r, int& i, int& j, int& k) const {
    if (axis == 1)
      i = S, j = q, k = r;
    else if (axis == 2)
      i = q, j = S, k = r;
    else
      i = q, j = r, k = S;
  }
};

}  // namespace

int TADoc::SlabIndex(int Axis, int A, int B) const {
  if (Axis == 1) return A + (B - 1) * NY;
  if (Axis == 2 || Axis == 3) return A + (B - 1) * NX;
  return 0;
}

bool TADoc::IsVoidCell(int I, int J, int K) const {
  const std::size_t c = std::size_t(CellIndex(I, J, K));
  return CellFlowMat[c] == 0 && CellStructMat[c] == 0;
}

bool TADoc::IsCellShown(int I, int J, int K) const {
  const std::size_t c = std::size_t(CellIndex(I, J, K));
  return shownIn(FieldKind, CellFlowMat[c], CellStructMat[c]);
}

float TADoc::CellValue(int I, int J, int K) const {
  // a field on the faces of one axis: the mean of the cell's two faces, the first face of the
  // grid holding the value of the second
  const auto faces = [&](int at, int n, int stride) {
    const std::size_t c = std::size_t(CellIndex(I, J, K));
    if (at == 1) return Field[c + std::size_t(stride)];
    if (at == n) return Field[c];
    return (Field[c] + Field[c + std::size_t(stride)]) / 2;
  };
  if (StaggeredZ) return faces(K, NZ, NX * NY);
  if (StaggeredX) return faces(I, NX, 1);
  if (StaggeredY) return faces(J, NY, NX);
  return Field[std::size_t(CellIndex(I, J, K))];
}

void TADoc::CalcSlabNodeValues(int Axis, int S) {
  const SlabCells g(*this, Axis, S);
  const int N1 = g.N1, N2 = g.N2;
  const std::size_t cells = std::size_t(NX) * std::size_t(NY) * std::size_t(NZ);
  if (S < 1 || S > N(g.axis) || Field.size() <= cells || CellFlowMat.size() <= cells ||
      CellStructMat.size() <= cells || SlabValues.size() <= std::size_t(N1) * std::size_t(N2) ||
      int(g.D1->size()) <= N1 || int(g.D2->size()) <= N2)
    return;
  const std::vector<float>&D1 = *g.D1, &D2 = *g.D2;
  const auto value = [&](int q, int r) {
    int i = 0, j = 0, k = 0;
    g.ijk(q, r, i, j, k);
    return CellValue(i, j, k);
  };
  const auto state = [&](int q, int r) -> std::uint8_t {
    int i = 0, j = 0, k = 0;
    g.ijk(q, r, i, j, k);
    return IsVoidCell(i, j, k) ? kVoid : TADoc::IsCellShown(i, j, k) ? kShown : kLeftOut;
  };
  const auto node = [&](int q, int r) -> float& {
    return SlabValues[std::size_t(q) + std::size_t(r - 1) * std::size_t(N1)];
  };
  // the size-weighted mean of two neighbours along an axis
  const auto mean2 = [](float va, float da, float vb, float db) {
    return float((double(va) / da + double(vb) / db) / (1.0 / da + 1.0 / db));
  };

  if (N1 > 1 && N2 == 1) {
    node(2, 1) = value(1, 1);
    node(N1, 1) = value(N1, 1);
    for (int q = 3; q <= N1 - 1; ++q)
      node(q, 1) = mean2(value(q - 1, 1), D1[std::size_t(q) - 1], value(q, 1), D1[std::size_t(q)]);
    return;
  }
  if (N1 == 1 && N2 > 1) {
    node(1, 2) = value(1, 1);
    node(1, N2) = value(1, N2);
    for (int r = 3; r <= N2 - 1; ++r)
      node(1, r) = mean2(value(1, r - 1), D2[std::size_t(r) - 1], value(1, r), D2[std::size_t(r)]);
    return;
  }
  if (N1 == 1 || N2 == 1) return;

  node(2, 2) = value(1, 1);
  node(2, N2) = value(1, N2);
  node(N1, 2) = value(N1, 1);
  node(N1, N2) = value(N1, N2);

  // what a left-out cell counts as: the last of the variable flags that applies
  const std::uint8_t leftOut = HasTurbulence    ? kVoid
                               : HasTemperature ? kShown
                               : HasVelocity    ? kVoid
                                                : kLeftOut;
  // Two rows of in-plane cells (r - 1 and r). Each cell's state (a left-out one as the
  // variables count it), weight and shares value / weight and 1 / weight are made once, for
  // the four nodes around it. The weight: the area; a cell of the grid's boundary (q or r 1)
  // takes the size of its inner neighbour, it and a void cell a millionth of the area.
  struct Row {
    std::vector<std::uint8_t> st;
    std::vector<double> vw, iw;
    explicit Row(int n) : st(std::size_t(n) + 1), vw(std::size_t(n) + 1), iw(std::size_t(n) + 1) {}
  };
  Row low(N1), high(N1);
  const bool plain = !StaggeredX && !StaggeredY && !StaggeredZ;
  const auto readRow = [&](int r, Row& row) {
    const double d2 = D2[std::size_t(r)], d2first = D2[2];
    for (int q = 1; q <= N1 - 1; ++q) {
      int i = 0, j = 0, k = 0;
      g.ijk(q, r, i, j, k);
      const std::size_t c = std::size_t(CellIndex(i, j, k));
      const double v = plain ? Field[c] : CellValue(i, j, k);
      const std::int32_t f = CellFlowMat[c], m = CellStructMat[c];
      const std::uint8_t st = f == 0 && m == 0           ? kVoid
                              : shownIn(FieldKind, f, m) ? kShown
                                                         : leftOut;
      double w;
      if (q == 1)
        w = double(D1[2]) * d2 * kWallFactor;
      else if (r == 1)
        w = double(D1[std::size_t(q)]) * d2first * kWallFactor;
      else
        w = double(D1[std::size_t(q)]) * d2 * (st == kVoid ? kWallFactor : 1.0);
      row.st[std::size_t(q)] = st;
      row.vw[std::size_t(q)] = v / w;
      row.iw[std::size_t(q)] = 1 / w;
    }
  };
  readRow(1, low);
  for (int r = 2; r <= N2 - 1; ++r) {
    readRow(r, high);
    float* out = &node(1, r);
    for (int q = r == 2 ? 3 : 2; q <= N1 - 1; ++q) {
      // the cells in the order (q-1, r-1), (q, r-1), (q, r), (q-1, r)
      const std::size_t a = std::size_t(q) - 1, b = std::size_t(q);
      if ((low.st[a] | low.st[b] | high.st[b] | high.st[a]) == kShown) {  // the usual node
        out[q - 1] = float((low.vw[a] + low.vw[b] + high.vw[b] + high.vw[a]) /
                           (low.iw[a] + low.iw[b] + high.iw[b] + high.iw[a]));
        continue;
      }
      std::uint8_t st[4] = {low.st[a], low.st[b], high.st[b], high.st[a]};
      const double vw[4] = {low.vw[a], low.vw[b], high.vw[b], high.vw[a]};
      const double iw[4] = {low.iw[a], low.iw[b], high.iw[b], high.iw[a]};
      int shown = 0, voids = 0;
      for (const std::uint8_t t : st) {
        shown += t == kShown;
        voids += t == kVoid;
      }
      if (shown == 0) {
        node(q, r) = 0;
        continue;
      }
      if (voids == 3)
        for (int t = 0; t < 4; ++t)
          if (st[t] == kVoid && st[(t + 3) % 4] == kVoid && st[(t + 1) % 4] == kVoid) {
            st[t] = kLeftOut;
            break;
          }
      double sumV = 0, sumW = 0;
      for (int t = 0; t < 4; ++t)
        if (st[t] != kLeftOut) {
          sumV += vw[t];
          sumW += iw[t];
        }
      node(q, r) = float(sumV / sumW);
    }
    std::swap(low, high);
  }

  // the far edges: the two inner cells a and b next to the node decide
  const auto edge = [&](int qa, int ra, int qb, int rb, const auto& beyond) {
    const std::uint8_t sa = state(qa, ra), sb = state(qb, rb);
    if (sa != kShown && sb != kShown) return 0.0f;
    if (sa == kShown && sb == kShown) return beyond();
    // one shown: a void neighbour gives its (wall) value, a left-out one the shown cell's
    const bool aShown = sa == kShown;
    const bool takeA = (aShown ? sb : sa) == kVoid ? !aShown : aShown;
    return takeA ? value(qa, ra) : value(qb, rb);
  };
  for (int q = 3; q <= N1 - 1; ++q)
    node(q, N2) = edge(q, N2 - 1, q - 1, N2 - 1, [&] {
      return mean2(value(q - 1, N2), D1[std::size_t(q) - 1], value(q, N2), D1[std::size_t(q)]);
    });
  for (int r = 3; r <= N2 - 1; ++r)
    node(N1, r) = edge(N1 - 1, r, N1 - 1, r - 1, [&] {
      return mean2(value(N1, r - 1), D2[std::size_t(r) - 1], value(N1, r), D2[std::size_t(r)]);
    });
}

}  // namespace fieldscope
