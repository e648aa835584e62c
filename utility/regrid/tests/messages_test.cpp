// regrid's command line and its stops: the keys as the arguments give them, and every stop run
// as a program, with its message, status 1 and no _inter file left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "utility/regrid/regrid.h"
#include "utility/regrid/tests/rgtest.h"

namespace {

namespace fs = std::filesystem;

// Each row gives the arguments and the whole state expected after them, so a row also checks that
// its keys leave the other fields alone. "?" stands for a case name no key has set. A repeated key
// takes its last value (-i:a then -i:b gives b), -outz:las leaves IsPeriodicZ true where
// -outz:lastX clears it, and a name of 200 characters is kept to 128.
TEST(RegridArguments, KeysAsTheArgumentsGiveThem) {
  const struct {
    std::vector<std::string> args;
    std::string old, fresh;
    bool periodic, addsw, stru3D, debug;
    // The decimal point matters: -addsw:0.5 expects 0.5, but -addsw:5 expects 5e-6.
    float OffCentre;
  } cases[] = {
      {{"/i:case", "-o:new"}, "case", "new", true, false, false, false, 0},
      {{"-i:a", "-i:b", "-o: lead"}, "b", " lead", true, false, false, false, 0},
      {{"-D", "-outz:lastX", "-i:x"}, "x", "?", false, false, false, false, 0},
      {{"-debug", "xstru3D"}, "?", "?", true, false, true, true, 0},
      {{"-stru3D", "-outz:las"}, "?", "?", true, false, true, false, 0},
      {{"-addsw:0.5"}, "?", "?", true, true, false, false, 0.5f},
      {{"-addsw:5"}, "?", "?", true, true, false, false, 5e-6f},
      {{"/addsw:-1.25E-2", "-addsw:stru3D"}, "?", "?", true, true, false, false, 0},
      {{"-i:" + std::string(200, 'p')}, std::string(128, 'p'), "?", true, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // A fresh state for each row, or keys of an earlier row would show in the next.
    regrid::RgRun st;
    // This row is known by its first argument and must throw, so its expected columns are never
    // compared.
    if (c.args.front() == "/addsw:-1.25E-2") {
      EXPECT_THROW(regrid::rgArguments(st, c.args), ft::StopError) << "-addsw:stru3D";
      // Arguments are applied in order: the first value is already stored when the second key
      // throws.
      EXPECT_EQ(st.OffCentre, -1.25e-2f) << "the first key";
      continue;
    }
    regrid::rgArguments(st, c.args);
    EXPECT_EQ(st.OldCase, c.old);
    EXPECT_EQ(st.NewCase, c.fresh);
    EXPECT_EQ(st.IsPeriodicZ, c.periodic);
    EXPECT_EQ(st.IsAddSW, c.addsw);
    EXPECT_EQ(st.IsStru3D, c.stru3D);
    EXPECT_EQ(st.IsDebug, c.debug);
    EXPECT_FLOAT_EQ(st.OffCentre, c.OffCentre);
  }
}

// The cases of the stops: good ones and broken copies.
class RegridStops : public ::testing::Test {
 protected:
  // Runs once for the suite. The ASSERT in casebuild only leaves that helper, so a failed build is
  // reported but the next steps still run.
  static void SetUpTestSuite() {
    // The raw pointer takes over ownership from the unique_ptr; TearDownTestSuite deletes it.
    dir_ = rgtest::workFolder().release();
    rgtest::casebuild(dir(), rgtest::channel("old"));
    rgtest::casebuild(dir(), rgtest::channel("new", 12, 8));
    // Only "old" gets a restart and gradients here; the broken cases borrow theirs from it.
    // Constant fields are enough, since the stops are checked by message and not by values.
    rgtest::writeOldRun(
        dir(), "old", [](int, const std::array<float, 3>&, std::int32_t) { return 1.0f; },
        [](int, const std::array<float, 3>&, std::int32_t) { return std::array<float, 3>{}; });
    rgtest::Channel stk = rgtest::channel("stk");
    stk.typeMesh = 1;
    rgtest::casebuild(dir(), stk);
    rgtest::Channel refz = rgtest::channel("refz");
    refz.norefz = false;
    rgtest::casebuild(dir(), refz);
  }
  static void TearDownTestSuite() { delete dir_; }
  static const fs::path& dir() { return dir_->path(); }
  // A copy of the case `from` as `to` with the files of the extensions given.
  static void copyCase(const std::string& from, const std::string& to,
                       const std::vector<std::string>& exts) {
    // Called twice with the same `to`, this builds one case from two sources, as for stkold.
    for (const std::string& e : exts)
      fs::copy_file(dir() / (from + e), dir() / (to + e), fs::copy_options::overwrite_existing);
  }
  static inline kvtest::TempDir* dir_ = nullptr;
};

TEST_F(RegridStops, EachStopSaysWhyAndLeavesNoInterFile) {
  const std::vector<std::string> old = {".kgr", ".kcp", ".kphi", ".kcpgrad"};
  // Each of these copies leaves out the file its stop should name.
  copyCase("old", "nokcp", {".kgr", ".kphi"});
  copyCase("old", "nokphi", {".kgr", ".kcp"});
  copyCase("new", "nonewkphi", {".kgr"});
  copyCase("old", "nograd", {".kgr", ".kcp", ".kphi"});
  copyCase("new", "nocord", {".kgr", ".kphi"});
  // The grid comes from one case and the rest from "old", so that the stop is about the grid and
  // not about an absent file.
  copyCase("stk", "stkold", {".kgr"});
  copyCase("old", "stkold", {".kcp", ".kphi", ".kcpgrad"});
  copyCase("refz", "refzold", {".kgr"});
  copyCase("old", "refzold", {".kcp", ".kphi", ".kcpgrad"});
  copyCase("old", "cut", {".kcp", ".kphi", ".kcpgrad"});
  const std::string kgr = rgtest::readfile(dir() / "old.kgr");
  std::ofstream(dir() / "cut.kgr", std::ios::binary) << kgr.substr(0, kgr.size() / 8);
  copyCase("old", "kindless", {".kcp", ".kphi", ".kcpgrad"});
  // The new text is 12 bytes long, as is the part it replaces, so the rest of the file keeps its
  // offsets.
  std::ofstream(dir() / "kindless.kgr", std::ios::binary) << "$X$KGR$3.01$" + kgr.substr(12);
  copyCase("old", "shortkcp", {".kgr", ".kphi", ".kcpgrad"});
  const std::string kcp = rgtest::readfile(dir() / "old.kcp");
  std::ofstream(dir() / "shortkcp.kcp", std::ios::binary) << kcp.substr(0, kcp.size() - 4);
  // the restart of another grid
  copyCase("new", "other", {".kgr"});
  // The grid of 12 x 8 base cells meets a restart written for 8 x 8.
  copyCase("old", "other", {".kcp", ".kphi", ".kcpgrad"});
  copyCase("old", "layer", {".kcp", ".kphi", ".kcpgrad"});
  {
    cftest::KgrUsFile f = cftest::readKgrUsFile((dir() / "old.kgr").string());
    // words[2] is the layer number, which gridCells reads too; the channel has layers 1 to 4.
    f.grid.cells[5].words[2] = 5;  // a layer above the four
    cftest::writeKgrUsFile((dir() / "layer.kgr").string(), f, true);
  }
  // The rows also fix the order of the checks: -i:nokcp without -o: must report the absent .kcp,
  // while -i:old without -o: gets as far as the missing key.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-i:old"}, "Не указан ключи -i: и -o:"},
      {{"-o:new", "-d"}, "Не указан ключ -i:"},
      {{"-i:none", "-o:new"}, "Отсутствует файл none.kgr"},
      {{"-i:nokcp", "-d"}, "Отсутствует файл nokcp.kcp"},
      {{"-i:nokphi", "-o:new"}, "Отсутствует файл nokphi.kphi"},
      {{"-i:old", "-d"}, "Не указан ключ -o:"},
      {{"-i:old", "-o:none"}, "Отсутствует файл none.kgr"},
      {{"-i:old", "-o:nonewkphi"}, "Отсутствует файл nonewkphi.kphi"},
      {{"-i:kindless", "-o:new"}, "Неверная структура файла kindless.kgr"},
      {{"-i:cut", "-o:new"}, "Неверная структура файла cut.kgr"},
      {{"-i:layer", "-o:new"}, "Неверная структура файла layer.kgr"},
      {{"-i:stkold", "-o:new"}, "Для работы со структурной сеткой нужен ключ \"-stru3D\" !"},
      {{"-i:refzold", "-o:new"}, "В входном KGR не должно быть дробления по Z!"},
      {{"-i:shortkcp", "-o:new"}, "Неверная структура старого KCP файла shortkcp.kcp"},
      {{"-i:other", "-o:new"}, "Неверная структура старого KCP файла other.kcp"},
      {{"-i:nograd", "-o:new"}, "Сбой или неверная структура старого KCPGRAD файла nograd.kcpgrad"},
      {{"-i:old", "-o:nocord"}, "Ошибка работы с файлом = nocord.cord"},
      {{"-i:old", "-o:new", "-addsw:x"}, "Ошибочное значение в ключе -addsw:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.message);
    const rgtest::Run r = rgtest::regrid(dir(), c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    // The text around the message is matched too, so a longer message that merely contains the
    // expected one fails.
    EXPECT_NE(r.out.find("\n *Ошибка: " + c.message + "\n Для окончания нажмите ENTER...\n"),
              std::string::npos)
        << r.out;
    // The whole folder is searched after each run, so the successful run has to come after this
    // loop: its new_inter files would fail the check.
    for (const auto& e : fs::directory_iterator(dir()))
      EXPECT_EQ(e.path().filename().string().find("_inter."), std::string::npos)
          << e.path().filename();
  }
  // the good cases then run
  const rgtest::Run r = rgtest::regrid(dir(), {"-i:old", "-o:new"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir() / "new_inter.kcp"));
  EXPECT_TRUE(fs::exists(dir() / "new_inter.sord"));
}

}  // namespace
