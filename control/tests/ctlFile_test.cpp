// The run-control files against hand-checked goldens (testdata/hydro/control/README.md), with
// and without the monitor link; the link's set-up from the options; the stop file.
#include "control/ctlFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/runctl.h"
#include "control/tests/monitorserver.h"
#include "core/base/acContext.h"
#include "core/case/acControl.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using montest::Message;
using montest::Reply;
using montest::Server;

const fs::path kGolden = fs::path(KV_TESTDATA) / "hydro" / "control";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void expectGolden(const fs::path& file, const std::string& golden) {
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(bytes(file), bytes(kGolden / golden)) << golden;
}

// ctlInit with the options and the answers of the console question; returns its console.
Lines init(HcContext& c, const std::string& base, const Lines& options,
           const std::string& answers = "") {
  std::istringstream in(answers);
  acBindLinkServices(c);
  return hctest::run([&] { ctlInit(c.link, base, options, ft::OsRule::Linux, in); }).console;
}

// The 3-variable steady case: its layout, reports after sweeps 1 and 10, and the end.
struct Cavity {
  std::vector<float> bal1{1.5f, -2.5e-3f, kNaN, 3e25f};
  std::vector<float> res1{1.0f, 0.123456789f, 1e-7f};
  std::vector<float> mon1{-3e25f, 0.0f, 12345.678f};
  std::vector<float> bal10{1e-3f, 2e-3f, 3e-3f, 4e-3f};
  std::vector<float> res10{0.5f, 0.25f, 0.125f};
  std::vector<float> mon10{1.0f, 2.0f, 3.0f};

  void run(HcContext& c) {
    const Lines res = {"UGX", "UGY", "PF"};
    const Lines bal = {"TotalMass", "UGX", "UGY", "PF"};
    ctlWriteInfo(c.link, "Lid-driven cavity   ", 25, "Total Residual  ", "Monitor Value   ", res,
                 bal, 0.5f, 0.25f, 0.0f, false, 0.0f, 0.0f);
    ctlWriteSweep(c.link, 1, 0.0f, res1, mon1, bal1);
    ctlWriteSweep(c.link, 10, 0.0f, res10, mon10, bal10);
    ctlWriteEnd(c.link, 0);
  }
};

std::string padded(const std::string& s) {
  return ft::fixlen(s, 16);
}

