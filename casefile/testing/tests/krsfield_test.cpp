// The results files of krsfield against those hydrocore wrote on the same grids (the real-run
// fixture): given hydrocore's own values and header reals, the binary file is hydrocore's byte
// for byte; the text form reads back to the values; the points are where the grid puts them.
#include "casefile/testing/krsfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

std::string realrun(const std::string& run, const std::string& file) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + file;
}

// A results file read whole through casefile's reader.
struct Krs {
  cf::KrsHeader h;
  std::vector<std::vector<float>> values;
};

Krs readKrs(const std::string& name, std::size_t nvars) {
  Krs k;
  os::Unit u;
  const int form = cf::krsOpen(u, name);
  EXPECT_NE(form, 0) << name;
  cf::KrsUnitIn in(u, form == 1);
  EXPECT_TRUE(cf::krsReadHeader(in, k.h)) << name;
  for (std::size_t v = 0; v < nvars; ++v) {
    k.values.emplace_back(static_cast<std::size_t>(cf::krsVariableSize(k.h.Head)));
    EXPECT_TRUE(cf::krsReadVariable(in, k.h.Head, k.values.back())) << name << " " << v;
  }
  return k;
}

TEST(KrsField, TheBinaryFileOfARunsValuesIsTheRunsFile) {
  struct Case {
    const char *run, *prefix, *step;
  };
  // structured cells; octree nodes (hydrocore's default); octree cells (KRS.OUTCELL)
  for (const Case& c : {Case{"heatcav", "heatcav", "2"}, Case{"heatcavoct", "heatcavoct", "1"},
                        Case{"pipe", "pipe", "0"}}) {
    SCOPED_TRACE(c.run);
    const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(realrun(c.run, c.prefix));
    const std::string run = realrun(c.run, std::string(c.prefix) + c.step + ".krs");
    const Krs k = readKrs(run, g.names.size());
    cftest::KrsFieldOptions o;
    o.DataMode = k.h.Head.DataMode;
    o.Time = k.h.Time;
    o.iTIME = k.h.Head.iTIME;
    o.SaveCount = k.h.Head.SaveCount;
    o.Relax = k.h.Relax;
    o.Dev = k.h.Dev;
    o.UserScal = k.h.UserScal;
    kvtest::TempDir d;
    const std::string mine = cftest::writeKrsField(g, d.root() + "t", c.step, o, k.values);
    EXPECT_EQ(mine, d.root() + "t" + c.step + ".krs");
    std::string want = kvtest::bytesOf(run), got = kvtest::bytesOf(mine);
    ASSERT_GT(want.size(), 36u);
    // the step reals (dTime, NextSaveTime) after the kind, time text, time and 13 integers
    want.replace(12 + 12 + 4 + 52, 8, 8, '\0');
    EXPECT_EQ(got, want);
  }
}

TEST(KrsField, PointsAndTheTextForm) {
  const cftest::KrsFieldGrid cav = cftest::readKrsFieldGrid(realrun("heatcav", "heatcav"));
  // 20 x 20 x 1 inner CVs with their boundary CVs; the variables of the case, user variable last
  EXPECT_EQ(cav.head.TypeMesh, 1);
  EXPECT_EQ(cav.head.NX, 22);
  EXPECT_EQ(cav.head.NY, 22);
  EXPECT_EQ(cav.head.NZ, 1);
  EXPECT_EQ(cav.names, (std::vector<std::string>{"PF", "UGX", "UGY", "TG", "DTG"}));
  ASSERT_EQ(cav.cells.size(), 22u * 22u);
  const cftest::KrsFieldPoint& p = cav.cells[22 * 3 + 4];  // (5, 4, 1)
  EXPECT_EQ(p.n, 22 * 3 + 5);
  EXPECT_EQ(p.i, 5);
  EXPECT_EQ(p.j, 4);
  EXPECT_EQ(p.k, 1);
  EXPECT_FLOAT_EQ(p.x, 0.175f);  // the centre of inner CV 4 of 0.05
  EXPECT_FLOAT_EQ(p.y, 0.125f);
  EXPECT_TRUE(cav.nodes.empty());

  const cftest::KrsFieldGrid oct = cftest::readKrsFieldGrid(realrun("heatcavoct", "heatcavoct"));
  EXPECT_EQ(oct.head.TypeMesh, 3);
  ASSERT_FALSE(oct.cells.empty());
  ASSERT_FALSE(oct.nodes.empty());
  // f = 1 + 2x + 3y + 4z at the nodes and its mean over a cell's nodes, in both forms
  const auto f = [](int v, const cftest::KrsFieldPoint& q) {
    return static_cast<float>(v) + 1 + 2 * q.x + 3 * q.y + 4 * q.z;
  };
  kvtest::TempDir d;
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    cftest::KrsFieldOptions o;
    o.isbin = isbin;
    o.DataMode = 2;
    o.Time = 2.5f;
    o.UserScal = {7.25f};
    const Krs k = readKrs(cftest::writeKrsField(oct, d.root() + (isbin ? "b" : "t"), "3", o, f),
                          oct.names.size());
    EXPECT_EQ(k.h.Kind, isbin ? "$B$KRS$3.01$" : "$T$KRS$3.01$");
    EXPECT_EQ(k.h.Time, 2.5f);
    EXPECT_EQ(k.h.Head.DataMode, 2);
    EXPECT_EQ(k.h.Head.NoCELLS, static_cast<std::int32_t>(oct.cells.size()));
    EXPECT_EQ(k.h.Head.NoNodes, static_cast<std::int32_t>(oct.nodes.size()));
    EXPECT_EQ(k.h.UserScal, std::vector<float>{7.25f});
    ASSERT_EQ(k.values.size(), 5u);
    for (std::size_t v = 0; v < 5; ++v)
      for (const cftest::KrsFieldPoint& q : oct.nodes) {
        const float want = f(static_cast<int>(v), q);
        const float got = k.values[v][static_cast<std::size_t>(q.n - 1)];
        if (isbin)
          ASSERT_EQ(got, want);
        else
          ASSERT_NEAR(got, want, 1e-6 * std::abs(want));
      }
  }
  // the first cell lies inside the box, halfway through its depth
  const cftest::KrsFieldPoint& c = oct.cells.front();
  EXPECT_GT(c.x, 0.0f);
  EXPECT_LT(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.z, 0.05f);
  EXPECT_THROW(cftest::readKrsFieldGrid(d.root() + "none"), std::runtime_error);
  EXPECT_THROW(cftest::writeKrsField(oct, d.root() + "short", "1", {}, {{1.0f}}),
               std::runtime_error);
}

}  // namespace
