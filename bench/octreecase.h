// A cubic octree case for the post-processing benchmarks: a base grid of B^3 cells on the unit
// box whose upper half in x is refined once (about 1.07 10^6 cells for B = 62), cells and faces
// in casebuild's order, written as the grid file <prefix>.kgr, the variables file <prefix>.kphi
// (U, V, W, T, per cell) and the result <prefix>0.krs with smooth values.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "ftools/atFile.h"

namespace octreecase {

// The boundary faces' patches: one per side of the box (W, E, S, N, L, H), or all of them on
// the one patch WALL.
enum class Patches { Sides, OneWall };

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "octree case: writing %s failed\n", what);
  std::exit(2);
}

// The octree: fine index space 0..2B along each axis; a coarse cell (level 0) covers 2 fine
// intervals per axis, and covers x below B; fine cells (level 1) the rest.
struct Octree {
  int B = 0;
  int N = 0;                         // 2 B
  std::vector<std::int32_t> nodeid;  // fine lattice point -> node number, 0 when unused
  std::vector<std::array<float, 3>> nodes;
  std::vector<std::int32_t> cellid;  // fine interval -> cell number
  std::int32_t cells = 0;
  float h = 0;

  std::size_t lattice(int i, int j, int k) const {
    return static_cast<std::size_t>(i) +
           static_cast<std::size_t>(N + 1) *
               (static_cast<std::size_t>(j) + static_cast<std::size_t>(N + 1) * k);
  }
  std::size_t fine(int i, int j, int k) const {
    return static_cast<std::size_t>(i) +
           static_cast<std::size_t>(N) *
               (static_cast<std::size_t>(j) + static_cast<std::size_t>(N) * k);
  }
  std::int32_t node(int i, int j, int k) {
    std::int32_t& n = nodeid[lattice(i, j, k)];
    if (n == 0) {
      nodes.push_back({i * h, j * h, k * h});
      n = static_cast<std::int32_t>(nodes.size());
    }
    return n;
  }
  bool coarse(int fi) const { return fi < B; }
};

