// The solver's serial grid read on grid files that casebuild writes: each K-file is compiled,
// the .kgr is read once by the grid file's own reader (what casebuild built) and once by the
// solver's stkReadGrid in this process, and the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/stkGrid.h"
#include "core/runtests/sandbox.h"
#include "ftools/atFile.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The K-file with `line` inserted after its [Main] header.
void addMainLine(const fs::path& file, const std::string& line) {
  Lines kept = readlines(file);
  std::ofstream out(file, std::ios::binary);
  for (const std::string& l : kept) {
    out << l << "\n";
    if (l == "[Main]") out << line << "\n";
  }
}

// Opens the grid file as the start-up does (the form from its kind record) and reads its
// header, leaving unit 6 at the structured part.
bool openGrid(hc::HcContext& c, const fs::path& kgr, cf::KgrHeader& h) {
  os::Unit probe;
  const int form = cf::kgrOpen(probe, kgr.string());
  probe.close();
  if (form == 0) return false;
  const bool isbin = form == 1;
  hc::acSetUnitMode(c.units, hc::kLuGrid, isbin ? hc::kUnitBinary : hc::kUnitText, 0);
  if (hc::acOpenUnit(c.units, hc::kLuGrid, kgr.string()) != 1) return false;
  os::Unit& u = c.units[hc::kLuGrid].file;
  std::string kind;
  return ft::atreadchar(u, kind, 12, isbin) && cf::readKgrHeader(u, h, isbin);
}

// The cavity compiled by casebuild, its grid file then replaced by one of other sizes.
void compileCavityWithOtherGrid(Sandbox& s) {
  fs::copy_file(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k",
                s.work() / "cavity.k");
  EXPECT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  fs::copy_file(fs::path(KV_TESTDATA) / "hydro" / "grid_10x10.kgr", s.work() / "cavity.kgr",
                fs::copy_options::overwrite_existing);
}

void expectAxis(const cf::Array1<float>& got, const cf::Array1<float>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::int32_t i = 1; i <= want.size(); ++i) EXPECT_EQ(got(i), want(i)) << name << i;
}

