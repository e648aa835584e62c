#include "ftools/atCutHex.h"

#include <cmath>

#include "ftools/atVector.h"

namespace ft {

namespace {

constexpr int kMaxFields = 12;
constexpr int kMaxNodeVertices = 10;
constexpr int kMaxFacePoints = 6;

// The six faces of the hexahedron, each as its 8 points in cyclic order.
constexpr int kFacePoints[6][8] = {
    {1, 12, 4, 20, 8, 16, 5, 17},  // x = x0
    {2, 10, 3, 19, 7, 14, 6, 18},  // x = x1
    {1, 9, 2, 18, 6, 13, 5, 17},   // y = y0
    {4, 11, 3, 19, 7, 15, 8, 20},  // y = y1
    {1, 9, 2, 10, 3, 11, 4, 12},   // z = z0
    {5, 13, 6, 14, 7, 15, 8, 16},  // z = z1
};

// Faces touching each face (1-based).
constexpr int kAdjacent[6][4] = {
    {3, 4, 5, 6}, {3, 4, 5, 6}, {1, 2, 5, 6}, {1, 2, 5, 6}, {1, 2, 3, 4}, {1, 2, 3, 4},
};

// Neighbours of each point, in order of preference; 0 pads the edge points' rows.
constexpr int kNeighbours[20][3] = {
    {9, 12, 17},  {10, 9, 18},  {11, 10, 19}, {12, 11, 20},  // corners 1-4
    {13, 16, 17}, {14, 13, 18}, {15, 14, 19}, {16, 15, 20},  // corners 5-8
    {1, 2, 0},    {2, 3, 0},    {3, 4, 0},    {4, 1, 0},     // edge points 9-12
    {5, 6, 0},    {6, 7, 0},    {7, 8, 0},    {8, 5, 0},     // 13-16
    {1, 5, 0},    {6, 2, 0},    {3, 7, 0},    {8, 4, 0},     // 17-20
};

// Does face row r have the edge a-b (either direction) between consecutive entries?
bool hasedge(const std::array<int, 7>& r, int a, int b) {
  const int cnt = r[0];
  for (int i = 1; i <= cnt; ++i) {
    int e1 = r[i];
    int e2 = r[i == cnt ? 1 : i + 1];
    if ((e1 == a && e2 == b) || (e1 == b && e2 == a)) return true;
  }
  return false;
}

}  // namespace

int cutcodeget(const CutCode& code, int k) {
  if (k < 1 || k > kMaxFields) return 0;
  const int w = k <= 6 ? 0 : 1;
  const int shift = 5 * (k <= 6 ? k - 1 : k - 7);
  return static_cast<int>((static_cast<std::uint32_t>(code[w]) >> shift) & 31u);
}

void cutcodeset(CutCode& code, int k, int value) {
  if (k < 1 || k > kMaxFields) return;
  const int w = k <= 6 ? 0 : 1;
  const int shift = 5 * (k <= 6 ? k - 1 : k - 7);
  std::uint32_t word = static_cast<std::uint32_t>(code[w]);
  word &= ~(31u << shift);
  word |= (static_cast<std::uint32_t>(value) & 31u) << shift;
  code[w] = static_cast<std::int32_t>(word);
}

void cuthexfaces(int n, const CutCode& code, CutFaces& faces) {
  for (auto& r : faces) r.fill(0);
  // Rank (vertex position) of each hexahedron point, 0 when it is not a vertex.
  int rank[21] = {};
  const int nf = n < kMaxFields ? n : kMaxFields;
  for (int i = 1; i <= nf; ++i) {
    int v = cutcodeget(code, i);
    if (v == 0) break;
    if (v <= 20) rank[v] = i;  // a number beyond 20 names no point
  }

  bool cut = false;
  for (int f = 0; f < 6; ++f) {
    int cnt = 0;
    int ent[8];
    bool edgepoint = false;
    for (int j = 0; j < 8; ++j) {
      int p = kFacePoints[f][j];
      if (rank[p] == 0) continue;
      ent[cnt++] = rank[p];
      if (p > 8) edgepoint = true;
    }
    if (cnt > kMaxFacePoints) cnt = kMaxFacePoints;  // not a valid code: keep the table in bounds
    if (cnt < 3) {
      cut = true;
      continue;
    }
    if (cnt != 4 || edgepoint) cut = true;
    faces[f][0] = cnt;
    for (int j = 0; j < cnt; ++j) faces[f][j + 1] = ent[j];
  }
  if (!cut) return;

  // The free edge of each face: its first edge that no adjacent face shares.
  int free1[6] = {}, free2[6] = {};
  bool hasfree[6] = {};
  for (int f = 0; f < 6; ++f) {
    const int cnt = faces[f][0];
    for (int i = 1; i <= cnt && !hasfree[f]; ++i) {
      int a = faces[f][i];
      int b = faces[f][i == cnt ? 1 : i + 1];
      bool shared = false;
      for (int g : kAdjacent[f])
        if (hasedge(faces[g - 1], a, b)) {
          shared = true;
          break;
        }
      if (!shared) {
        hasfree[f] = true;
        free1[f] = a;
        free2[f] = b;
      }
    }
  }

  // Chain the cut face from the free edges.
  auto& cf = faces[6];
  int start = -1;
  for (int f = 0; f < 6; ++f)
    if (hasfree[f]) {
      start = f;
      break;
    }
  if (start < 0) return;
  const int b = free1[start];
  int c = free2[start];
  hasfree[start] = false;
  int cnt = 0;
  cf[++cnt] = b;
  cf[++cnt] = c;
  for (;;) {
    int p = 0;
    for (int f = 0; f < 6; ++f) {
      if (!hasfree[f]) continue;
      if (free1[f] == c)
        p = free2[f];
      else if (free2[f] == c)
        p = free1[f];
      else
        continue;
      hasfree[f] = false;
      break;
    }
    if (p == 0 || p == b) break;
    if (cnt == kMaxFacePoints) break;  // not a valid code: keep the table in bounds
    cf[++cnt] = p;
    c = p;
  }
  cf[0] = cnt;
}

std::array<std::int32_t, 20> cuthexnodes(const std::int64_t* values, const CutCode& code) {
  std::array<std::int32_t, 20> out{};
  int pos[21] = {};                     // position standing for each point, 0 = empty
  int uses[kMaxNodeVertices + 1] = {};  // use count of each position
  int nv = 0;
  for (int i = 1; i <= kMaxNodeVertices; ++i) {
    int v = cutcodeget(code, i);
    if (v == 0) break;
    if (v > 20) continue;  // names no point
    pos[v] = i;
    uses[i] = 1;
    ++nv;
  }
  if (nv == 0) return out;

  for (;;) {
    bool empty = false, filled = false;
    for (int k = 1; k <= 20; ++k) {
      if (pos[k] != 0) continue;
      int best = 0;
      for (int nb : kNeighbours[k - 1]) {
        if (nb == 0 || pos[nb] == 0) continue;
        if (best == 0 || uses[pos[nb]] > uses[best]) best = pos[nb];
      }
      if (best == 0) {
        empty = true;
        continue;
      }
      pos[k] = best;
      ++uses[best];
      filled = true;
    }
    if (!empty || !filled) break;
  }
  for (int k = 1; k <= 20; ++k)
    if (pos[k] != 0)
      out[k - 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(values[pos[k] - 1]));
  return out;
}

float volcutcell(int n, const float* points, const CutCode& code) {
  float c[3];
  centroid(points, n, c);
  CutFaces faces;
  cuthexfaces(n, code, faces);
  float v = 0.0f;
  for (const auto& r : faces) {
    if (r[0] < 3) continue;
    const float* p1 = points + 3 * (r[1] - 1);
    for (int i = 2; i <= r[0] - 1; ++i)
      v = v + std::fabs(voltripiramid(c, p1, points + 3 * (r[i] - 1), points + 3 * (r[i + 1] - 1)));
  }
  return v;
}

float areacutface(int f, int n, const float* points, const CutCode& code) {
  if (f < 1 || f > 7) return 0.0f;
  CutFaces faces;
  cuthexfaces(n, code, faces);
  const auto& r = faces[f - 1];
  if (r[0] < 3) return 0.0f;
  const float* p1 = points + 3 * (r[1] - 1);
  float a = 0.0f;
  for (int i = 2; i <= r[0] - 1; ++i)
    a = a + std::fabs(areatri(p1, points + 3 * (r[i] - 1), points + 3 * (r[i + 1] - 1)));
  return a;
}

}  // namespace ft
