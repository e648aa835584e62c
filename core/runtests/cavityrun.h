// The example cavity as the whole-run tests of the results files use it: compiled by casebuild
// with lines of the K-file replaced or added, run by hydrocore serially or under mpirun, and its
// results and restart files read back by the format's own reader or written for a start.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "casefile/krs.h"
#include "core/runtests/sandbox.h"
#include "os/atOS.h"

namespace runtest {

inline const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// One KRS file as its own reader sees it: the header and the PHI variable records (with users,
// the saved user variables' after them).
struct Krs {
  cf::KrsHeader h;
  std::vector<std::vector<float>> vars;
};

inline Krs readKrs(const fs::path& file, bool users = false) {
  Krs k;
  os::Unit u;
  const int form = cf::krsOpen(u, file.string());
  EXPECT_NE(form, 0) << file;
  if (form == 0) return k;
  cf::KrsUnitIn in(u, form == 1);
  EXPECT_TRUE(cf::krsReadHeader(in, k.h)) << file;
  for (std::int32_t i = 0; i < k.h.Head.NoPHI + (users ? k.h.Head.NoSavedUSER : 0); ++i) {
    std::vector<float> v(static_cast<std::size_t>(cf::krsVariableSize(k.h.Head)));
    EXPECT_TRUE(cf::krsReadVariable(in, k.h.Head, v)) << file;
    k.vars.push_back(v);
  }
  return k;
}

// Writes k as a binary KRS file of a structured grid: the header, then each variable whole
// (a binary file has no record marks, so this is the file its line records give).
inline void writeKrs(const fs::path& file, const Krs& k) {
  os::Unit u;
  ASSERT_TRUE(u.open_binary(file.string(), os::OpenStatus::Replace)) << file;
  cf::KrsUnitOut out(u, true);
  ASSERT_TRUE(cf::krsWriteHeader(out, k.h, true)) << file;
  for (const std::vector<float>& v : k.vars) ASSERT_TRUE(out.reals(std::span<const float>(v)));
}

inline std::string bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example cavity with lines replaced (whole lines of the K-file; a replacement may hold
// several lines) and lines added after [Main], compiled in the sandbox.
inline void compileCavity(const Sandbox& s,
                          const std::vector<std::pair<std::string, std::string>>& edits,
                          const std::string& mainLines = "") {
  std::string text;
  for (std::string l : readlines(fs::path(KV_TESTDATA) / ".." / "examples/cavity/cavity.k")) {
    for (const auto& [from, to] : edits)
      if (l == from) l = to;
    text += l + "\n";
    if (l == "[Main]") text += mainLines;
  }
  s.file("cavity.k", text);
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
}

inline Ran runCavity(const Sandbox& s, int ranks) {
  return s.run(kHydrocore, ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"}, ranks);
}

// The value after `label` on the last listing line that has it (NaN when none).
inline double listed(const Lines& lst, const std::string& label) {
  for (auto l = lst.rbegin(); l != lst.rend(); ++l) {
    const std::size_t at = l->find(label);
    if (at == std::string::npos) continue;
    std::istringstream in(l->substr(at + label.size()));
    double v = std::nan("");
    in >> v;
    return v;
  }
  return std::nan("");
}

// The sweep at which the steady run's listing reports convergence (message 71), or 0 when
// it reports none.
inline int convergedAt(const Sandbox& s, const std::string& listing = "cavity.lst") {
  static const std::regex converged(R"( Solver :-\) C71 +(\d+))");
  for (const std::string& l : readlines(s.work() / listing)) {
    std::smatch m;
    if (std::regex_match(l, m, converged)) return std::stoi(m[1]);
  }
  return 0;
}

inline const std::pair<std::string, std::string> kInitMoving = {"Init(\"UGX\") = 0",
                                                                "Init(\"UGX\") = 0.25"};
// No variable solved: the fields keep their initial or restored values through the run, so a
// test of the files sees exactly the values it started from.
inline const std::pair<std::string, std::string> kFrozen = {
    "Init(\"UGY\") = 0",
    "Init(\"UGY\") = 0\nSolved(\"PF\") = F\nSolved(\"UGX\") = F\nSolved(\"UGY\") = F"};
inline const std::pair<std::string, std::string> kUnsteady = {"IsSteady = T", "IsSteady = F"};

// A time grid of steps of 0.1 from 0 to `end`, results every 0.2. The run steps while the
// time has not passed `end` (a real32 value).
inline std::pair<std::string, std::string> timeGrid(const std::string& end) {
  return {"[XR Grid]", "[Time Grid]\nTZone(0, " + end + ", 0.1, 0.2, 0)\n[XR Grid]"};
}

}  // namespace runtest
