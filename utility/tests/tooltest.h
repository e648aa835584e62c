// What the tests of the small console tools share: a program of the install tree run in a
// folder with a chosen environment, its console caught.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace tooltest {

struct Run {
  int status = -1;
  std::string out;  // standard output and standard error
};

// bin/<program> with the arguments in the folder dir (its console caught in dir/console.txt),
// with this process's environment, less the variables named in unset, plus those of set
// ("NAME=value").
inline Run run(const std::string& program, std::vector<std::string> args,
               const std::filesystem::path& dir, const std::vector<std::string>& set = {},
               const std::vector<std::string>& unset = {}) {
  args.insert(args.begin(), std::string(KV_BIN) + "/" + program);
  std::vector<std::string> drop = unset;
  for (const std::string& s : set) drop.push_back(s.substr(0, s.find('=')));
  std::vector<std::string> env = kvtest::environWithout(drop);
  env.insert(env.end(), set.begin(), set.end());
  const std::filesystem::path console = dir / "console.txt";
  Run r;
  r.status = kvtest::spawnWait(std::move(args), env, dir, console, console);
  r.out = kvtest::bytesOf(console.string());
  std::filesystem::remove(console);
  return r;
}

// The names in the folder, in byte order.
inline std::vector<std::string> names(const std::filesystem::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

}  // namespace tooltest
