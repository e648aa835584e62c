// The node values of a structured slab from the current field's cell values (SlabValues), for
// the contour and relief objects, and the small cell tests they use. A node takes the cells
// around it weighted by their areas; boundary and void (wall) cells weigh a million times more,
// and cells where the current variable is not defined are left out.
#include <algorithm>

#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

// The cell states around a node.
enum : std::uint8_t { kShown = 0, kVoid = 1, kLeftOut = 2 };

constexpr double kWallFactor = 1e-6;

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
  if (FieldKind == 1) return static_cast<std::int8_t>(CellFlowMat[c]) > 0;
  if (FieldKind == 2) return static_cast<std::int8_t>(CellStructMat[c]) > 0;
  return CellFlowMat[c] != 0 || CellStructMat[c] != 0;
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
  // two rows of in-plane cells (r - 1 and r), each cell's value and state read once
  std::vector<float> lowV(std::size_t(N1) + 1), highV(std::size_t(N1) + 1);
  std::vector<std::uint8_t> lowS(std::size_t(N1) + 1), highS(std::size_t(N1) + 1);
  const auto readRow = [&](int r, std::vector<float>& v, std::vector<std::uint8_t>& s) {
    for (int q = 1; q <= N1 - 1; ++q) {
      v[std::size_t(q)] = value(q, r);
      s[std::size_t(q)] = state(q, r);
    }
  };
  readRow(1, lowV, lowS);
  for (int r = 2; r <= N2 - 1; ++r) {
    readRow(r, highV, highS);
    const double d2low = D2[std::size_t(r) - 1], d2high = D2[std::size_t(r)];
    for (int q = 2; q <= N1 - 1; ++q) {
      if (q == 2 && r == 2) continue;
      // the cells in the order (q-1, r-1), (q, r-1), (q, r), (q-1, r)
      const std::size_t a = std::size_t(q) - 1, b = std::size_t(q);
      const float v[4] = {lowV[a], lowV[b], highV[b], highV[a]};
      std::uint8_t st[4] = {lowS[a], lowS[b], highS[b], highS[a]};
      int shown = 0, voids = 0;
      for (std::uint8_t& s : st) {
        if (s == kLeftOut) s = leftOut;
        shown += s == kShown;
        voids += s == kVoid;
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
      // in-plane indices of the four cells and their sizes (a boundary cell takes the size
      // of its inner neighbour)
      const int qi[4] = {q - 1, q, q, q - 1};
      const bool low[4] = {true, true, false, false};
      double sumV = 0, sumW = 0;
      for (int t = 0; t < 4; ++t) {
        if (st[t] == kLeftOut) continue;
        const int i = qi[t];
        const bool lowRow = low[t];
        double w;
        const double d2 = lowRow ? d2low : d2high;
        if (i == 1)
          w = double(D1[2]) * d2 * kWallFactor;
        else if (lowRow && r - 1 == 1)
          w = double(D1[std::size_t(i)]) * double(D2[2]) * kWallFactor;
        else {
          w = double(D1[std::size_t(i)]) * d2;
          if (st[t] == kVoid) w *= kWallFactor;
        }
        sumV += v[t] / w;
        sumW += 1 / w;
      }
      node(q, r) = float(sumV / sumW);
    }
    std::swap(lowV, highV);
    std::swap(lowS, highS);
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