// The files are the same with and without the link; the monitor gets the whole sequence with
// every header exact; NaN and values beyond 1e20 are written and sent as +-1e20, also in the
// caller's arrays.
TEST(RunControlFiles, CavityWithAndWithoutTheLink) {
  for (const bool linked : {false, true}) {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    const std::string base = d.root() + "cavity";
    Server server;
    const Lines options = linked ? Lines{"-dlg:5", server.portOption()} : Lines{};
    EXPECT_TRUE(init(c, base, options).empty());
    EXPECT_EQ(c.link.linkOn, linked);
    Cavity k;
    k.run(c);
    expectGolden(base + ".cinf", "cavity.cinf");
    expectGolden(base + ".cswp", "cavity.cswp");
    expectGolden(base + ".cend", "cavity.cend");
    EXPECT_FALSE(c.link.info.is_open());
    EXPECT_FALSE(c.link.sweep.is_open());
    EXPECT_EQ(k.bal1[2], 1e20f);
    EXPECT_EQ(k.bal1[3], 1e20f);
    EXPECT_EQ(k.mon1[0], -1e20f);
    if (!linked) {
      EXPECT_EQ(server.accepted(), 0);
      continue;
    }
    const std::vector<Message> got = server.messages();
    const std::vector<std::int32_t> codes = {100, 201, 203, 205, 206, 206, 206, 207, 207, 207, 207,
                                             204, 208, 209, 210, 211, 208, 209, 210, 211, 102};
    ASSERT_EQ(server.codes(), codes);
    for (const Message& m : got) {
      EXPECT_EQ(m.w[0], 171252);
      EXPECT_EQ(m.w[2], m.w[1] == 100 ? cf::kMonitorHandshakeToken : 0) << m.w[1];
      EXPECT_TRUE(m.payload.empty()) << m.w[1];
      const std::int32_t kind = m.w[1] == 100 || m.w[1] == 102                      ? 0
                                : m.w[1] == 203                                     ? 1
                                : m.w[1] == 201 || (m.w[1] >= 205 && m.w[1] <= 207) ? 3
                                                                                    : 2;
      EXPECT_EQ(m.w[3], kind) << m.w[1];
      std::vector<unsigned char> b = m.inlineBytes();
      const std::size_t used = kind == 0 ? 0 : static_cast<std::size_t>(m.w[4]);
      for (std::size_t i = used; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << m.w[1] << " byte " << i;
    }
    EXPECT_EQ(got[0].w[4], 0);
    EXPECT_EQ(got[1].text(), base);
    EXPECT_EQ(got[2].ints(), (std::vector<std::int32_t>{0, 25, 3, 4}));
    EXPECT_EQ(got[3].text(), "Lid-driven cavity&&Total Residual&&Monitor Value");
    const Lines names = {"UGX", "UGY", "PF", "TotalMass", "UGX", "UGY", "PF"};
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(got[4 + i].text(), padded(names[i])) << i;
    EXPECT_EQ(got[11].reals(), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(got[12].reals(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(got[13].reals(), (std::vector<float>{1.5f, -2.5e-3f, 1e20f, 1e20f}));
    EXPECT_EQ(got[14].reals(), k.res1);
    EXPECT_EQ(got[15].reals(), (std::vector<float>{-1e20f, 0.0f, 12345.678f}));
    EXPECT_EQ(got[16].reals(), (std::vector<float>{10.0f, 0.0f}));
    EXPECT_EQ(got[17].reals(), k.bal10);
    EXPECT_EQ(got[18].reals(), k.res10);
    EXPECT_EQ(got[19].reals(), k.mon10);
    EXPECT_EQ(got[20].w[4], 0);
    EXPECT_FALSE(c.link.connected);
  }
}

// Record layouts of other series counts: a time-dependent run with 7 balances (six values on a
// line, then one), and a run without residual series (an empty line per empty list).
TEST(RunControlFiles, SeriesLayouts) {
  {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    const std::string base = d.root() + "seven";
    init(c, base, {});
    const Lines res = {"UGX", "UGY", "UGZ", "PF", "TE", "ED"};
    const Lines bal = {"TotalVol", "UGX", "UGY", "UGZ", "PF", "TE", "ED"};
    ctlWriteInfo(c.link, "Seven series", 20, "Max Residual    ", "Max Value       ", res, bal, 0.0f,
                 0.0f, 0.0f, true, 0.0f, 10.0f);
    std::vector<float> b = {1, 2, 3, 4, 5, 6, 7};
    std::vector<float> r = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    std::vector<float> m(6, 0.0f);
    ctlWriteSweep(c.link, 25, 2.5f, r, m, b);
    ctlWriteEnd(c.link, 0);
    expectGolden(base + ".cinf", "seven.cinf");
    expectGolden(base + ".cswp", "seven.cswp");
  }
  {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    const std::string base = d.root() + "empty";
    init(c, base, {});
    const Lines bal = {"TotalMass"};
    ctlWriteInfo(c.link, "Empty", 5, "Total Residual  ", "Monitor Value   ", {}, bal, 0.0f, 0.0f,
                 0.0f, false, 0.0f, 0.0f);
    std::vector<float> b = {kNaN};
    ctlWriteSweep(c.link, 3, 0.0f, {}, {}, b);
    ctlWriteEnd(c.link, 0);
    expectGolden(base + ".cswp", "empty.cswp");
  }
}

// The monitor runs in a folder of its own and writes the stop request beside the case: a
// relative case path reaches it with the current folder in front; the files stay where they are.
TEST(RunControlFiles, MonitorIsToldTheWholeCasePath) {
  kvtest::TempDir d;
  const fs::path before = fs::current_path();
  fs::current_path(d.path());
  HcContext c;
  hctest::setup(c);
  Server server;
  init(c, "fatal", {"-dlg", server.portOption()});
  ctlWriteEnd(c.link, 3);
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(d.path() / "fatal.cend"));
  const std::vector<Message> got = server.messages();
  ASSERT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201, 102}));
  EXPECT_EQ(fs::path(got[1].text()), fs::canonical(d.path()) / "fatal");
}

// The end record keeps a code outside 0..255, also in the End message; without ctlInit there
// is no case base and nothing is written.
TEST(RunControlFiles, EndRecord) {
  {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    Server server;
    const std::string base = d.root() + "fatal";
    init(c, base, {"-dlg", server.portOption()});
    ctlWriteEnd(c.link, 777);
    expectGolden(base + ".cend", "fatal.cend");
    EXPECT_FALSE(fs::exists(base + ".cinf"));
    EXPECT_FALSE(fs::exists(base + ".cswp"));
    const std::vector<Message> got = server.messages();
    ASSERT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201, 102}));
    EXPECT_EQ(got[2].w[4], 777);
  }
  {
    kvtest::TempDir d;
    hctest::InFolder here(d.path());
    HcContext c;
    hctest::setup(c);
    ctlWriteEnd(c.link, 777);
    EXPECT_TRUE(fs::is_empty(d.path()));
  }
}

