// What the tests of the small tools share: a fresh folder, small files, and a run of a staged
// tool in a folder with its console and exit status.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"

namespace runtool {

namespace fs = std::filesystem;

// A fresh folder of its own for one test of the tool.
inline fs::path scratch(const std::string& tool, const std::string& name) {
  const fs::path d = fs::temp_directory_path() / (tool + "_" + std::to_string(::getpid())) / name;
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

// The staged tool with the arguments in the folder dir, under the Linux rules or, with
// kvoros "win", the Windows rules; env sets variables ("NAME=value"), each in place of the
// one this process has.
inline Run run(const std::string& tool, const fs::path& dir, std::vector<std::string> args,
               const std::string& kvoros = "", const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), std::string(KV_BIN) + "/" + tool);
  std::vector<std::string> replaced{"KVOROS"};
  for (const std::string& v : env) replaced.push_back(v.substr(0, v.find('=')));
  std::vector<std::string> e = kvtest::environWithout(replaced);
  if (!kvoros.empty()) e.push_back("KVOROS=" + kvoros);
  e.insert(e.end(), env.begin(), env.end());
  const fs::path console = dir / (tool + "_console.txt");
  Run r;
  r.status = kvtest::spawnWait(args, e, dir, console, console);
  r.out = readfile(console);
  fs::remove(console);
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

}  // namespace runtool
