// End-to-end runs of casebuild with the METIS orders on the octree cavity of the examples
// (AlgoSFC 1): the sub-domain file against the grid file, and METIS's own command-line programs
// (gpmetis, ndmetis) on the same graph, written from the grid file in the numbering before the
// reordering without repeated neighbours, as the oracles of the partition and of the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvspawn.h"

using cbtest::Result;
using cbtest::Sandbox;
namespace fs = std::filesystem;

namespace {

using Edges = std::set<std::pair<std::int32_t, std::int32_t>>;

// The cavity of examples/cavityoct ordered by METIS.
std::string cavity() {
  std::ifstream in(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find("MaxLevel = 2\n");
  EXPECT_NE(at, std::string::npos);
  return text.insert(at, "AlgoSFC = 1\n");
}

struct Compiled {
  Result r;
  cf::KgrUnstructured grid;
  std::vector<std::int32_t> New, Old;
  Edges edges;  // cells joined by a face, in the new numbering, smaller first, once
};

Compiled compile(const Sandbox& sb, const std::string& p) {
  sb.file("cavityoct.k", cavity());
  Compiled run;
  run.r = sb.run({"cavityoct.k", "-nologo", "-nogenf90", p});
  EXPECT_EQ(run.r.rc, 2) << ::testing::PrintToString(run.r.findings);
  os::Unit u;
  const int form = cf::kgrOpen(u, (sb.work() / "cavityoct.kgr").string());
  cf::KgrHeader h;
  EXPECT_TRUE(form != 0 && cf::readKgrHeader(u, h, form == 1) &&
              cf::readKgrUnstructured(u, h, run.grid, form == 1));
  EXPECT_TRUE(cf::readCord((sb.work() / "cavityoct.cord").string(), run.New, run.Old));
  for (const cf::KgrUsFace& f : run.grid.faces)
    if (f.ints[0] != 0 && f.ints[1] != 0 && f.ints[0] != f.ints[1])
      run.edges.insert(std::minmax(f.ints[0], f.ints[1]));
  return run;
}

// The graph in METIS's file form, in the numbering before the reordering.
void writeMetisGraph(const Compiled& run, const fs::path& file) {
  const std::size_t n = run.New.size();
  std::vector<std::set<std::int32_t>> rows(n);
  for (const auto& [a, b] : run.edges) {
    const std::int32_t oa = run.Old[static_cast<std::size_t>(a - 1)];
    const std::int32_t ob = run.Old[static_cast<std::size_t>(b - 1)];
    rows[static_cast<std::size_t>(oa - 1)].insert(ob);
    rows[static_cast<std::size_t>(ob - 1)].insert(oa);
  }
  std::ofstream out(file);
  out << n << ' ' << run.edges.size() << '\n';
  for (const auto& r : rows) {
    for (std::int32_t v : r) out << ' ' << v;
    out << '\n';
  }
}

// Runs a METIS tool in the work folder; true when it ends well.
bool metisTool(const Sandbox& sb, std::vector<std::string> argv) {
  const int rc = kvtest::spawnWait(std::move(argv), kvtest::environWithout({}), sb.work(),
                                   sb.root() / "metis.txt");
  return rc == 0;
}

std::vector<std::int32_t> readInts(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::int32_t> v;
  for (std::int32_t x; in >> x;) v.push_back(x);
  return v;
}

// Edges between different parts.
std::int64_t cut(const Edges& edges, const std::vector<std::int32_t>& part) {
  std::int64_t k = 0;
  for (const auto& [a, b] : edges)
    if (part[static_cast<std::size_t>(a - 1)] != part[static_cast<std::size_t>(b - 1)]) ++k;
  return k;
}

TEST(CasebuildMetis, FourSubDomainsMatchTheGridFileAndGpmetis) {
  for (const auto& [parts, ptype] : {std::pair{4, "-ptype=rb"}, {9, "-ptype=kway"}}) {
    Sandbox sb("metis_parts_" + std::to_string(parts));
    const Compiled run = compile(sb, "-p:" + std::to_string(parts));
    std::vector<cf::SubDomRec> t;
    ASSERT_TRUE(cf::readUpar((sb.work() / "cavityoct.upar").string(), t));
    ASSERT_EQ(t.size(), static_cast<std::size_t>(parts));
    const std::vector<std::string> lines = cbtest::readlines(sb.work() / "cavityoct.upar");
    ASSERT_EQ(lines.size(), t.size() + 1);
    EXPECT_EQ(lines[0], "$T$PAR$3.01$");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 70u) << lines[i];
    const std::int32_t cells = run.grid.sizes.NoCells;
    std::vector<std::int32_t> part(static_cast<std::size_t>(cells), 0);
    std::int32_t next = 1, bs = 0, xyz = 0, halo = 0;
    for (std::size_t s = 0; s < t.size(); ++s) {
      EXPECT_EQ(t[s].IDCF, next);
      EXPECT_GE(t[s].IDCL, t[s].IDCF);
      for (std::int32_t c = t[s].IDCF; c <= t[s].IDCL; ++c)
        part[static_cast<std::size_t>(c - 1)] = static_cast<std::int32_t>(s);
      next = t[s].IDCL + 1;
      bs += t[s].NoFaceBS;
      xyz += t[s].NoFaceXYZ;
      halo += t[s].NoFaceHALO;
      EXPECT_EQ(t[s].NoCellHALO, t[s].NoFaceHALO);
    }
    EXPECT_EQ(next, cells + 1);
    EXPECT_EQ(bs, run.grid.sizes.NoFaceBS);
    EXPECT_EQ(xyz + halo / 2, run.grid.sizes.NoFaceXYZ);
    // the neighbours of each range, from the faces of the grid file
    std::vector<std::set<std::int32_t>> nb(t.size());
    for (const auto& [a, b] : run.edges) {
      const std::int32_t pa = part[static_cast<std::size_t>(a - 1)];
      const std::int32_t pb = part[static_cast<std::size_t>(b - 1)];
      if (pa == pb) continue;
      nb[static_cast<std::size_t>(pa)].insert(pb);
      nb[static_cast<std::size_t>(pb)].insert(pa);
    }
    for (std::size_t s = 0; s < t.size(); ++s)
      EXPECT_EQ(t[s].NoSubDomNB, static_cast<std::int32_t>(nb[s].size())) << s;
    // gpmetis on the same graph cuts as many edges
    writeMetisGraph(run, sb.work() / "cells.graph");
    ASSERT_TRUE(metisTool(sb, {KV_GPMETIS, ptype, "cells.graph", std::to_string(parts)}));
    const std::vector<std::int32_t> theirs =
        readInts(sb.work() / ("cells.graph.part." + std::to_string(parts)));
    ASSERT_EQ(theirs.size(), run.New.size());
    Edges old;
    for (const auto& [a, b] : run.edges)
      old.insert(std::minmax(run.Old[static_cast<std::size_t>(a - 1)],
                             run.Old[static_cast<std::size_t>(b - 1)]));
    EXPECT_EQ(cut(run.edges, part), cut(old, theirs)) << parts;
  }
}

// -p:0: the nested-dissection order of ndmetis on the same graph, no table and no sub-domain
// file, an earlier one deleted.
TEST(CasebuildMetis, NoSubDomainsIsTheNestedDissectionOfNdmetis) {
  Sandbox sb("metis_order");
  sb.file("cavityoct.upar", "$T$PAR$3.01$\n");
  const Compiled run = compile(sb, "-p:0");
  EXPECT_FALSE(fs::exists(sb.work() / "cavityoct.upar"));
  EXPECT_EQ(std::find(run.r.stages.begin(), run.r.stages.end(), "C92 C75 ..."), run.r.stages.end())
      << "no sub-domain stage";
  writeMetisGraph(run, sb.work() / "cells.graph");
  ASSERT_TRUE(metisTool(sb, {KV_NDMETIS, "cells.graph"}));
  std::vector<std::int32_t> iperm = readInts(sb.work() / "cells.graph.iperm");
  for (std::int32_t& v : iperm) ++v;  // 0-based in the file
  EXPECT_EQ(run.New, iperm);
  EXPECT_FALSE(std::is_sorted(run.New.begin(), run.New.end()));
}

}  // namespace
