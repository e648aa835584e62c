// End-to-end runs of casebuild: reader findings with and without -offline, the value limit
// of a statement, and the error file and listing without -list (test catalogue: "C<N>").
#include <gtest/gtest.h>

#include "ftools/tests/casebuild_run.h"

using cbtest::Finding;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// The K-file that compiles to its end.
const std::string kCase = cbtest::kfile();
// kCase with a statement left open at the end of [Patches] (line 17): the next header, on
// line 18, ends it.
const std::string kOpen = cbtest::kfile({.patches = cbtest::KParts{}.patches + "a = (1, &\n"});

// kCase with the lines put into [Main] after its first statement (they start on line 4).
std::string inmain(const std::string& lines) {
  return cbtest::kfile({.main = "PrefixResFiles = t\n" + lines + "TypeMesh = 1\n"});
}

// A statement of n values "1", ten to a line, continued with "&".
std::string values(int n) {
  std::string s = "x = ";
  for (int i = 1; i <= n; ++i) {
    s += '1';
    if (i == n) break;
    s += i % 10 == 0 ? ", &\n" : ",";
  }
  s += '\n';
  return s;
}

class CasebuildReaderRuns : public ::testing::TestWithParam<Finding> {};

TEST_P(CasebuildReaderRuns, ConsoleErrorFileAndReturnCode) {
  // the arguments of a run follow "case.k -nologo -err:"
  const Finding& t = GetParam();
  Sandbox sb(t.name);
  sb.file("case.k", t.text);
  Lines args = {"case.k", "-nologo", "-err:"};
  args.insert(args.end(), t.args.begin(), t.args.end());
  const Result r = sb.run(args);
  EXPECT_EQ(r.rc, t.rc);
  const Lines want = sb.console(cbtest::marked(t.out, t.rc));
  // an error ends the compile, inside a stage (such as the geometry stage) or outside them;
  // a compile that reaches its end has the stages' own warnings apart
  EXPECT_EQ(t.rc == 8 ? r.findings : r.out, want);
  // the error file gets the same lines (and those of the stages, such as the warning of the
  // default K-file's point patch in a blocked domain); without -list there is no listing
  EXPECT_EQ(cbtest::readlines(sb.work() / "report.log"), r.findings);
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "t.kclst"));
}

const Finding kRuns[] = {
    // outside a section -offline changes nothing: there is no header to count from
    {"offline_outside", kOpen, {"-offline"}, 8, {"case.k(18) : C44"}},
    {"outside", kOpen, {}, 8, {"case.k(18) : C44"}},
    // in a macro-sub file the lines count in that file, from its header with -offline
    {"macrosub", "[Macro Sub]\nBad(A)\n" + kCase, {}, 8, {"<etc>/bad.km(3) : {Main}: C44"}},
    {"offline_macrosub",
     "[Macro Sub]\nBad(A)\n" + kCase,
     {"-offline"},
     8,
     {"<etc>/bad.km(-1) : {Main}: C44"}},
    // a statement takes 201 values; the error carries the statement's last line
    {"values_201", inmain(values(201)), {}, 2, {}},
    {"values_202", inmain(values(202)), {}, 8, {"case.k(24) : {Main}: C45"}},
    {"offline_values_202", inmain(values(202)), {"-offline"}, 8, {"case.k(-22) : {Main}: C45"}},
    // the other findings of a statement, inside a section
    {"namepart", inmain("Name)1( = 2\n"), {}, 8, {"case.k(4) : {Main}: C46"}},
    {"argument", inmain("Name(1 + qq) = 2\n"), {}, 8, {"case.k(4) : {Main}: C47C3 (QQ)"}},
    {"continued", inmain("a = 1, &\n! comment\n\n(2\n"), {}, 8, {"case.k(7) : {Main}: C44"}},
    // a line is read up to column 128: the unbalanced bracket beyond it is not seen
    {"column_128", inmain("a = 1 " + std::string(122, ' ') + "(\n"), {}, 2, {}},
    {"column_127",
     inmain("a = 1 " + std::string(121, ' ') + "(\n"),
     {},
     8,
     {"case.k(4) : {Main}: C44"}},
    // a section the K-file lacks: the search reads to the end of the file
    {"nosection",
     kCase.substr(0, kCase.find("[Special Data]")),
     {},
     8,
     {"case.k(5) : {Solver}: C41 \"Solver\""}},
};

INSTANTIATE_TEST_SUITE_P(All, CasebuildReaderRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& i) { return std::string(i.param.name); });

// An output named like the K-file never replaces it: the error file is then not written,
// and a compiled case of the K-file's name is message 58.
TEST(CasebuildOutputs, NoOutputReplacesTheKFile) {
  {
    Sandbox sb("err_is_kfile");
    sb.file("case.k", kCase);
    const Result r = sb.run({"case.k", "-nologo", "-err:./case.k"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, (Lines{"case.k :"}));
    EXPECT_EQ(cbtest::readbytes(sb.work() / "case.k"), kCase);
  }
  {
    Sandbox sb("kid_is_kfile");
    sb.file("t.kid", kCase);
    const Result r = sb.run({"t.kid", "-nologo", "-list"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.out, (Lines{"t.kid :", "Error: t.kid(7) : C58"}));
    EXPECT_EQ(cbtest::readbytes(sb.work() / "t.kid"), kCase);
  }
}

}  // namespace
