// Structured documents made by hand for the tests of the document's services.
#pragma once

#include <vector>

#include "gui/postview/aDoc.h"

namespace fieldscope {

// A structured grid of the cell sizes per axis (cells 1..N; the sizes of an axis with N > 1
// begin and end with its boundary cells), from the origin 0: faces, centres, sizes, the inner
// box, the field and material tables (every cell a flow cell of material 1), the slab values.
inline void MakeStructured(TADoc& d, const std::vector<float>& dx, const std::vector<float>& dy,
                           const std::vector<float>& dz, int mode = 1) {
  d.SetGridMode(mode);
  d.IsStructured = true;
  const std::vector<float>* sizes[3] = {&dx, &dy, &dz};
  std::vector<float>* D[3] = {&d.DX, &d.DY, &d.DZ};
  int* first[3] = {&d.IFirst, &d.JFirst, &d.KFirst};
  int* last[3] = {&d.ILast, &d.JLast, &d.KLast};
  int* n[3] = {&d.NX, &d.NY, &d.NZ};
  float* lo[3] = {&d.X0, &d.Y0, &d.Z0};
  float* len[3] = {&d.LX, &d.LY, &d.LZ};
  float* hi[3] = {&d.XMax, &d.YMax, &d.ZMax};
  d.Dimensions = 0;
  for (int a = 0; a < 3; ++a) {
    const std::vector<float>& s = *sizes[a];
    const int N = int(s.size());
    *n[a] = N;
    d.F[a].assign(std::size_t(N) + 2, 0.0);
    d.C[a].assign(std::size_t(N) + 1, 0.0);
    D[a]->assign(std::size_t(N) + 1, 0.0f);
    double x = 0;
    for (int i = 1; i <= N; ++i) {
      d.F[a][i] = x;
      (*D[a])[i] = s[std::size_t(i) - 1];
      d.C[a][i] = x + s[std::size_t(i) - 1] / 2.0;
      x += s[std::size_t(i) - 1];
    }
    d.F[a][std::size_t(N) + 1] = x;
    *first[a] = N == 1 ? 1 : 2;
    *last[a] = N == 1 ? 1 : N - 1;
    d.Dimensions += N > 1;
    *lo[a] = 0;
    *len[a] = float(x);
    *hi[a] = float(x);
  }
  const std::size_t cells = std::size_t(d.NX) * std::size_t(d.NY) * std::size_t(d.NZ) + 1;
  d.Field.assign(cells, 0.0f);
  d.CellFlowMat.assign(cells, 1);
  d.CellStructMat.assign(cells, 0);
  d.CellPorousModel.assign(cells, 0);
  d.SlabValues.assign(std::size_t(std::max(d.NX, d.NY) + 2) * std::size_t(std::max(d.NY, d.NZ) + 2),
                      -7.0f);
  d.FieldIFirst = d.IFirst;
  d.FieldILast = d.ILast;
  d.FieldJFirst = d.JFirst;
  d.FieldJLast = d.JLast;
  d.FieldKFirst = d.KFirst;
  d.FieldKLast = d.KLast;
}

// n cells of the size (with no boundary cells of size 0 unless asked).
inline std::vector<float> Cells(int n, float size) {
  return std::vector<float>(std::size_t(n), size);
}

}  // namespace fieldscope
