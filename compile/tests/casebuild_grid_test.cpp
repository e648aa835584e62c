// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") for the grid sections
// of a structured case: the findings of the zone reader and the axis builder, and the grid
// counts and cells the compiled case takes from the grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftools/tests/casebuild_run.h"

using cbtest::CasebuildGridFindings;
using cbtest::Finding;
using cbtest::kfile;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// The default K-file with the grid sections after it: their first line is line 14.
std::string withgrid(const std::string& sections) {
  return kfile({.tail = sections});
}

// The lines of want that the section lacks.
Lines missing(const Lines& section, const Lines& want) {
  Lines out;
  for (const std::string& l : want)
    if (std::find(section.begin(), section.end(), l) == section.end()) out.push_back(l);
  return out;
}

std::string zones(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Zone(" + std::to_string(i) + ") = 1, 1, 1, 1\n";
  return s;
}

}  // namespace

TEST_P(CasebuildGridFindings, DiagnosticLines) {
  const Finding& f = GetParam();
  Sandbox sb(std::string("grid_") + f.name);
  sb.file("case.k", f.text);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, f.rc);
  EXPECT_EQ(r.findings, sb.console(cbtest::marked(f.out, f.rc)));
}

namespace {

const Finding kFindings[] = {
    {"too_many_zones",
     withgrid("[XR Grid]\n" + zones(257)),
     {},
     8,
     {"case.k(271) : {XR Grid}: C37"}},
    {"three_values",
     withgrid("[XR Grid]\nZone(1) = 1, 2, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C38"}},
    {"nameless_three_values",
     withgrid("[XR Grid]\n zone(1, 2, 1)\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C38"}},
    {"five_values",
     withgrid("[YFI Grid]\nZone(1) = 1, 2, 1, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {YFI Grid}: C38"}},
    // a bracketed formula at the end of the values is a value, not a qualifier
    {"bracket_last",
     withgrid("[XR Grid]\nZone(1) = 1, 2, 1, INT(1.2), 5\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C38"}},
    {"formula",
     withgrid("[ZZ Grid]\nZone(1) = 1, 2/0, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: Zone :C7"}},
    {"unknown_name",
     withgrid("[ZZ Grid]\nZone(1) = Len, 2, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: Zone :C3 (LEN)"}},
    {"kind_4",
     withgrid("[XR Grid]\nZone(1) = 1, 2, 1, 1\nZone(2) = 1, 2, 1, 4\n"),
     {},
     8,
     {"case.k(16) : {XR Grid}: C177 \"ZONE(2)\""}},
    {"kind_negative",
     withgrid("[ZZ Grid]\nzone = 1, 2, 1, -1\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: C177 \"ZONE\""}},
    {"tanh_without_parameter",
     withgrid("[YFI Grid]\nZone(3) = 1, 2, 0, 3\n"),
     {},
     8,
     {"case.k(15) : {YFI Grid}: C178 \"ZONE(3)\""}},
    {"no_cells",
     withgrid("[XR Grid]\nZone(1) = 1, 0, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C179 \"ZONE(1)\""}},
    // a length whose cells' volumes and areas would overflow: 1E30 gave NaN volumes
    {"zone_overflow",
     withgrid("[XR Grid]\nZone(1) = 1E30, 2, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C134 \"ZONE(1)\""}},
    {"zone_not_finite",
     withgrid("[YFI Grid]\nZone(1) = 1, 2, 1, 1\nZone(2) = 1E38 * 1E38, 2, 1, 1\n"),
     {},
     8,
     {"case.k(16) : {YFI Grid}: C134 \"ZONE(2)\""}},
    {"cells_round_to_0",
     withgrid("[XR Grid]\nZone(1) = 1, 0.4, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C179 \"ZONE(1)\""}},
    {"negative_cells",
     withgrid("[XR Grid]\nZone(1) = 1, -3, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C179 \"ZONE(1)\""}},
    // a degenerate axis given by two zones
    {"degenerate_two_zones",
     withgrid("[XR Grid]\nZone(1) = 1, 1, 1, 1\nZone(2) = 1, 0, 1, 1\n"),
     {},
     8,
     {"case.k(16) : {XR Grid}: C179 \"ZONE(2)\""}},
    {"too_many_cells",
     withgrid("[XR Grid]\nZone(1) = 1, 3E9, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C68 Grid arrays"}},
    // a grid no memory holds (some 6E15 bytes) is refused before its arrays are allocated,
    // at the zone that makes it too large
    {"more_cells_than_memory",
     withgrid("[XR Grid]\nZone(1) = 1, 1000, 1, 1\n[YFI Grid]\nZone(1) = 1, 1000, 1, 1\n"
              "[ZZ Grid]\nZone(1) = 1, 2E9, 1, 1\n"),
     {},
     8,
     {"case.k(19) : {ZZ Grid}: C68 Grid arrays"}},
    // a zone of negative length: its cells have negative sizes; the finding names the zone's
    // statement
    {"negative_size",
     withgrid("[XR Grid]\nZone(1) = 1, 2, 1, 1\nZone(2) = -2, 2, 1, 1\nZone(3) = 1, 2, 1, 1\n"),
     {},
     8,
     {"case.k(16) : {XR Grid}: C96"}},
    {"zero_size_in_z",
     withgrid("[ZZ Grid]\nZone(1) = 0, 3, 1, 1\n[XR Grid]\nZone(1) = 1, 1, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: C96"}},
};

INSTANTIATE_TEST_SUITE_P(All, CasebuildGridFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CasebuildGrid, NewZoneFindingsInTheShippedCatalogue) {
  const struct {
    const char* zone;
    std::string line;
  } cases[] = {
      {"Zone(1) = 1, 2, 1, 5",
       "case.k(15) : {XR Grid}: Grid zone: the distribution kind must be 0, 1, 2 or 3: "
       "\"ZONE(1)\""},
      {"Zone(1) = 1, 2, 0, 3",
       "case.k(15) : {XR Grid}: Grid zone: distribution kind 3 needs a parameter other than 0: "
       "\"ZONE(1)\""},
      {"Zone(1) = 1, 0, 1, 1",
       "case.k(15) : {XR Grid}: Grid zone: the number of cells must be 1 or more: \"ZONE(1)\""},
  };
  for (const auto& c : cases) {
    Sandbox sb("grid_english");
    cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=en\n");
    sb.file("case.k", withgrid(std::string("[XR Grid]\n") + c.zone + "\n"));
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.out, (Lines{"case.k :", cbtest::error(c.line)}));
  }
}

