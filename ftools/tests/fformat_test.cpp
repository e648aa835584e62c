// Formatted text against gfortran's own output: testdata/fformat/write_cases.txt holds the
// records gfortran wrote for each format and value (made by testdata/fformat/gen.py).
#include "ftools/fformat.h"

#include <gtest/gtest.h>

#include <bit>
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

}  // namespace