inline void writeCase(const std::string& prefix, int B, bool isbin,
                      Patches patches = Patches::Sides) {
  Octree t;
  t.B = B;
  t.N = 2 * B;
  t.h = 1.0f / static_cast<float>(t.N);
  t.nodeid.assign(static_cast<std::size_t>(t.N + 1) * (t.N + 1) * (t.N + 1), 0);
  t.cellid.assign(static_cast<std::size_t>(t.N) * t.N * t.N, 0);
  const int N = t.N;

  // cells in z, y, x order of their first fine interval
  struct Cell {
    std::array<std::int16_t, 5> words;
    std::array<std::int8_t, 5> bytes;
    std::array<std::int32_t, 10> ints;
  };
  std::vector<Cell> cells;
  for (int k = 0; k < N; ++k)
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        const bool c = t.coarse(i);
        if (c && (i % 2 || j % 2 || k % 2)) continue;
        const int s = c ? 2 : 1;
        Cell x;
        x.words = {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(j + 1),
                   static_cast<std::int16_t>(k + 1), 0, 0};
        x.bytes = {static_cast<std::int8_t>(c ? 0 : 1), 1, 0, 0, 12};
        x.ints = {0,
                  0,
                  t.node(i, j, k),
                  t.node(i + s, j, k),
                  t.node(i + s, j + s, k),
                  t.node(i, j + s, k),
                  t.node(i, j, k + s),
                  t.node(i + s, j, k + s),
                  t.node(i + s, j + s, k + s),
                  t.node(i, j + s, k + s)};
        cells.push_back(x);
        const std::int32_t id = static_cast<std::int32_t>(cells.size());
        for (int dk = 0; dk < s; ++dk)
          for (int dj = 0; dj < s; ++dj)
            for (int di = 0; di < s; ++di) t.cellid[t.fine(i + di, j + dj, k + dk)] = id;
      }

  // faces in the order casebuild writes them, cell by cell: each cell's faces on its low side
  // along x, y and z (with the boundary, or with the cell or cells below), then its faces on the
  // boundary above. A face between two coarse cells, or between a coarse cell and the boundary,
  // covers 2 x 2 fine positions.
  std::vector<cf::KgrUsFace> faces;
  std::int32_t bs = 0;
  const std::array<int, 3> axisbit = {6, 3, 9};
  const auto face = [&](int a, int p, int u, int v, int s, std::int32_t c1, std::int32_t c2) {
    const auto node = [&](int du, int dv) {
      int ijk[3];
      ijk[a] = p;
      ijk[(a + 1) % 3] = u + du;
      ijk[(a + 2) % 3] = v + dv;
      return t.node(ijk[0], ijk[1], ijk[2]);
    };
    const bool boundary = c1 == 0 || c2 == 0;
    cf::KgrUsFace f;
    f.words = {
        static_cast<std::int16_t>((1 << axisbit[static_cast<std::size_t>(a)]) | (boundary ? 1 : 0)),
        static_cast<std::int16_t>(!boundary                     ? 0
                                  : patches == Patches::OneWall ? 1
                                                                : 2 * a + (p == N ? 2 : 1))};
    f.ints = {c1, c2, node(0, 0), node(s, 0), node(s, s), node(0, s), 0, 0};
    bs += boundary;
    faces.push_back(f);
  };
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto id = static_cast<std::int32_t>(c + 1);
    const int ijk[3] = {cells[c].words[0] - 1, cells[c].words[1] - 1, cells[c].words[2] - 1};
    const int s = cells[c].bytes[0] == 0 ? 2 : 1;
    for (int a = 0; a < 3; ++a) {
      const int p = ijk[a], u = ijk[(a + 1) % 3], v = ijk[(a + 2) % 3];
      if (p == 0) {
        face(a, 0, u, v, s, 0, id);
        continue;
      }
      for (int dv = 0; dv < s; ++dv)
        for (int du = 0; du < s; ++du) {
          int below[3];
          below[a] = p - 1;
          below[(a + 1) % 3] = u + du;
          below[(a + 2) % 3] = v + dv;
          const std::int32_t nb = t.cellid[t.fine(below[0], below[1], below[2])];
          if (s == 2 && cells[static_cast<std::size_t>(nb - 1)].bytes[0] == 0) {
            face(a, p, u, v, 2, nb, id);
            du = dv = s;  // one face for the whole side
          } else {
            face(a, p, u + du, v + dv, 1, nb, id);
          }
        }
    }
    for (int a = 0; a < 3; ++a)
      if (ijk[a] + s == N) face(a, N, ijk[(a + 1) % 3], ijk[(a + 2) % 3], s, id, 0);
  }

  const auto nodes = static_cast<std::int32_t>(t.nodes.size());
  const auto ncells = static_cast<std::int32_t>(cells.size());
  const auto nfaces = static_cast<std::int32_t>(faces.size());
  os::Unit u;
  const std::string kgr = prefix + ".kgr";
  check(isbin ? os::open_binary_file(u, kgr, true) : os::opennewtext(u, kgr), "kgr");
  cf::KgrHeader head;
  head.title = "octree bench";
  head.flow = {"Water"};
  head.domain = {0, 1, 0, 1, 0, 1};
  head.TypeMesh = 3;
  bool ok = cf::writeKgrHeader(u, head, isbin) &&
            cf::writeKgrUsSizes(u, {N, N, N, 1, ncells, nfaces, nfaces - bs, bs, 0, nodes}, isbin);
  std::vector<float> alo(static_cast<std::size_t>(N)), ahi(alo.size());
  for (int i = 0; i < N; ++i) {
    alo[static_cast<std::size_t>(i)] = i * t.h;
    ahi[static_cast<std::size_t>(i)] = (i + 1) * t.h;
  }
  for (int a = 0; a < 3; ++a) ok = ok && cf::writeKgrUsAxis(u, alo, ahi, N, isbin);
  for (const auto& p : t.nodes) ok = ok && cf::writeKgrUsNode(u, p[0], p[1], p[2], isbin);
  for (const Cell& c : cells) ok = ok && cf::writeKgrUsCell(u, c.words, c.bytes, c.ints, isbin);
  for (const cf::KgrUsFace& f : faces) ok = ok && cf::writeKgrUsFace(u, f, isbin);
  const bool one = patches == Patches::OneWall;
  ok = ok && ft::atwriteint(u, one ? 1 : 6, isbin);
  const char* sides[6] = {"W", "E", "S", "N", "L", "H"};
  for (int s = 0; s < (one ? 1 : 6); ++s) {
    cf::GridObject o;
    o.Name = one ? "WALL" : sides[s];
    o.Kind = 4;
    o.USType = 2;
    o.ObjID = s + 1;
    o.NoFaces = nfaces;
    ok = ok && cf::writeKgrUsObject(u, o, isbin);
  }
  check(ok && u.close(), "kgr");

  cf::KphiFile kphi;
  for (const char* n : {"U", "V", "W", "T"}) kphi.phi.push_back({n, 1, cf::KphiLocation::Flow});
  check(os::open_binary_file(u, prefix + ".kphi", true) && cf::writeKphi(u, kphi) && u.close(),
        "kphi");

  cf::KrsHeader h;
  h.Head.TypeMesh = 3;
  h.Head.DataMode = 1;
  h.Head.NoCELLS = ncells;
  h.Head.NoNodes = nodes;
  h.Relax.assign(4, 0.7f);
  check(isbin ? os::open_binary_file(u, prefix + "0.krs", true)
              : os::opennewtext(u, prefix + "0.krs"),
        "krs");
  cf::KrsUnitOut w(u, isbin);
  ok = cf::krsWriteHeader(w, h, isbin);
  std::vector<float> v(static_cast<std::size_t>(ncells));
  for (int var = 0; var < 4; ++var) {
    for (std::size_t c = 0; c < v.size(); ++c)
      v[c] = std::sin(0.001f * static_cast<float>(c) + static_cast<float>(var));
    ok = ok && w.reals(v);
  }
  check(ok && u.close(), "krs");
  std::printf("%s: %d cells, %d faces, %d nodes, %s\n", prefix.c_str(), ncells, nfaces, nodes,
              isbin ? "binary" : "text");
}

}  // namespace octreecase