TEST(StkReadGrid, ReadsWhatCasebuildWrote) {
  struct Case {
    const char* folder;
    const char* kfile;
    const char* kgr;
    bool text;
    const char* extra;  // a file the K-file reads, or ""
  };
  const Case cases[] = {{"kgr", "grid.k", "grid.kgr", false, ""},
                        {"kgr", "grid.k", "grid.kgr", true, ""},
                        {"kgr", "cyl.k", "cyl.kgr", false, "square.2gr"},
                        {"kgr", "cyl.k", "cyl.kgr", true, "square.2gr"},
                        {"hydro", "gridnx1.k", "gridnx1.kgr", false, ""},
                        {"hydro", "gridnx1.k", "gridnx1.kgr", true, ""}};
  for (const Case& k : cases) {
    const std::string what = std::string(k.kfile) + (k.text ? " text" : " binary");
    Sandbox s(std::string("stkgrid_") + k.kfile + (k.text ? "_t" : "_b"));
    fs::copy_file(fs::path(KV_TESTDATA) / k.folder / k.kfile, s.work() / k.kfile);
    if (*k.extra) fs::copy_file(fs::path(KV_TESTDATA) / k.folder / k.extra, s.work() / k.extra);
    if (k.text) addMainLine(s.work() / k.kfile, "IsBinFormat = F");
    const Ran built = s.run(kCasebuild, {k.kfile, "-nologo", "-nogenf90"});
    ASSERT_EQ(built.status, 2) << what;
    const fs::path kgr = s.work() / k.kgr;

    // What casebuild built.
    cf::KgrHeader h;
    cf::KgrStructured ref;
    {
      os::Unit u;
      const int form = cf::kgrOpen(u, kgr.string());
      ASSERT_EQ(form, k.text ? 2 : 1) << what;
      ASSERT_TRUE(cf::readKgrHeader(u, h, form == 1) && cf::readKgrStructured(u, h, ref, form == 1))
          << what;
    }

    EXPECT_EQ(ref.grid.NX == 1, std::string(k.kfile) == "gridnx1.k") << what;
    EXPECT_EQ(h.TypeMesh, std::string(k.kfile) == "cyl.k" ? 2 : 1) << what;
    EXPECT_FALSE(ref.objects.empty()) << what;

    hc::HcContext c;
    hctest::setup(c);
    cf::KidMain& m = c.cas.Main;
    m.TypeMesh = h.TypeMesh;
    m.NX = ref.grid.NX;
    m.NY = ref.grid.NY;
    m.NZ = ref.grid.NZ;
    m.NoFMat = static_cast<std::int32_t>(h.flow.size());
    m.NoSMat = static_cast<std::int32_t>(h.structs.size());
    m.NoFSModel = static_cast<std::int32_t>(h.models.size());
    c.cas.Patches.e.resize(ref.objects.size());
    hc::StkGridState g;
    hc::stkSetSerialRanges(c);
    hc::stkAllocGrid(c, g);
    cf::KgrHeader h2;
    ASSERT_TRUE(openGrid(c, kgr, h2)) << what;
    hc::stkReadGrid(c, g);
    hc::acCloseUnit(c.units, hc::kLuGrid);

    expectAxis(g.g.xface, ref.grid.xface, "xface");
    expectAxis(g.g.x, ref.grid.x, "x");
    expectAxis(g.g.dx, ref.grid.dx, "dx");
    expectAxis(g.g.yface, ref.grid.yface, "yface");
    expectAxis(g.g.dy, ref.grid.dy, "dy");
    expectAxis(g.g.zface, ref.grid.zface, "zface");
    expectAxis(g.g.z, ref.grid.z, "z");
    const auto sameBytes = [&](const cf::Array3<std::int8_t>& got,
                               const cf::Array3<std::int8_t>& want, const char* name) {
      if (want.empty()) {
        for (std::int8_t b : got.span()) EXPECT_EQ(b, 0) << what << " " << name;
        return;
      }
      EXPECT_TRUE(
          std::equal(got.span().begin(), got.span().end(), want.span().begin(), want.span().end()))
          << what << " " << name;
    };
    sameBytes(g.g.MatF, ref.grid.MatF, "matf");
    sameBytes(g.g.MatS, ref.grid.MatS, "mats");
    ASSERT_EQ(c.cas.Patches.size(), static_cast<std::int32_t>(ref.objects.size()));
    for (std::size_t p = 0; p < ref.objects.size(); ++p) {
      const hc::TPatch& got = c.cas.Patches.e[p];
      const cf::GridObject& o = ref.objects[p];
      EXPECT_EQ(got.active, 1) << what;
      EXPECT_EQ(got.Name, o.Name) << what;
      EXPECT_EQ(got.Type, o.Kind) << what << " " << o.Name;
      EXPECT_EQ((std::array{got.ixF, got.ixL, got.iyF, got.iyL, got.izF, got.izL}),
                (std::array{o.ixF, o.ixL, o.iyF, o.iyL, o.izF, o.izL}))
          << what << " " << o.Name;
      EXPECT_EQ(got.FileBox, (std::array{o.ixF, o.ixL, o.iyF, o.iyL, o.izF, o.izL}));
      EXPECT_EQ(got.IsWall, o.IsWall) << what << " " << o.Name;
      EXPECT_EQ(got.IsMapCV, o.IsMapCV) << what << " " << o.Name;
      EXPECT_EQ(got.SideFlags, o.Uniform) << what << " " << o.Name;
      EXPECT_EQ((std::array{got.VolTrue, got.VolMesh, got.AreaTrue, got.AreaMesh}),
                (std::array{o.VolTrue, o.VolGrid, o.AreaTrue, o.AreaGrid}))
          << what << " " << o.Name;
      EXPECT_EQ(got.PatchMapCV, o.IsMapCV ? o.Flags : std::vector<std::int16_t>{})
          << what << " " << o.Name;
    }
    // The geometry follows the read: every flow CV has its volume.
    for (std::int32_t iz = g.R[2].IPF; iz <= g.R[2].IPL; ++iz)
      for (std::int32_t iy = g.R[1].IPF; iy <= g.R[1].IPL; ++iy)
        for (std::int32_t ix = g.R[0].IPF; ix <= g.R[0].IPL; ++ix)
          if (g.g.MatF(ix, iy, iz) != 0) {
            EXPECT_EQ(g.mapcv(ix, iy, iz) & 7, 2) << what;
            EXPECT_EQ(g.volume(ix, iy, iz), cf::stkCalcVolume(g.g, ix, iy, iz)) << what;
          }
  }
}

