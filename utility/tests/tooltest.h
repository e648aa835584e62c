// What the tests of the small console tools share: a scratch folder per test, files, running a
// tool of the staged tree in a folder, the failure line of the script tools, and checking the STL
// surfaces the tools write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ftools/AtSTL.h"
#include "ftools/tests/kvspawn.h"

namespace tooltest {

namespace fs = std::filesystem;

// A fresh folder of its own for one test.
inline fs::path scratch(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / ("kvtools_" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

inline void writefile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readfile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Run {
  int status = -1;
  std::string out;  // standard output and standard error
};

// The staged tool with the arguments in the folder dir; KVOROS as given ("" leaves it unset)
// and the variables of env ("NAME=value") in place of those of this process; its output in
// dir/console.txt.
inline Run run(const std::string& tool, const fs::path& dir, std::vector<std::string> args,
               const std::string& kvoros = "", const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), std::string(KV_BIN) + "/" + tool);
  std::vector<std::string> drop = {"KVOROS", "FORT77"};
  for (const std::string& v : env) drop.push_back(v.substr(0, v.find('=')));
  std::vector<std::string> e = kvtest::environWithout(drop);
  if (!kvoros.empty()) e.push_back("KVOROS=" + kvoros);
  e.insert(e.end(), env.begin(), env.end());
  Run r;
  r.status = kvtest::spawnWait(args, e, dir, dir / "console.txt", dir / "console.txt");
  r.out = readfile(dir / "console.txt");
  return r;
}

// The tool answers the arguments with its failure line under both rules and ends with 8.
inline void expectkerror(const std::string& tool, const fs::path& dir,
                         const std::vector<std::string>& args) {
  const Run r = run(tool, dir, args);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, " _kerror\n");
  const Run w = run(tool, dir, args, "win");
  EXPECT_EQ(w.status, 8);
  EXPECT_EQ(w.out, " kerror=8\n");
}

// The names in the folder, in byte order, but the console file of run.
inline std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "console.txt") n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

using Facet = std::array<std::array<float, 3>, 3>;

inline std::vector<Facet> readstl(const fs::path& p) {
  ft::AtSTLRead st;
  const int n = ft::atOpenReadSTL(st, p.string());
  std::vector<Facet> f(static_cast<std::size_t>(n));
  ft::Vec3 a, b, c, nrm;
  for (Facet& x : f) {
    if (!ft::atReadSTLFacet(st, a, b, c, nrm)) return {};
    x = {a, b, c};
  }
  return f;
}

// The divergence volume Σ P1·(P2 × P3)/6 in double precision.
inline double volume(const std::vector<Facet>& f) {
  double v = 0;
  for (const Facet& t : f) {
    const double a0 = t[0][0], a1 = t[0][1], a2 = t[0][2], b0 = t[1][0], b1 = t[1][1], b2 = t[1][2],
                 c0 = t[2][0], c1 = t[2][1], c2 = t[2][2];
    v += (a0 * (b1 * c2 - b2 * c1) + a1 * (b2 * c0 - b0 * c2) + a2 * (b0 * c1 - b1 * c0)) / 6;
  }
  return v;
}

// The surface area in double precision.
inline double area(const std::vector<Facet>& f) {
  double s = 0;
  for (const Facet& t : f) {
    const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double w[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    s += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
  }
  return s;
}

// "" when every edge is used by exactly two facets in opposite directions, vertices matched
// within 1e-5 (so the seam at 2π joins); else the first fault found. Facets of zero length
// edges (the cap slivers) are passed over.
inline std::string closedness(const std::vector<Facet>& f) {
  std::vector<std::array<float, 3>> verts;
  std::map<std::tuple<long, long, long>, std::vector<int>> grid;
  const auto id = [&](const std::array<float, 3>& p) {
    const auto key = [](float x) { return std::lround(std::floor(x / 1e-4f)); };
    const long kx = key(p[0]), ky = key(p[1]), kz = key(p[2]);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy)
        for (long dz = -1; dz <= 1; ++dz) {
          const auto it = grid.find({kx + dx, ky + dy, kz + dz});
          if (it == grid.end()) continue;
          for (int i : it->second) {
            const auto& q = verts[static_cast<std::size_t>(i)];
            if (std::fabs(q[0] - p[0]) <= 1e-5f && std::fabs(q[1] - p[1]) <= 1e-5f &&
                std::fabs(q[2] - p[2]) <= 1e-5f)
              return i;
          }
        }
    verts.push_back(p);
    grid[{kx, ky, kz}].push_back(static_cast<int>(verts.size() - 1));
    return static_cast<int>(verts.size() - 1);
  };
  std::map<std::pair<int, int>, int> edges;  // directed edge -> uses
  std::vector<std::array<int, 3>> ids;
  for (const Facet& t : f) {
    const std::array<int, 3> v = {id(t[0]), id(t[1]), id(t[2])};
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
    ids.push_back(v);
  }
  // A vertical edge (an axial line of the tube) is split at the vertices that lie on it: where
  // one face's edge meets several of the next face's (a T-junction), the surface is still closed.
  std::map<std::pair<long, long>, std::vector<int>> column;
  const auto colkey = [](const std::array<float, 3>& p) {
    return std::pair<long, long>(std::lround(p[0] * 1e4f), std::lround(p[1] * 1e4f));
  };
  for (std::size_t i = 0; i < verts.size(); ++i) column[colkey(verts[i])].push_back(int(i));
  const auto addedge = [&](int u, int v) {
    const auto &p = verts[static_cast<std::size_t>(u)], &q = verts[static_cast<std::size_t>(v)];
    if (std::fabs(p[0] - q[0]) > 1e-5f || std::fabs(p[1] - q[1]) > 1e-5f) {
      ++edges[{u, v}];
      return;
    }
    std::vector<std::pair<float, int>> on;
    const float lo = std::min(p[2], q[2]), hi = std::max(p[2], q[2]);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy) {
        const auto key = colkey(p);
        const auto it = column.find({key.first + dx, key.second + dy});
        if (it == column.end()) continue;
        for (int w : it->second) {
          const auto& r = verts[static_cast<std::size_t>(w)];
          if (w != u && w != v && std::fabs(r[0] - p[0]) <= 1e-5f &&
              std::fabs(r[1] - p[1]) <= 1e-5f && r[2] > lo + 1e-5f && r[2] < hi - 1e-5f)
            on.push_back({p[2] < q[2] ? r[2] : -r[2], w});
        }
      }
    std::sort(on.begin(), on.end());
    int from = u;
    for (const auto& [z, w] : on) {
      ++edges[{from, w}];
      from = w;
    }
    ++edges[{from, v}];
  };
  for (const auto& v : ids)
    for (int k = 0; k < 3; ++k) addedge(v[k], v[(k + 1) % 3]);
  for (const auto& [e, uses] : edges) {
    const auto back = edges.find({e.second, e.first});
    if (uses != 1 || back == edges.end() || back->second != 1)
      return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " used " +
             std::to_string(uses) + " times, back " +
             std::to_string(back == edges.end() ? 0 : back->second);
  }
  return "";
}

}  // namespace tooltest