TEST(CasebuildGrid, NamelessZonesCompileAsNamedOnes) {
  // the form casewright writes, with the laws by their names, and casebuild's own
  const std::string nameless =
      "[XR Grid]\nRIN = 0\n zone(1,3,1.2,ASYM)\n zone(2,4,1,SYM)\n[YFI Grid]\n"
      " zone(0.5,4,-1.5,DNS_TANH)\n[ZZ Grid]\n zone(1,5,1,DNS_COS)\n";
  const std::string named =
      "[XR Grid]\nZone(1) = 1, 3, 1.2, 1\nZone(2) = 2, 4, 1, 0\n[YFI Grid]\n"
      "Zone(1) = 0.5, 4, -1.5, 3\n[ZZ Grid]\nZone(1) = 1, 5, 1, 2\n";
  const auto compiled = [](const std::string& name, const std::string& grid) {
    Sandbox sb(name);
    sb.file("case.k", kfile({.phi = "Used(P, UGX, UGY, UGZ)\n", .tail = grid}));
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 2) << name;
    return std::make_pair(cbtest::readbytes(sb.work() / "t.kgr"),
                          cbtest::readlines(sb.work() / "t.kid"));
  };
  const auto a = compiled("grid_nameless", nameless);
  const auto b = compiled("grid_named", named);
  EXPECT_GT(a.first.size(), 100u);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(CasebuildGrid, CompiledCaseTakesItsCountsAndCellsFromTheGrid) {
  Sandbox sb("grid_counts");
  // X: three cells of 1/3 from 0; Y: no section (one cell); Z: 2 cells from 0 to 4
  sb.file("case.k",
          kfile({.phi = "Used(P, UGX, UGY, UGZ)\n",
                 .solver = "XpfZERO = 2/3\nYpfZERO = 7\nZpfZERO = 2\n",
                 .control = "MonX = 0.5\nMonZ = 3.99\n",
                 .tail = "[XR Grid]\nZone(1) = 1, 3, 1, 1\n[ZZ Grid]\nZone(1) = 4, 2, 1, 0\n"}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(missing(cbtest::section(kid, "[MAIN]"), {"NX,0,5", "NY,0,1", "NZ,0,4"}), Lines{});
  // the reference point on the X face between cells 3 and 4 takes cell 4, on the Z face
  // between cells 2 and 3 cell 3; the monitor point inside cell 3 along X, near the end of Z
  // in the last cell
  EXPECT_EQ(
      missing(cbtest::section(kid, "[SOLVER]"), {"IXPFZERO,0,4", "IYPFZERO,0,1", "IZPFZERO,0,3"}),
      Lines{});
  EXPECT_EQ(missing(cbtest::section(kid, "[CONTROL]"), {"IMONX,0,3", "IMONY,0,1", "IMONZ,0,3"}),
            Lines{});
  // a velocity along a degenerate axis has no staggered position
  EXPECT_EQ(
      missing(cbtest::section(kid, "[PHI VARIABLES]"), {"PPOINT,2,1", "PPOINT,3,0", "PPOINT,4,3"}),
      Lines{});
}

}  // namespace
