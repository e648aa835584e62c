// STL files of 10^6 facets written and read through the utility module, against the same
// bytes written and read raw, and the text form against the same numbers formatted by
// snprintf ("%.6G") into the same lines. Goals: binary write and read at most 1.3 times the
// raw ones, text write at most 3 times the snprintf one; the text read is reported beside
// them. The facets come from a grid of points, as the tools that generate surfaces make them.
// Each time is the processor time of the process (user and system, so the copies into and out
// of the file system's cache count) at its best over several runs, and every run writes from
// and reads into the same memory (made once: making it is not what is measured); before the
// timings the files read back are compared with what was written.
//
//     stl_bench [facets] [runs] [folder]
//
// The files are written in a new folder under the given one (default: the system's temporary
// folder); the ratios depend on its file system (ext4 and tmpfs differ).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "utility/autools.h"

namespace {

using ut::Vec3;

// A closed, wavy surface as the generators make one: a grid of points (a torus with ripples,
// so that the coordinates cover several decades and both the fixed and the exponent forms of
// the text numbers) and two facets per grid cell.
struct Surface {
  int n = 0, nu = 0;
  std::vector<Vec3> points;  // (nu + 1) per row
  explicit Surface(int facets) : n(facets), nu(static_cast<int>(std::sqrt(facets / 2.0)) + 1) {
    const int nv = (facets / 2) / nu + 2;
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        const double u = 6.283185307179586 * i / nu, v = 6.283185307179586 * j / nu;
        const double r = 1.5 + 0.5 * std::cos(v) + 0.01 * std::sin(7 * u);
        points.push_back({static_cast<float>(r * std::cos(u) * 120.0),
                          static_cast<float>(r * std::sin(u) * 0.03),
                          static_cast<float>(0.5 * std::sin(v) + 1e-4 * std::cos(3 * u))});
      }
  }
  // Calls f(p1, p2, p3) for the facets in their order, row by row, as a generator does.
  template <class F>
  void each(F&& f) const {
    int k = 0;
    for (int j = 0; k < n; ++j)
      for (int i = 0; i < nu && k < n; ++i, k += 2) {
        const float* a = point(i, j);
        const float* b = point(i + 1, j);
        const float* c = point(i + 1, j + 1);
        f(a, b, c);
        if (k + 1 < n) f(a, c, point(i, j + 1));
      }
  }
  const float* point(int i, int j) const {
    return points[static_cast<std::size_t>(j * (nu + 1) + i)].data();
  }
  // The vertices of facet k.
  std::array<const float*, 3> facet(int k) const {
    const int q = k / 2, i = q % nu, j = q / nu;
    if (k % 2 == 0) return {point(i, j), point(i + 1, j), point(i + 1, j + 1)};
    return {point(i, j), point(i + 1, j + 1), point(i, j + 1)};
  }
};

// The unit normal as the writer computes it.
Vec3 normal(const std::array<const float*, 3>& t) {
  float u[3], v[3], c[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = t[1][k] - t[0][k];
    v[k] = t[2][k] - t[0][k];
  }
  ut::crossproduct(u, v, c);
  const float len = ut::vecmod(c) + 1e-10f;
  return {c[0] / len, c[1] / len, c[2] / len};
}

// The bytes of the binary file.
std::string binaryimage(const Surface& f) {
  std::string s("stl_bench");
  s.resize(80, '\0');
  s.append(reinterpret_cast<const char*>(&f.n), 4);
  for (int k = 0; k < f.n; ++k) {
    const auto t = f.facet(k);
    const Vec3 nv = normal(t);
    s.append(reinterpret_cast<const char*>(nv.data()), 12);
    for (const float* p : t) s.append(reinterpret_cast<const char*>(p), 12);
    s.append(2, '\0');
  }
  return s;
}

// Processor time of the process (user and system): the machine's other work does not count.
double seconds(const std::function<void()>& f) {
  timespec t0{}, t1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
  f();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
  return static_cast<double>(t1.tv_sec - t0.tv_sec) +
         1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
}

// The best times of a and b over the runs, taken in turn so that both see the same machine.
std::pair<double, double> best(int runs, const std::function<void()>& a,
                               const std::function<void()>& b) {
  double ta = 1e300, tb = 1e300;
  for (int r = 0; r < runs; ++r) {
    ta = std::min(ta, seconds(a));
    tb = std::min(tb, seconds(b));
  }
  return {ta, tb};
}

void writestl(const std::string& path, const Surface& f, bool isbin) {
  ut::Autools au;
  ut::atopensavestl(au.stlout, path, "stl_bench", f.n, isbin);
  f.each([&](const float* a, const float* b, const float* c) {
    ut::ataddfacetstl(au.stlout, a, b, c);
  });
  if (!ut::atclosesavestl(au.stlout)) std::fprintf(stderr, "writing %s failed\n", path.c_str());
}