// A grid file whose sizes are not the case's stops with message 5 before any coordinate is
// read: the axes stay as allocated.
TEST(StkReadGrid, SizeMismatchStopsBeforeTheAxes) {
  Sandbox s("stkgrid_sizes");
  fs::copy_file(fs::path(KV_TESTDATA) / "kgr" / "grid.kgr", s.work() / "grid.kgr");
  hc::HcContext c;
  hctest::setup(c);
  cf::KidMain& m = c.cas.Main;
  m.NX = 5;
  m.NY = 1;
  m.NZ = 3;  // the file has 4
  m.NoFMat = 1;
  hc::StkGridState g;
  hc::stkSetSerialRanges(c);
  hc::stkAllocGrid(c, g);
  cf::KgrHeader h;
  ASSERT_TRUE(openGrid(c, s.work() / "grid.kgr", h));
  const hctest::Ended e = hctest::run([&] { hc::stkReadGrid(c, g); });
  EXPECT_NE(e.code, INT_MIN);
  EXPECT_NE(std::find(e.console.begin(), e.console.end(), "C5"), e.console.end());
  // The file's xface is 0 0 1 2 3 and its x 0 0.5 1.5 2.5 3: none of it arrived.
  for (float v : g.g.xface.span()) EXPECT_EQ(v, 0.0f);
  for (float v : g.g.x.span()) EXPECT_EQ(v, 0.0f);
}

// The examples, compiled by casebuild, start serially with their grid read and end with 0;
// a grid file of other sizes beside the case stops the start-up with message 5.
TEST(StkReadGrid, ExamplesRunWithTheirGrid) {
  for (const char* name : {"cavity", "heatcav", "annulus"}) {
    Sandbox s(std::string("example_") + name);
    const std::string k = std::string(name) + ".k";
    s.file(k, joined(shortCase(name)));
    ASSERT_EQ(s.run(kCasebuild, {k, "-nologo", "-nogenf90"}).status, 2) << name;
    const std::string kid = std::string(name) + ".kid";
    const Ran r = s.run(kHydrocore, {kid});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_TRUE(ranToEnd(r.out)) << name;
  }
  Sandbox s("example_other_grid");
  compileCavityWithOtherGrid(s);
  const Ran r = s.run(kHydrocore, {"cavity.kid"});
  EXPECT_EQ(r.status, 9);
  Lines want = hctest::startBanner();
  want.insert(want.end(), {"C1", "C5"});
  EXPECT_EQ(r.out, want);
}