// A sweep file on a full disk: the report that cannot be written out is the write error naming
// it ("C28"); at the finish it turns the code 0 into 777, which the end record and the monitor
// get, and the file is named.
TEST(RunControlFiles, FullDisk) {
  kvtest::TempDir d;
  const std::string base = d.root() + "case";
  {
    HcContext c;
    hctest::setup(c);
    init(c, base, {});
    ctlWriteInfo(c.link, "t", 1, "r", "m", Lines{"UGX"}, Lines{"TotalMass", "UGX"}, 0, 0, 0, false,
                 0, 0);
    ASSERT_TRUE(c.link.sweep.open_text("/dev/full", os::OpenStatus::Unknown));
    std::vector<float> res{1.0f}, mon{2.0f}, bal{3.0f, 4.0f};
    const hctest::Ended e = hctest::run([&] { ctlWriteSweep(c.link, 1, 0.0f, res, mon, bal); });
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, (Lines{"C1", "C28", "/dev/full"}));
  }
  HcContext c;
  hctest::setup(c);
  Server server;
  init(c, base, {"-dlg", server.portOption()});
  ASSERT_TRUE(c.link.sweep.open_text("/dev/full", os::OpenStatus::Unknown));
  c.link.sweep.write_line("buffered");
  std::string failed;
  EXPECT_EQ(ctlWriteEnd(c.link, 0, &failed), 777);
  EXPECT_EQ(failed, "/dev/full");
  EXPECT_EQ(hctest::readlines(base + ".cend"), (Lines{"$KCEND$2.01$", "       777"}));
  const std::vector<Message> got = server.messages();
  ASSERT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201, 102}));
  EXPECT_EQ(got[2].w[4], 777);
}

// .cinf and .cswp that cannot be created are errors naming the file (test catalogue: "C21").
TEST(RunControlFiles, FileThatCannotBeOpened) {
  kvtest::TempDir d;
  HcContext c;
  hctest::setup(c);
  const std::string base = d.root() + "nosuch/case";
  init(c, base, {});
  const hctest::Ended e = hctest::run([&] {
    ctlWriteInfo(c.link, "t", 1, "r", "m", {}, Lines{"TotalMass"}, 0, 0, 0, false, 0, 0);
  });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C21", base + ".cinf"}));
}

// The monitor goes away during the run: one "Send() error", the files are written whole, no
// End message.
TEST(RunControlFiles, MonitorClosesDuringTheRun) {
  kvtest::TempDir d;
  HcContext c;
  hctest::setup(c);
  const std::string base = d.root() + "cavity";
  Server server(Reply::Echo, 2);
  init(c, base, {"-dlg:0", server.portOption()});
  ASSERT_TRUE(c.link.linkOn);
  server.waitClosed();
  Cavity k;
  const hctest::Ended e = hctest::run([&] { k.run(c); });
  EXPECT_EQ(e.console, (Lines{"IDKC: Send() error"}));
  expectGolden(base + ".cswp", "cavity.cswp");
  expectGolden(base + ".cend", "cavity.cend");
  EXPECT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201}));
}

// The start removes the .cend, stop file and .cswp of an earlier run; .cinf stays until the new
// run replaces it.
TEST(RunControlFiles, StartRemovesStaleFiles) {
  for (const bool inFolder : {true, false}) {
    kvtest::TempDir d;
    hctest::InFolder here(d.path());
    const std::string base = inFolder ? d.root() + "run/case" : std::string("case");
    const std::string dir = inFolder ? d.root() + "run/" : std::string();
    for (const char* f : {"case.cend", "case.cswp", "case.cinf", "stop.ccom", "other.cend"})
      d.write((inFolder ? "run/" : "") + std::string(f), "old\n");
    HcContext c;
    hctest::setup(c);
    init(c, base, {});
    EXPECT_FALSE(fs::exists(dir + "case.cend"));
    EXPECT_FALSE(fs::exists(dir + "case.cswp"));
    EXPECT_FALSE(fs::exists(dir + "stop.ccom"));
    EXPECT_TRUE(fs::exists(dir + "case.cinf"));
    EXPECT_TRUE(fs::exists(dir + "other.cend"));
  }
}

