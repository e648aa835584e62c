// Formatted text against gfortran's own output: testdata/fformat/write_cases.txt holds the
// records gfortran wrote for each format and value (made by testdata/fformat/gen.py).
#include "ftools/fformat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

using ft::FArg;
using ft::FFormat;
using ft::FReadStatus;

struct Value {
  char type;
  std::string text;
};

struct WriteCase {
  int line = 0;
  std::string format;
  std::vector<Value> values;
  std::vector<std::string> records;
};

std::vector<WriteCase> load_write_cases() {
  std::ifstream in(std::string(KV_TESTDATA) + "/fformat/write_cases.txt", std::ios::binary);
  std::vector<WriteCase> cases;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.size() < 2 || line[1] != '\t') continue;
    std::string rest = line.substr(2);
    if (line[0] == 'F') {
      cases.push_back(WriteCase{n, rest, {}, {}});
    } else if (line[0] == 'V') {
      cases.back().values.push_back(Value{rest[0], rest.substr(2)});
    } else if (line[0] == 'O') {
      cases.back().records.push_back(rest);
    }
  }
  return cases;
}

FArg to_arg(const Value& v) {
  switch (v.type) {
    case 'i':
      return static_cast<std::int64_t>(std::stoll(v.text));
    case 'r':
      return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(v.text, nullptr, 16)));
    case 'd':
      return std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(v.text, nullptr, 16)));
    case 'l':
      return v.text == "T";
    default:
      return std::string_view(v.text);
  }
}

std::string describe(const WriteCase& c) {
  std::ostringstream s;
  s << "case at write_cases.txt:" << c.line << " format " << c.format << " values";
  for (const Value& v : c.values) s << ' ' << v.type << ':' << v.text;
  return s.str();
}

TEST(FFormatWrite, MatchesGfortranTable) {
  std::vector<WriteCase> cases = load_write_cases();
  ASSERT_GT(cases.size(), 1000u);
  std::map<std::string, FFormat> formats;
  int failures = 0;
  std::map<std::string, int> per_format;
  for (const WriteCase& c : cases) {
    std::vector<FArg> args;
    for (const Value& v : c.values) args.push_back(to_arg(v));
    std::vector<std::string> got;
    if (c.format == "*") {
      got.push_back(ft::listwrite(args));
    } else {
      auto it = formats.find(c.format);
      if (it == formats.end()) it = formats.emplace(c.format, FFormat(c.format)).first;
      got = ft::fwrite_records(it->second, args);
    }
    if (got != c.records) ++per_format[c.format];
    if (got != c.records && ++failures <= 40) {
      std::string g, e;
      for (auto& r : got) g += "[" + r + "]";
      for (auto& r : c.records) e += "[" + r + "]";
      ADD_FAILURE() << describe(c) << "\n  got      " << g << "\n  expected " << e;
    }
  }
  for (auto& [f, n] : per_format) ADD_FAILURE() << n << " failures with format " << f;
  EXPECT_EQ(failures, 0);
}


// ---------------------------------------------------------------------------------------
// Reading, against gfortran's reads of the same records (read_cases.txt).

struct ReadCase {
  int line = 0;
  std::string format;
  std::vector<std::string> lines;
  std::vector<std::string> targets;
  std::string status;
  std::vector<std::string> values;
};

std::vector<ReadCase> load_read_cases() {
  std::ifstream in(std::string(KV_TESTDATA) + "/fformat/read_cases.txt", std::ios::binary);
  std::vector<ReadCase> cases;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.size() < 2 || line[1] != '\t') continue;
    std::string rest = line.substr(2);
    switch (line[0]) {
      case 'R': cases.push_back(ReadCase{n, rest, {}, {}, {}, {}}); break;
      case 'L': cases.back().lines.push_back(rest); break;
      case 'T': cases.back().targets.push_back(rest); break;
      case 'S': cases.back().status = rest; break;
      case 'X': cases.back().values.push_back(rest); break;
    }
  }
  return cases;
}

// Targets of one read, starting from the values the generator gives its variables.
struct Targets {
  std::int32_t i4[20];
  std::int16_t i2[20];
  std::int8_t i1[20];
  std::int64_t i8[20];
  float r4[20];
  double r8[20];
  bool l[20];
  std::string c3[20], c8[20];
  std::vector<ft::FRef> refs;

  explicit Targets(const std::vector<std::string>& types) {
    for (int k = 0; k < 20; ++k) {
      i4[k] = i2[k] = i1[k] = -99;
      i8[k] = -99;
      r4[k] = -99.0f;
      r8[k] = -99.0;
      l[k] = true;
      c3[k] = "zz ";
      c8[k] = "zz      ";
    }
    std::map<std::string, int> used;
    for (const std::string& t : types) {
      int k = used[t]++;
      if (t == "i4") refs.emplace_back(&i4[k]);
      if (t == "i2") refs.emplace_back(&i2[k]);
      if (t == "i1") refs.emplace_back(&i1[k]);
      if (t == "i8") refs.emplace_back(&i8[k]);
      if (t == "r4") refs.emplace_back(&r4[k]);
      if (t == "r8") refs.emplace_back(&r8[k]);
      if (t == "l") refs.emplace_back(&l[k]);
      if (t == "c3") refs.emplace_back(ft::FText{&c3[k], 3});
      if (t == "c8") refs.emplace_back(ft::FText{&c8[k], 8});
    }
  }

  // The value of target n as the generator prints it.
  std::string text(std::size_t n) const {
    char buf[40];
    const ft::FRef& r = refs[n];
    if (auto p = std::get_if<std::int32_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int16_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int8_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int64_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<float*>(&r)) {
      std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<std::uint32_t>(**p));
      return buf;
    }
    if (auto p = std::get_if<double*>(&r)) {
      std::snprintf(buf, sizeof buf, "%016llX",
                    static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(**p)));
      return buf;
    }
    if (auto p = std::get_if<bool*>(&r)) return **p ? "T" : "F";
    return "[" + *std::get<ft::FText>(r).s + "]";
  }
};

const char* status_name(FReadStatus s) {
  return s == FReadStatus::Ok ? "Ok" : s == FReadStatus::End ? "End" : "Error";
}

TEST(FFormatRead, MatchesGfortranTable) {
  std::vector<ReadCase> cases = load_read_cases();
  ASSERT_GT(cases.size(), 100u);
  for (const ReadCase& c : cases) {
    Targets t(c.targets);
    ft::LinesSource src(c.lines);
    FReadStatus st = c.format == "*" ? ft::listread(src, t.refs)
                                     : ft::fread(FFormat(c.format), src, t.refs);
    std::string where = "case at read_cases.txt:" + std::to_string(c.line) + " format " + c.format;
    for (auto& l : c.lines) where += " [" + l + "]";
    EXPECT_STREQ(status_name(st), c.status.c_str()) << where;
    // after an error Fortran leaves the targets undefined; otherwise they must agree
    if (c.status == "Error" || st != FReadStatus::Ok) continue;
    for (std::size_t n = 0; n < t.refs.size(); ++n) EXPECT_EQ(t.text(n), c.values[n]) << where;
  }
}

}  // namespace
