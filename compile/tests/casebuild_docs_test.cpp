// The examples of the case-language reference (docs/kfile.md) and of the guide to the octree
// grid (docs/octree.md) compile: every block fenced as `k` goes through casebuild, which must
// reach its end (status 2), a case on the structured grid without a finding (the unstructured
// grid's stages print their counts and the quality warnings of cut cells). A block that begins
// with "!$CODE_UTF8" is a whole case; any other block is a fragment whose lines are added,
// section by section, at the end of the same sections of the last whole case above it in the
// same document (a section the case lacks is added at its end). The contours and surfaces of
// the examples (examples/*/*.2gr, *.stl) lie beside every case.
//
// The key table of [Unstructed Cartesian Grid] in docs/kfile.md names exactly the keys that
// casebuild reads in that section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "compile/cousGEO.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/docs_examples.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using cbtest::Example;
using cbtest::examples;
using cbtest::kDocs;
using cbtest::kDocuments;
using cbtest::upper;

// Whether the K-file builds the unstructured grid (TypeMesh 3 or 4).
bool unstructured(const Lines& text) {
  for (const std::string& l : text) {
    std::string u = upper(l);
    u.erase(std::remove(u.begin(), u.end(), ' '), u.end());
    if (u.rfind("TYPEMESH=3", 0) == 0 || u.rfind("TYPEMESH=4", 0) == 0) return true;
  }
  return false;
}

// The geometry files of the examples, copied beside a case.
void geometry(const cbtest::Sandbox& sb) {
  for (const fs::path& f : cbtest::exampleGeometry())
    fs::copy_file(f, sb.work() / f.filename(), fs::copy_options::overwrite_existing);
}

class ReferenceExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReferenceExample, Compiles) {
  const Example& e = GetParam();
  cbtest::Sandbox sb("doc" + std::to_string(e.line));
  geometry(sb);
  std::string text;
  for (const std::string& l : e.text) text += l + "\n";
  sb.file("case.k", text);
  const cbtest::Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2) << text;
  if (!unstructured(e.text)) {
    EXPECT_EQ(r.findings, Lines{"case.k :"}) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, ReferenceExample, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<Example>& p) {
                           std::string doc = p.param.doc.substr(0, p.param.doc.find('.'));
                           doc[0] = static_cast<char>(std::toupper(doc[0]));
                           return doc + "Line" + std::to_string(p.param.line);
                         });

// The blocks are found in each document, and its first is a whole case that the fragments
// after it extend.
TEST(ReferenceExamples, BeginWithAWholeCase) {
  const std::vector<Example> all = examples();
  for (const char* name : kDocuments) {
    const auto first =
        std::find_if(all.begin(), all.end(), [&](const Example& e) { return e.doc == name; });
    ASSERT_NE(first, all.end()) << name;
    EXPECT_EQ(first->text.at(0), "!$CODE_UTF8") << name;
  }
}

// The names in backquotes in the first column of the key table of the section "## Unstructed
// Cartesian Grid" of docs/kfile.md.
std::set<std::string> documentedGridKeys() {
  std::set<std::string> keys;
  bool in = false;
  for (const std::string& l : kvtest::readlines(kDocs / "kfile.md")) {
    if (l.rfind("## ", 0) == 0) in = l == "## Unstructed Cartesian Grid";
    if (!in || l.rfind("| `", 0) != 0) continue;
    const std::string cell = l.substr(1, l.find('|', 1) - 1);
    for (std::size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
      const std::size_t b = cell.find('`', a + 1);
      if (b == std::string::npos) break;
      keys.insert(cell.substr(a + 1, b - a - 1));
      a = b;
    }
  }
  return keys;
}

TEST(ReferenceExamples, GridKeyTableNamesTheKeysCasebuildReads) {
  std::set<std::string> read;
  for (const std::string_view k : co::cousUnstructuredKeyNames()) read.emplace(k);
  const std::set<std::string> documented = documentedGridKeys();
  std::vector<std::string> missing, unknown;
  std::set_difference(read.begin(), read.end(), documented.begin(), documented.end(),
                      std::back_inserter(missing));
  std::set_difference(documented.begin(), documented.end(), read.begin(), read.end(),
                      std::back_inserter(unknown));
  EXPECT_TRUE(missing.empty()) << "read by casebuild, not in the table: "
                               << ::testing::PrintToString(missing);
  EXPECT_TRUE(unknown.empty()) << "in the table, not read by casebuild: "
                               << ::testing::PrintToString(unknown);
}

}  // namespace