// The folder of the stop file: "/" under the Linux rules (a backslash is a character of the
// name there); under the Windows rules the last "\", which wins over a later "/".
TEST(RunControl, StopFilePath) {
  struct Case {
    bool win;
    const char* base;
    const char* stop;
  };
  const Case cases[] = {
      {false, "/runs/pipe", "/runs/stop.ccom"},
      {false, "pipe", "stop.ccom"},
      {false, "runs\\pipe", "stop.ccom"},
      {false, "a\\b/pipe", "a\\b/stop.ccom"},
      {true, "D:\\runs\\pipe", "D:\\runs\\stop.ccom"},
      {true, "a\\b/pipe", "a\\stop.ccom"},
      {true, "a/b/pipe", "a/b/stop.ccom"},
      {true, "pipe", "stop.ccom"},
  };
  for (const Case& k : cases) {
    MonitorLink link;
    link.caseBase = k.base;
    EXPECT_EQ(ctlStopFilePath(link, kvtest::rules(k.win)), k.stop) << k.base;
  }
}

// The command of the stop file, also with CR LF line ends and while a writer has not finished.
TEST(RunControl, ReadCommand) {
  struct Case {
    const char* text;  // nullptr: no file
    std::int32_t command;
  };
  const Case cases[] = {
      {"$KCCOM$2.00$\n1\n", 1},
      {"$KCCOM$\n2\n", 2},
      {"$KCCOM$2.00$\r\n1\r\n", 1},
      {"$KCCOM$\r\n2\r\n", 2},
      {"$KCCOM$2.00$\n1", 1},
      {"$KCINF$2.01$\n1\n", 0},
      {"$KCCOM$2.00$\nx\n", 0},
      {"$KCCOM$2.00$\n", 0},
      {"$KCCOM$2.00$", 0},
      {"", 0},
      {"$KCCO", 0},
      {"$KCCOM$2.00$\n 7 \n", 7},
      {"$KCCOM$2.00$\n1.5\n", 0},
      {nullptr, 0},
  };
  for (const Case& k : cases) {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    init(c, d.root() + "case", {});
    if (k.text) d.write("stop.ccom", k.text);
    std::int32_t got = -1;
    const hctest::Ended e = hctest::run([&] { got = ctlReadCommand(c.link, c.tools.os); });
    EXPECT_EQ(got, k.command) << (k.text ? k.text : "no file");
    EXPECT_TRUE(e.console.empty());
    EXPECT_EQ(fs::exists(d.path() / "stop.ccom"), k.text != nullptr);
  }
}

// The stop request the shell and the monitor write (casefile/runctl.h) is the one the solver
// reads, also beside a case path of 200 characters.
TEST(RunControl, ReadsTheStopRequestOfTheMonitor) {
  for (const std::int32_t command : {cf::kStopSave, cf::kStopNoSave}) {
    kvtest::TempDir d;
    const std::string folder = d.root() + std::string(195 - d.root().size(), 'f') + "/";
    fs::create_directories(folder);
    HcContext c;
    hctest::setup(c);
    init(c, folder + "case", {});
    ASSERT_EQ(c.link.caseBase.size(), 200u);
    std::string error;
    ASSERT_TRUE(cf::writeStopCommand(folder, command, error)) << error;
    EXPECT_EQ(ctlReadCommand(c.link, c.tools.os), command);
  }
}

// A stop file that is a FIFO (left from an earlier run too: the start does not remove it), a
// link to /dev/zero or a file too large is never opened: no request, and one console line naming
// it at the first poll (test catalogue: "C4").
TEST(RunControl, StopFileThatIsNoSmallRegularFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"large",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "$KCCOM$2.00$\n1\n" << std::string(5000, ' ');
       }},
  };
  for (const Case& k : cases) {
    kvtest::TempDir d;
    const std::string stop = d.root() + "stop.ccom";
    const bool fifo = std::string(k.what) == "fifo";
    if (fifo) k.make(stop);  // from before the run: the start leaves it there
    HcContext c;
    hctest::setup(c);
    init(c, d.root() + "case", {});
    if (!fifo) k.make(stop);
    std::int32_t first = -1, second = -1;
    const hctest::Ended e = hctest::run([&] {
      first = ctlReadCommand(c.link, c.tools.os);
      second = ctlReadCommand(c.link, c.tools.os);
    });
    EXPECT_EQ(first, 0) << k.what;
    EXPECT_EQ(second, 0) << k.what;
    EXPECT_EQ(e.console, (Lines{"C4 " + stop})) << k.what;
    EXPECT_TRUE(fs::exists(fs::symlink_status(stop))) << k.what;
  }
}

