// The examples of the case-language reference (docs/kfile.md) compile: every block fenced as
// `k` goes through casebuild, which must reach its end (status 2) without a finding. A block
// that begins with "!$CODE_UTF8" is a whole case; any other block is a fragment whose lines are
// added, section by section, at the end of the same sections of the last whole case above it
// (a section the case lacks is added at its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "compile/tests/casebuild_run.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kReference = KV_TESTDATA "/../docs/kfile.md";

struct Example {
  int line = 0;  // the line of the reference where the block starts
  Lines text;    // the K-file to compile
};

void PrintTo(const Example& e, std::ostream* os) {
  *os << "docs/kfile.md line " << e.line;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The name of a section header line, upper-cased; empty for any other line.
std::string header(const std::string& l) {
  if (l.empty() || l[0] != '[') return "";
  const std::size_t close = l.find(']');
  return close == std::string::npos ? "" : upper(l.substr(1, close - 1));
}

// The whole case with the fragment's lines added to its sections.
Lines merged(Lines whole, const Lines& fragment) {
  std::string section;
  for (const std::string& l : fragment) {
    if (!header(l).empty()) {
      section = header(l);
      const bool found = std::any_of(whole.begin(), whole.end(),
                                     [&](const std::string& w) { return header(w) == section; });
      if (!found) whole.push_back(l);
      continue;
    }
    EXPECT_FALSE(section.empty()) << "a fragment line before its section: " << l;
    // the end of the section: the next header after its own, or the end of the case
    auto at = std::find_if(whole.begin(), whole.end(),
                           [&](const std::string& w) { return header(w) == section; });
    at = std::find_if(at + 1, whole.end(), [](const std::string& w) { return !header(w).empty(); });
    whole.insert(at, l);
  }
  return whole;
}

// The `k` blocks of the reference, each made a K-file.
std::vector<Example> examples() {
  std::vector<Example> out;
  const Lines doc = kvtest::readlines(kReference);
  Lines whole;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] != "```k") continue;
    Example e;
    e.line = static_cast<int>(i) + 1;
    Lines block;
    for (++i; i < doc.size() && doc[i] != "```"; ++i) block.push_back(doc[i]);
    const bool isWhole = !block.empty() && block[0] == "!$CODE_UTF8";
    if (isWhole) whole = block;
    e.text = isWhole ? block : merged(whole, block);
    out.push_back(e);
  }
  return out;
}

class ReferenceExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReferenceExample, Compiles) {
  const Example& e = GetParam();
  cbtest::Sandbox sb("doc" + std::to_string(e.line));
  std::string text;
  for (const std::string& l : e.text) text += l + "\n";
  sb.file("case.k", text);
  const cbtest::Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2) << text;
  EXPECT_EQ(r.findings, Lines{"case.k :"}) << text;
}

INSTANTIATE_TEST_SUITE_P(Docs, ReferenceExample, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<Example>& p) {
                           return "Line" + std::to_string(p.param.line);
                         });

// The blocks are found, and the first is a whole case that the fragments after it extend.
TEST(ReferenceExamples, BeginWithAWholeCase) {
  const std::vector<Example> all = examples();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].text.at(0), "!$CODE_UTF8");
}

}  // namespace
