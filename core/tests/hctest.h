// Helpers of the solver's in-process tests: a context set up as the start-up leaves it, and the
// stops and console lines of the routines that end the program.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/acContext.h"
#include "core/acError.h"
#include "core/acIO.h"
#include "ftools/atStop.h"

namespace hctest {

// The tools' start-up state of the test install tree, whose catalogue gives text N as "C<N>".
inline ft::Tools testtools() {
  ft::Tools t;
  t.pathkvor = std::string(KV_TESTSTAGE) + "/";
  t.lang = "tt";
  return t;
}

// A serial context with the unit table set up and the test catalogue read.
inline void setup(hc::HcContext& c) {
  hc::acInitUnits(c.units);
  c.tools = testtools();
  hc::acReadMessages(c);
}

inline std::vector<std::string> splitlines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

inline std::vector<std::string> readlines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return splitlines(s.str());
}

// Makes the folder the working folder for its lifetime, then returns to the previous one.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& p) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(saved_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// How a call ended: the stop code (INT_MIN when it returned) and its console lines.
struct Ended {
  int code = INT_MIN;
  std::vector<std::string> console;
};

template <class F>
Ended run(F f) {
  Ended e;
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const ft::StopError& s) {
    e.code = s.code;
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  e.console = splitlines(testing::internal::GetCapturedStdout());
  return e;
}

// The elapsed-time line the finish writes last into the listing (test catalogue).
inline const char* kElapsedLine = R"( C30 = \d{3}\.\d{2}\.\d{2}:\d{3})";

}  // namespace hctest