// The wait that -dlg asks for, and the port of -dlgport.
TEST(RunControl, LinkOptions) {
  struct Wait {
    const char* value;
    int wait;
  };
  const Wait waits[] = {{"", -1}, {"0", -1}, {"05", -1}, {"x", -1},  {"-3", -1},
                        {"1", 1}, {"5", 5},  {"30", 30}, {"45", 30}, {" 7", 7}};
  for (const Wait& w : waits) EXPECT_EQ(ctlDlgWait(w.value), w.wait) << w.value;

  for (const std::int32_t port : {0, -5, 65536, 70000}) {
    MonitorLink link;
    ctlSetPort(link, port);
    EXPECT_EQ(link.port, 4004) << port;
  }
  MonitorLink link;
  ctlSetPort(link, 65535);
  EXPECT_EQ(link.port, 65535);

  // Through the options: a port that is not a number leaves 4004; the address is taken as
  // given (one that does not resolve makes no attempt).
  HcContext c;
  hctest::setup(c);
  kvtest::TempDir d;
  const Lines console =
      init(c, d.root() + "case", {"-dlg:0", "-dlgport:x", "-dlgip:256.256.256.256"});
  EXPECT_EQ(c.link.port, 4004);
  EXPECT_EQ(console, (Lines{"IDKS: Invalid Server IP-address 256.256.256.256",
                            "IDKC> runwatch program (IP=256.256.256.256) not running!"}));
  EXPECT_FALSE(c.link.linkOn);
}

// How the start meets the monitor: no -dlg makes no attempt; one attempt without a prompt for
// -dlg:0, -dlg: and -dlg:x; a peer that is no monitor is refused without a prompt.
TEST(RunControl, LinkTable) {
  struct Case {
    Lines options;  // "{port}" stands for the port option
    Reply reply;
    bool listening;
    Lines console;
    std::size_t handshakes;  // headers the monitor receives
  };
  const Lines none = {"IDKC> runwatch program (IP=) not running!"};
  const Case cases[] = {
      {{"{port}"}, Reply::Echo, true, {}, 0},
      {{"-dlg:0", "{port}"}, Reply::Echo, false, none, 0},
      {{"-dlg:", "{port}"}, Reply::Echo, false, none, 0},
      {{"-dlg:x", "{port}"}, Reply::Echo, false, none, 0},
      {{"-dlg:0", "{port}", "-dlgip:127.0.0.1"},
       Reply::Echo,
       false,
       {"IDKC> runwatch program (IP=127.0.0.1) not running!"},
       0},
      {{"-dlg:5", "{port}"}, Reply::WrongToken, true, {"IDKC: Server is not runwatch"}, 1},
      {{"-dlg:x", "{port}"},
       Reply::WrongToken,
       true,
       {"IDKC: Server is not runwatch", "IDKC> runwatch program (IP=) not running!"},
       1},
  };
  for (const Case& k : cases) {
    Server server(k.reply);
    const int port = k.listening ? server.port() : montest::freeport();
    Lines options;
    for (const std::string& o : k.options)
      options.push_back(o == "{port}" ? "-dlgport:" + std::to_string(port) : o);
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    EXPECT_EQ(init(c, d.root() + "case", options, "Y\nY\n"), k.console) << options[0];
    EXPECT_FALSE(c.link.linkOn);
    EXPECT_FALSE(c.link.connected);
    ctlWriteEnd(c.link, 0);
    EXPECT_EQ(server.codes().size(), k.handshakes) << options[0];
  }
}

// -dlg:1 with nobody listening: the attempts end after 2 s, then the question; an answer that
// cannot be read (input at its end) runs without the monitor.
TEST(RunControl, WaitRunsOutAndInputHasEnded) {
  kvtest::TempDir d;
  HcContext c;
  hctest::setup(c);
  const auto start = std::chrono::steady_clock::now();
  const Lines console =
      init(c, d.root() + "case", {"-dlg:1", "-dlgport:" + std::to_string(montest::freeport())}, "");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(console,
            (Lines{"IDKC: Client::Connect() TimeOut",
                   "IDKC> runwatch program (IP=localhost) not running!", "   Wait= ?(Y/N)"}));
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_FALSE(c.link.linkOn);
}

}  // namespace
