// Small helpers shared by the tests of the core library and the programs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ftools/atTOOLS.h"

namespace kvtest {

// A fresh folder under the system temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kvtest_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string root() const { return path_.string() + "/"; }  // as a folder prefix
  // Writes the bytes to a file below the folder (making its folders); returns its path.
  std::string write(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) environment variables for one test and restores them.
class EnvGuard {
 public:
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (saved_.end() == std::find_if(saved_.begin(), saved_.end(),
                                     [&](const auto& s) { return s.first == name; })) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The bytes of a file ("" when it cannot be read).
inline std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Windows or the Linux rules.
inline ft::OsRule rules(bool win) {
  return win ? ft::OsRule::Win : ft::OsRule::Linux;
}

// A name made of a letter and a number (built without operator+, which GCC 12 warns about).
inline std::string numbered(char c, int k) {
  std::string s = std::to_string(k);
  s.insert(s.begin(), c);
  return s;
}

// CharCode of a formula as the compiler writes it: 32-character records, the record count,
// the number of string constants, the constants, then one token record (" o#+", " c#1", ...).
inline std::string pad32(std::string s) {
  s.resize(32, ' ');
  return s;
}
inline std::string countRecord(int n) {
  char b[40];
  std::snprintf(b, sizeof b, " %11d", n);
  return pad32(b);
}
inline std::vector<std::string> cc(const std::vector<std::string>& strs,
                                   const std::vector<std::string>& toks) {
  std::vector<std::string> r{countRecord(static_cast<int>(2 + strs.size() + toks.size())),
                             countRecord(static_cast<int>(strs.size()))};
  for (const auto& s : strs) r.push_back(pad32(s));
  for (const auto& t : toks) r.push_back(pad32(" " + t));
  return r;
}
inline std::vector<std::string> cc(const std::vector<std::string>& toks) {
  return cc({}, toks);
}

}  // namespace kvtest
