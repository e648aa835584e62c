// finmesh's surface of a ring-finned tube (720 sectors, 40 fins of a six-point profile, about
// 3.5·10^5 facets), built and written as finmesh writes it, against the same bytes written
// from a prepared buffer with one fwrite (binary) and against a hand loop that formats the
// same numbers with std::to_chars into a buffered file (text). Goals: binary at most 1.3
// times the fwrite, text at most 2 times the hand loop. Each time is the processor time of
// the process (user and system) at its best over several runs, the two taken in turn.
//
//     finmesh_bench [runs] [folder]
#include <time.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/besttime.h"
#include "utility/finmesh/finmesh.h"

namespace {

finmesh::TubeParams tube(bool isbin) {
  finmesh::TubeParams tp;
  tp.tubetype = "polygon";
  tp.nphi = 720;
  tp.n = 40;
  tp.radius = 12.5f;
  tp.step = 3;
  tp.z0 = tp.z1 = 10;
  tp.isbin = isbin;
  tp.profile = {{0, 0}, {0.2f, 2}, {0.4f, 5}, {0.8f, 5}, {1.0f, 2}, {1.2f, 0}};
  return tp;
}

void writetube(const std::string& path, bool isbin) {
  finmesh::TubeParams tp = tube(isbin);
  finmesh::FmStl stl;
  if (!finmesh::fmOpenStl(stl, path, "finmesh_bench", isbin) ||
      finmesh::fmBuildFinTube(tp, stl) != 0 || !finmesh::fmCloseStl(stl))
    std::fprintf(stderr, "writing %s failed\n", path.c_str());
}

std::string readbytes(const std::string& path) {
  std::string s(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(s.data(), 1, s.size(), f) != s.size()) std::fprintf(stderr, "read\n");
  if (f) std::fclose(f);
  return s;
}

void rawwrite(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    std::fprintf(stderr, "raw write failed\n");
  if (f) std::fclose(f);
}

// The text lines of the binary file's facets, each number by std::to_chars (six digits).
void handwrite(const std::string& path, const std::string& bin) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  std::string b = "solid finmesh_bench\n";
  const auto line = [&](const char* word, const char* f) {
    b += word;
    for (int k = 0; k < 3; ++k) {
      float v;
      std::memcpy(&v, f + 4 * k, 4);
      char num[32];
      const auto r = std::to_chars(num, num + sizeof num, v, std::chars_format::general, 6);
      b += ' ';
      b.append(num, r.ptr);
    }
    b += '\n';
  };
  for (std::size_t at = 84; at + 50 <= bin.size(); at += 50) {
    const char* f = bin.data() + at;
    line("facet normal", f);
    b += "outer loop\n";
    line("vertex", f + 12);
    line("vertex", f + 24);
    line("vertex", f + 36);
    b += "endloop\nendfacet\n";
    if (b.size() > (1u << 20)) {
      std::fwrite(b.data(), 1, b.size(), out);
      b.clear();
    }
  }
  b += "endsolid\n";
  std::fwrite(b.data(), 1, b.size(), out);
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::filesystem::path dir =
      std::filesystem::path(argc > 2 ? argv[2] : std::filesystem::temp_directory_path()) /
      ("finmesh_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bin = (dir / "b.stl").string(), txt = (dir / "t.stl").string();
  writetube(bin, true);
  const std::string bytes = readbytes(bin);
  const std::size_t facets = (bytes.size() - 84) / 50;
  const auto [tb, traw] = benchtime::bestcpu(
      runs, [&] { writetube(bin, true); }, [&] { rawwrite((dir / "raw.stl").string(), bytes); });
  const auto [tt, thand] = benchtime::bestcpu(
      runs, [&] { writetube(txt, false); }, [&] { handwrite((dir / "hand.stl").string(), bytes); });
  std::printf("facets %zu\n", facets);
  std::printf("binary: finmesh %.4f s, one fwrite %.4f s, ratio %.2f (goal 1.3)\n", tb, traw,
              tb / traw);
  std::printf("text:   finmesh %.4f s, to_chars loop %.4f s, ratio %.2f (goal 2)\n", tt, thand,
              tt / thand);
  std::filesystem::remove_all(dir);
  const bool met = tb / traw <= 1.3 && tt / thand <= 2;
  return met ? 0 : 1;
}