// Reads the file's facets into r (made as large as the count, once for the runs).
void readstl(const std::string& path, std::vector<std::array<Vec3, 4>>& r) {
  ut::Autools au;
  std::string title;
  const int n = ut::atopenloadstl(au.stlin, path, title);
  r.resize(static_cast<std::size_t>(n));
  for (auto& t : r)
    if (!ut::atreadfacetstl(au.stlin, t[0], t[1], t[2], t[3])) break;
  ut::atcloseloadstl(au.stlin);
}

void rawwrite(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    std::fprintf(stderr, "raw write failed\n");
  if (f) std::fclose(f);
}

// Reads the file's bytes into s (made as large as the file, once for the runs).
void rawread(const std::string& path, std::string& s) {
  s.resize(static_cast<std::size_t>(std::filesystem::file_size(path)));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(s.data(), 1, s.size(), f) != s.size())
    std::fprintf(stderr, "raw read failed\n");
  if (f) std::fclose(f);
}

// The text file's lines with the numbers formatted by snprintf.
void snprintfwrite(const std::string& path, const Surface& f, const std::vector<Vec3>& normals) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  char b[160];
  std::fputs("solid stl_bench\n", out);
  const Vec3* n = normals.data();
  f.each([&](const float* p1, const float* p2, const float* p3) {
    std::snprintf(b, sizeof b, "facet normal %.6G %.6G %.6G\n", (*n)[0], (*n)[1], (*n)[2]);
    ++n;
    std::fputs(b, out);
    std::fputs("outer loop\n", out);
    for (const float* p : {p1, p2, p3}) {
      std::snprintf(b, sizeof b, "vertex %.6G %.6G %.6G\n", p[0], p[1], p[2]);
      std::fputs(b, out);
    }
    std::fputs("endloop\nendfacet\n", out);
  });
  std::fputs("endsolid\n", out);
  std::fclose(out);
}

bool same(const std::vector<std::array<Vec3, 4>>& r, const Surface& f,
          const std::vector<Vec3>& normals, float tol) {
  if (r.size() != static_cast<std::size_t>(f.n)) return false;
  auto near = [tol](float a, float b) { return std::fabs(a - b) <= tol * std::fabs(b) + 1e-30f; };
  for (int i = 0; i < f.n; ++i) {
    const auto t = f.facet(i);
    const auto& g = r[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      if (!near(g[3][k], normals[static_cast<std::size_t>(i)][k])) return false;
      for (int v = 0; v < 3; ++v)
        if (!near(g[v][k], t[v][k])) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::filesystem::path base =
      argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  const auto dir = base / ("stl_bench_" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::create_directories(dir);
  const std::string bin = (dir / "b.stl").string(), raw = (dir / "raw.stl").string(),
                    txt = (dir / "t.stl").string(), ref = (dir / "ref.stl").string();

  const Surface facets(n);
  std::vector<Vec3> normals;
  for (int k = 0; k < n; ++k) normals.push_back(normal(facets.facet(k)));
  const std::string image = binaryimage(facets);

  // Binary, then text (whose large file is written after the binary timings). Before the
  // timings the files read back are compared with what was written: binary bit for bit, text
  // to 6 digits.
  std::string bytes;
  std::vector<std::array<Vec3, 4>> back;
  writestl(bin, facets, true);
  rawread(bin, bytes);
  readstl(bin, back);
  const bool binok = bytes == image && same(back, facets, normals, 0);
  std::printf("%d facets: binary file %s\n", n, binok ? "equal" : "DIFFERS");
  if (!binok) {
    std::filesystem::remove_all(dir);
    return 1;
  }
  const auto [tbw, trw] = best(
      runs, [&] { writestl(bin, facets, true); }, [&] { rawwrite(raw, image); });
  const auto [tbr, trr] = best(
      runs, [&] { readstl(bin, back); }, [&] { rawread(raw, bytes); });
  std::printf("binary write %8.1f ms, raw write      %8.1f ms: ratio %.2f (goal <= 1.3)\n",
              1e3 * tbw, 1e3 * trw, tbw / trw);
  std::printf("binary read  %8.1f ms, raw read       %8.1f ms: ratio %.2f (goal <= 1.3)\n",
              1e3 * tbr, 1e3 * trr, tbr / trr);

  writestl(txt, facets, false);
  readstl(txt, back);
  const bool txtok = same(back, facets, normals, 6e-6f);
  std::printf("text file %s\n", txtok ? "equal to 6 digits" : "DIFFERS");
  if (!txtok) {
    std::filesystem::remove_all(dir);
    return 1;
  }
  const auto [ttw, tsw] = best(
      runs, [&] { writestl(txt, facets, false); }, [&] { snprintfwrite(ref, facets, normals); });
  const double ttr = seconds([&] { readstl(txt, back); });
  std::printf("text write   %8.1f ms, snprintf write %8.1f ms: ratio %.2f (goal <= 3)\n", 1e3 * ttw,
              1e3 * tsw, ttw / tsw);
  std::printf("text read    %8.1f ms: %.2f times the text write, %.1f times the binary read\n",
              1e3 * ttr, ttr / ttw, ttr / tbr);
  std::filesystem::remove_all(dir);
  return 0;
}
