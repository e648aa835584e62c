// The records of kvrecord (ftools/tests/kvrecord/main.cpp), the stand-in that tests start in
// place of another program: how it was started and the bytes of the files it was given.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

struct KvRecord {
  int pid = 0;
  double time = 0;  // seconds since the epoch
  std::string cwd;
  std::vector<std::string> argv;                           // the program's name first
  std::vector<std::pair<std::string, std::string>> files;  // argument, bytes
};

// The records of a log in their order; a record cut short ends the list.
inline std::vector<KvRecord> readKvRecords(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  const std::string t{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<KvRecord> out;
  std::size_t at = 0;
  const auto line = [&](std::string& l) {
    const std::size_t e = t.find('\n', at);
    if (e == std::string::npos) return false;
    l = t.substr(at, e - at);
    at = e + 1;
    return true;
  };
  const auto value = [](const std::string& l, const char* key) {
    const std::string k = std::string(key) + " ";
    return l.rfind(k, 0) == 0 ? l.substr(k.size()) : std::string();
  };
  std::string l;
  while (line(l)) {
    KvRecord r;
    r.pid = std::atoi(value(l, "kvrecord").c_str());
    bool whole = false;
    while (line(l)) {
      if (l == "end") {
        whole = true;
        break;
      }
      if (l.rfind("time ", 0) == 0) r.time = std::atof(value(l, "time").c_str());
      if (l.rfind("cwd ", 0) == 0) r.cwd = value(l, "cwd");
      if (l.rfind("arg ", 0) == 0) r.argv.push_back(value(l, "arg"));
      if (l.rfind("file ", 0) == 0) {
        const std::string v = value(l, "file");
        const std::size_t sp = v.rfind(' ');
        if (sp == std::string::npos) return out;
        const std::size_t n = std::strtoull(v.c_str() + sp + 1, nullptr, 10);
        if (at + n > t.size()) return out;
        r.files.emplace_back(v.substr(0, sp), t.substr(at, n));
        at += n + 1;
      }
    }
    if (!whole) break;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace kvtest