// Rewrites a binary grid file with its grid, objects and object count changed by edit.
void rewriteGrid(
    const fs::path& kgr,
    const std::function<void(cf::StkGrid&, std::vector<cf::GridObject>&, std::int32_t&)>& edit) {
  cf::KgrHeader h;
  cf::KgrStructured g;
  {
    os::Unit u;
    ASSERT_EQ(cf::kgrOpen(u, kgr.string()), 1);
    ASSERT_TRUE(cf::readKgrHeader(u, h, true) && cf::readKgrStructured(u, h, g, true));
  }
  auto count = static_cast<std::int32_t>(g.objects.size());
  edit(g.grid, g.objects, count);
  os::Unit u;
  ASSERT_TRUE(u.open_binary(kgr.string(), os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKgrHeader(u, h, true) && cf::writeKgrAxes(u, g.grid, true));
  for (const auto& [names, a] :
       {std::pair{&h.flow, &g.grid.MatF}, {&h.structs, &g.grid.MatS}, {&h.models, &g.grid.ModelFS}})
    if (!names->empty()) {
      ASSERT_TRUE(cf::writeKgrByteField(u, *a, g.grid.NX, g.grid.NY, g.grid.NZ, true));
    }
  ASSERT_TRUE(ft::atwriteint(u, count, true));
  for (const cf::GridObject& o : g.objects) ASSERT_TRUE(cf::writeKgrObject(u, o, g.grid.NX, true));
  ASSERT_TRUE(u.close());
}

// Grid values that do not hold stop the start-up, serially and on 2 processes, with message 5,
// the grid file and what is wrong: a centre that is not a finite number, a face below the one
// before it, a width that is not the difference of its faces, a flow material number the
// file's head does not name (the cavity has one material), an object count other than the
// case's NOPATCH, and a patch box whose last CV along X lies before its first (with a flag word
// per CV, which the parallel read would have taken from an empty map).
TEST(StkReadGrid, GridValuesThatDoNotHoldAreRefused) {
  using Objects = std::vector<cf::GridObject>;
  struct Case {
    const char* what;
    std::function<void(cf::StkGrid&, Objects&, std::int32_t&)> edit;
    std::function<std::string(const Objects&)> fault;
  };
  const auto fixed = [](const char* t) { return [t](const Objects&) { return std::string(t); }; };
  const Case cases[] = {
      {"centre", [](cf::StkGrid& g, Objects&, std::int32_t&) { g.x(5) = std::nanf(""); },
       fixed("x(5) is not a finite number")},
      {"face", [](cf::StkGrid& g, Objects&, std::int32_t&) { g.yface(10) = g.yface(9) - 1e-4f; },
       fixed("yface(10) < yface(9)")},
      {"width", [](cf::StkGrid& g, Objects&, std::int32_t&) { g.dx(7) *= 2; },
       fixed("dx(7) is not xface(8) - xface(7)")},
      {"flow material", [](cf::StkGrid& g, Objects&, std::int32_t&) { g.MatF(3, 40, 1) = 7; },
       fixed("MatF(3,40,1) = 7, not 0..1")},
      {"negative material", [](cf::StkGrid& g, Objects&, std::int32_t&) { g.MatF(2, 2, 1) = -1; },
       fixed("MatF(2,2,1) = -1, not 0..1")},
      {"object count", [](cf::StkGrid&, Objects&, std::int32_t& n) { ++n; },
       [](const Objects& o) {
         return std::to_string(o.size() + 1) +
                " objects, not NOPATCH = " + std::to_string(o.size());
       }},
      {"inverted box",
       [](cf::StkGrid&, Objects& o, std::int32_t&) {
         o.back().ixL = o.back().ixF - 1;
         o.back().IsMapCV = true;
         o.back().Flags.clear();
       },
       [](const Objects& o) {
         const cf::GridObject& b = o.back();
         const auto r = [](std::int32_t f, std::int32_t l) {
           return std::to_string(f) + ".." + std::to_string(l);
         };
         return "patch " + b.Name + ": inverted box " + r(b.ixF, b.ixL) + ", " + r(b.iyF, b.iyL) +
                ", " + r(b.izF, b.izL);
       }},
  };
  Sandbox s("stkgrid_values");
  fs::copy_file(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k",
                s.work() / "cavity.k");
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  fs::copy_file(s.work() / "cavity.kgr", s.work() / "built.kgr");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::copy_file(s.work() / "built.kgr", s.work() / "cavity.kgr",
                  fs::copy_options::overwrite_existing);
    Objects edited;
    rewriteGrid(s.work() / "cavity.kgr", [&](cf::StkGrid& g, Objects& o, std::int32_t& n) {
      k.edit(g, o, n);
      edited = o;
    });
    for (const int ranks : {0, 2}) {
      const Ran r =
          s.run(kHydrocore, ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"}, ranks);
      EXPECT_EQ(r.status, 9) << ranks;
      ASSERT_GE(r.out.size(), 3u) << ranks;
      EXPECT_EQ(Lines(r.out.end() - 3, r.out.end()),
                (Lines{"C5 .KGR", "cavity.kgr", k.fault(edited)}))
          << ranks;
    }
  }
}

// The cavity (split along X) and the annulus (cylindrical, periodic in the angle) start as
// parallel runs on 1, 2 and 4 processes with the parallel grid read and end with 0.
TEST(StkPReadGrid, ExamplesStartOnSeveralRanks) {
  for (const char* name : {"cavity", "annulus"}) {
    Sandbox s(std::string("example_np_") + name);
    const std::string k = std::string(name) + ".k";
    const std::string text = joined(shortCase(name));
    s.file(k, text);
    for (int ranks : {1, 2, 4}) {
      ASSERT_EQ(s.run(kCasebuild, {k, "-nologo", "-nogenf90"}).status, 2) << name;
      const Ran r = s.run(kHydrocore, {std::string(name) + ".kid", "-p:"}, ranks);
      EXPECT_EQ(r.status, 0) << name << " on " << ranks;
    }
  }
  // A grid file of other sizes stops every process with message 5.
  Sandbox s("example_np_other_grid");
  compileCavityWithOtherGrid(s);
  const Ran r = s.run(kHydrocore, {"cavity.kid", "-p:"}, 2);
  EXPECT_EQ(r.status, 9);
  EXPECT_NE(std::find(r.out.begin(), r.out.end(), "C5"), r.out.end());
}

// A grid file whose NY alone differs from the case's (the cavity compiled with 39 CVs along Y
// beside the case compiled with 40) stops every process with message 5, on 2 and 4 processes.
TEST(StkPReadGrid, OtherNYStopsEveryRank) {
  Sandbox s("example_np_other_ny");
  Lines k = hctest::readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k");
  const auto yfi = std::find(k.begin(), k.end(), "[YFI Grid]");
  ASSERT_NE(yfi, k.end());
  const auto compile = [&](const Lines& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    s.file("cavity.k", text);
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  };
  Lines other = k;
  other[static_cast<std::size_t>(yfi - k.begin()) + 1] = "Zone(1) = L, 39, 1, 1";
  compile(other);
  fs::rename(s.work() / "cavity.kgr", s.work() / "other.kgr");
  compile(k);
  fs::copy_file(s.work() / "other.kgr", s.work() / "cavity.kgr",
                fs::copy_options::overwrite_existing);
  for (int ranks : {2, 4}) {
    const Ran r = s.run(kHydrocore, {"cavity.kid", "-p:"}, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "C5"), 1) << ranks;
  }
}

}  // namespace
