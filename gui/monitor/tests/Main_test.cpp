// runwatch's main window on the offscreen platform with its server on a free port, fed by
// scripted solvers (peer.h): what a run leaves in the log, the captions, tables, progress bar and
// record; hostile peers, each followed by a good run that is served; the stop request; the
// server's address and states; a finished run opened from its files.
#include "gui/monitor/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/common/About.h"
#include "gui/common/MenuButton.h"
#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/monitor/tests/peer.h"

namespace {

using runwatch::TMainForm;
using rwtest::Client;
using rwtest::Peer;
using Events = std::vector<std::pair<int, int>>;
using Names = std::vector<std::string>;

// Drives the monitor window over real sockets and checks what it shows and records. Open starts
// the window's server on a port the system chooses; Serve then runs a script as the solver while
// the test thread turns the Qt event loop, without which the server's queued posts would never be
// handled. StateEvent pairs are collected in a list, whose growth tells Serve when a run is over.
// Message boxes and file dialogs go to recording services, so a test reads them from lists. The
// window lives through the whole test, so a later run also shows whether an earlier one left
// anything behind.
const QString kGolden = QString(KV_TESTDATA) + "/hydro/control/";

QByteArray Bytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The events of a served steady run of `rows` rows ending with the code.
Events Served(int rows = 3, int code = 3) {
  // 100 and 102 are the server's own events; 261 is expected once before the first row and 262
  // once for each complete row. Served(2, 0) is 100, 261, 262, 262 and 102 with value 0, that is
  // rows + 3 events, the number ServeSteady waits for.
  Events e = {{100, 0}, {261, 0}};
  for (int k = 0; k < rows; ++k) e.push_back({262, 0});
  e.push_back({102, code});
  return e;
}

class Runwatch : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
  }

  QString IniFile() const { return home_.path() + "/.kvor7qt/kv_monitor_tests.ini"; }

  // The window shown, its server started on a free port with the waits given.
  void Open(int firstMs = 2000, int messageMs = 2000, int drainMs = 300) {
    form_ = std::make_unique<TMainForm>();
    // The port and the waits must be set before NStartClick, which starts the server with them.
    // Port 0 lets test programs run side by side; the port really bound is read back afterwards
    // for the clients.
    form_->ServerPort = 0;
    form_->FirstMessageMs = firstMs;
    form_->MessageMs = messageMs;
    form_->DrainMs = drainMs;
    QObject::connect(form_.get(), &TMainForm::StateEvent, [this](int code, int value) {
      events_.push_back({code, value});
      // Sampled at the moment of the event: the end of the run disables the button again, so a
      // look after Serve has returned would come too late.
      if (code == 261) stopSolverAt261_.push_back(form_->StopSolverButton->isEnabled());
    });
    form_->show();
    form_->NStartClick();
    ASSERT_NE(form_->FServer, nullptr);
    port_ = form_->FServer->ListenPort();
  }

  // Runs the script as a solver and waits for n more events (and the script's end).
  Events Serve(std::function<void(Client&)> script, std::size_t n, const char* to = "127.0.0.1",
               const char* from = nullptr) {
    // Serve may be called many times in a test, so the events are counted from here and earlier
    // runs do not satisfy the wait.
    const std::size_t before = events_.size();
    {
      // The inner block ends the peer before Serve returns, so whatever the script wrote through
      // its references, such as the replies, is complete when the caller looks at it.
      Peer peer([&, script] {
        Client c(port_, to, from);
        script(c);
      });
      // The wait handles events on this thread while the script writes. When it runs out after 20
      // seconds the test goes on, and the caller's comparison shows which events did arrive.
      EXPECT_TRUE(QTest::qWaitFor([&] { return events_.size() >= before + n; }, 20000))
          << "events: " << events_.size() - before << " of " << n;
    }
    // Picks up what is still queued after the nth event, so that a surplus event lands in the
    // result and fails the comparison too.
    QCoreApplication::processEvents();
    return Events(events_.begin() + static_cast<std::ptrdiff_t>(before), events_.end());
  }
  Events ServeSteady(int rows = 3, int code = 3, const std::string& path = "/runs/cavity",
                     const Names& vars = {"UGX", "UGY", "PF"}) {
    return Serve(
        [=](Client& c) {
          rwtest::steadyRun(c, path, rows, code, vars);
          c.repliesToEnd();
        },
        static_cast<std::size_t>(rows) + 3);
  }

  // The page shown, its graph drawn at its size.
  void ShowPage(QWidget* page) {
    // A page that comes to the front may still be resized, and its graphs are redrawn through the
    // event loop. Until picture and widget agree in size, a test would look at an outdated
    // picture.
    form_->PageControl->setCurrentWidget(page);
    for (gui::TGraphImage* image : page->findChildren<gui::TGraphImage*>())
      EXPECT_TRUE(QTest::qWaitFor([&] { return image->Picture().size() == image->size(); }, 2000))
          << image->objectName().toStdString();
  }

  QStringList LogLines() const { return form_->MsgMemo->toPlainText().split('\n'); }

  // Declared first, so the services are in place before the window is made and are still there
  // when it is destroyed.
  guitest::RecordingServices services_;
  QTemporaryDir home_;
  guitest::EnvGuard env_;
  std::unique_ptr<TMainForm> form_;
  Events events_;
  std::vector<bool> stopSolverAt261_;
  int port_ = 0;
};

TEST_F(Runwatch, SteadyRunIsShownAsItArrives) {
  Open();
  EXPECT_EQ(form_->FServer->ListenAddress(), "127.0.0.1");
  EXPECT_EQ(form_->StatusText(), "Ждем соединения с солвером...");
  std::vector<rwtest::Words> replies;
  const Events got = Serve(
      [&](Client& c) {
        rwtest::steadyRun(c);
        replies = c.repliesToEnd();
      },
      6);
  EXPECT_EQ(got, Served());
  // The handshake is the one message of this run that asks for an answer. The reply carries the
  // link's tag in word 0 and the token in word 1; the remaining words are zero.
  rwtest::Words ack{};
  ack[0] = 171252;
  ack[1] = cf::kMonitorHandshakeToken;
  EXPECT_EQ(replies, std::vector<rwtest::Words>{ack});

  const gui::TSolverRun& r = form_->SolverRun;
  EXPECT_EQ(form_->CasePath, "/runs/cavity");
  EXPECT_EQ(r.Title, "Lid-driven cavity");
  EXPECT_EQ(r.ResidualTitle, "Total Residual");
  EXPECT_EQ(r.MonitorTitle, "Monitor Value");
  EXPECT_EQ(r.RunMode, 0);
  EXPECT_EQ(r.Capacity, 500);
  EXPECT_EQ(r.AxisName, "iSweep");
  // The name lists hold one element more than the series, an empty name at the end: three
  // variables give four names, four balances give five.
  EXPECT_EQ(r.VarNames, (Names{"UGX", "UGY", "PF", ""}));
  EXPECT_EQ(r.BalanceNames, (Names{"TotalMass", "UGX", "UGY", "PF", ""}));
  EXPECT_EQ(r.MonY, 0.025f);
  EXPECT_EQ(r.PointCount, 3);
  // Points are counted from 1 and element 0 is a filler, so three points make four elements and
  // the newest value stands at index PointCount.
  EXPECT_EQ(r.XValues, (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(r.Residuals[1], (std::vector<float>{0, 1.0f / 20, 2.0f / 20, 3.0f / 20}));
  EXPECT_EQ(r.MonitorValues[2], (std::vector<float>{0, 3, 6, 9}));
  EXPECT_EQ(r.Balances[3], (std::vector<float>{0, 1.0f / 400, 2.0f / 400, 3.0f / 400}));
  // In this mode the axis runs from 0 to the capacity the solver announced, not to the last point
  // received.
  EXPECT_EQ(r.XMin, 0);
  EXPECT_EQ(r.XMax, 500);

  EXPECT_EQ(LogLines(),
            (QStringList{">Начало работы с = /runs/cavity", " IP Солвера      = 127.0.0.1",
                         " Окно сходимости = Total Residual", " Окно монитора   = Monitor Value",
                         "Точка мониторинга=(0.05,0.025,0)", ">Солвер закончил работу!"}));
  EXPECT_EQ(form_->windowTitle(), "ДиалогСолвера: Lid-driven cavity");
  EXPECT_EQ(form_->CoordEdit->text(), "(0.05,0.025,0)");
  EXPECT_EQ(form_->SweepLabel2->text(), "iSweep:");
  for (QLineEdit* e : {form_->SweepEdit1, form_->SweepEdit2, form_->SweepEdit3})
    EXPECT_EQ(e->text(), "3");
  EXPECT_EQ(form_->SweepProgressBar->minimum(), 1);
  EXPECT_EQ(form_->SweepProgressBar->maximum(), 500);
  EXPECT_EQ(form_->SweepProgressBar->value(), 3);
  // CellText takes the column, then the row. Row 0 is the heading and row i + 1 shows series i at
  // the newest point: MonGrid (1, 2) is series 1 at point 3, 2 * 3 = 6, and TotGrid (1, 4) is
  // balance 3, 3 / 400 = 0.0075.
  ASSERT_EQ(form_->ResGrid->rowCount(), 4);
  EXPECT_EQ(form_->ResGrid->CellText(0, 0), "Название");
  EXPECT_EQ(form_->ResGrid->CellText(1, 0), "Значение");
  EXPECT_EQ(form_->ResGrid->CellText(0, 3), "PF");
  EXPECT_EQ(form_->ResGrid->CellText(1, 3), "0.1");
  EXPECT_EQ(form_->MonGrid->CellText(1, 2), "6");
  ASSERT_EQ(form_->TotGrid->rowCount(), 5);
  EXPECT_EQ(form_->TotGrid->CellText(0, 1), "TotalMass");
  EXPECT_EQ(form_->TotGrid->CellText(1, 4), "0.0075");

  // A solver on this computer may be stopped while it runs; after its end nobody is.
  EXPECT_EQ(stopSolverAt261_, std::vector<bool>{true});
  EXPECT_FALSE(form_->StopSolverButton->isEnabled());
  // This button stops the server, not the solver: the server goes on listening after a run, so it
  // stays enabled.
  EXPECT_TRUE(form_->StopButton->isEnabled());
  EXPECT_EQ(form_->StatusText(), "Ждем нового соединения с солвером...");
  ASSERT_EQ(services_.messages.texts(), QStringList{"Солвер закончил работу!\nКод возврата=3"});
  EXPECT_EQ(services_.messages.boxes[0].kind, QMessageBox::Information);
  for (QWidget* page :
       {form_->TabMsg, form_->ResTabSheet, form_->MonTabSheet, form_->TotTabSheet}) {
    ShowPage(page);
    guitest::shot(*form_, "scripted_" + page->objectName());
  }
}

TEST_F(Runwatch, NextRunResetsHistoriesAndNames) {
  Open();
  EXPECT_EQ(ServeSteady(), Served());
  // The second run has fewer variables and fewer rows than the first, so a name, a series or a
  // point kept from before would show in the sizes below.
  EXPECT_EQ(ServeSteady(2, 0, "/runs/heat", {"TE", "ED"}), Served(2, 0));
  const gui::TSolverRun& r = form_->SolverRun;
  EXPECT_EQ(form_->CasePath, "/runs/heat");
  EXPECT_EQ(r.VarCount, 2);
  EXPECT_EQ(r.VarNames, (Names{"TE", "ED", ""}));
  EXPECT_EQ(r.PointCount, 2);
  // The series carry a spare element as the names do: two variables, three histories.
  EXPECT_EQ(r.Residuals.size(), 3u);
  EXPECT_EQ(r.MonitorValues[1], (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(form_->ResGrid->rowCount(), 3);
  EXPECT_EQ(form_->ResGrid->CellText(0, 2), "ED");
  EXPECT_EQ(form_->SweepEdit1->text(), "2");
}

// Time steps: the x axis runs over the run's times, the progress bar to 30000, its position the
// newest time rounded.
TEST_F(Runwatch, TimeStepRun) {
  Open();
  const Events got = Serve(
      [](Client& c) {
        c.value(100, 0, cf::kMonitorHandshakeToken);
        // The words are the run mode, the capacity, the number of variables and the number of
        // balances. Mode 1 is the time-step run, for which the record's capacity becomes 30000
        // whatever was sent, here 50.
        c.ints(203, {1, 50, 1, 1});
        c.text(205, "Heat&&Res&&Mon");
        c.text(206, "TE");
        c.text(207, "TotalHeat");
        // The first two values are the ends of the time axis, expected below as XMin and XMax.
        c.floats(204, {0.5f, 10, 1, 2, 3});
        // The first value is the step and the second the time. This mode takes x from the second,
        // 2.6, where a run of mode 0 takes the first. Messages 208 to 211 together make one row
        // and raise a single 262.
        c.floats(208, {7, 2.6f});
        c.floats(209, {1});
        c.floats(210, {2});
        c.floats(211, {3});
        c.value(102, 0);
        c.repliesToEnd();
      },
      4);
  EXPECT_EQ(got, (Events{{100, 0}, {261, 0}, {262, 0}, {102, 0}}));
  const gui::TSolverRun& r = form_->SolverRun;
  EXPECT_EQ(r.Capacity, 30000);
  EXPECT_EQ(r.AxisName, "Time");
  EXPECT_EQ(r.XMin, 0.5f);
  EXPECT_EQ(r.XMax, 10.0f);
  EXPECT_EQ(r.XValues[1], 2.6f);
  EXPECT_EQ(form_->SweepLabel1->text(), "Time:");
  EXPECT_EQ(form_->SweepProgressBar->maximum(), 30000);
  EXPECT_EQ(form_->SweepProgressBar->value(), 3);
  EXPECT_EQ(form_->SweepEdit3->text(), "3");
}

// Each hostile solver is survived and the next good run is served.
TEST_F(Runwatch, HostilePeersAreSurvived) {
  // Short waits keep the timeouts quick. The scripts that fall silent pause for 700 ms, well over
  // the 300 ms of any one wait, so it is the server that gives up first.
  Open(300, 300, 300);
  const auto header = [](Client& c, std::int32_t tag, std::int32_t code, std::int32_t kind,
                         std::int32_t size, std::size_t cut = cf::kMonitorHeaderBytes) {
    cf::MonitorHeader h;
    for (const auto& [i, v] : {std::pair{0, tag}, {1, code}, {3, kind}, {4, size}}) h.setWord(i, v);
    // A cut below the header's size sends a header that breaks off in the middle. Word 2 is left
    // as the header object starts out.
    c.raw(h.bytes.data(), cut);
  };
  const auto hello = [](Client& c) { c.value(100, 0, cf::kMonitorHandshakeToken); };
  // The handshake, then a header (without its payload) that the server refuses.
  const auto helloThen = [&](Client& c, std::int32_t tag, std::int32_t code, std::int32_t kind,
                             std::int32_t size) {
    hello(c);
    header(c, tag, code, kind, size);
    c.repliesToEnd();
  };
  const auto layout = [](Client& c, std::int32_t capacity, std::int32_t vars, std::int32_t bals) {
    c.ints(203, {0, capacity, vars, bals});
    c.text(205, "Hostile&&R&&M");
  };
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  struct Case {
    const char* what;
    std::function<void(Client&)> script;
    Events events;
    // Empty where the events say enough. It runs before the good run that follows the case,
    // because that run replaces the record and the tables.
    std::function<void(const TMainForm&)> check;
  };
  // The handshake passed and the link failed afterwards. The two cases that never get through the
  // handshake expect 103 without a 100.
  const Events failed = {{100, 0}, {103, 0}};
  std::vector<Case> cases = {
      {"close without 102",
       [&](Client& c) {
         hello(c);
         c.text(201, "/runs/x");
       },
       failed,
       {}},
      {"size -1", [&](Client& c) { helloThen(c, 171252, 201, 3, -1); }, failed, {}},
      {"size 0x80000000",
       [&](Client& c) { helloThen(c, 171252, 201, 3, static_cast<std::int32_t>(0x80000000)); },
       failed,
       {}},
      {"size 65537", [&](Client& c) { helloThen(c, 171252, 201, 1, 65537); }, failed, {}},
      {"kind 7", [&](Client& c) { helloThen(c, 171252, 208, 7, 8); }, failed, {}},
      {"wrong tag", [&](Client& c) { helloThen(c, 171253, 208, 2, 8); }, failed, {}},
      {"first message not 100", [&](Client& c) { c.text(201, "/runs/x"); }, {{103, 0}}, {}},
      {"silent peer", [&](Client&) { pause(700); }, {{103, 0}}, {}},
      {"header cut after 60 bytes",
       [&](Client& c) {
         // Silence between messages is allowed for any time, but once the first byte of a message
         // has come the rest must follow within the message wait. The cut header therefore times
         // out although the peer stays connected.
         hello(c);
         header(c, 171252, 208, 2, 8, 60);
         pause(700);
       },
       failed,
       {}},
      {"no close after 102",
       [&](Client& c) {
         // The session counts as ended with 102, so a peer that does not hang up is no failure:
         // the server reads on for the drain time, 300 ms here, and closes the connection itself.
         rwtest::steadyRun(c);
         pause(700);
       },
       Served(),
       {}},
      {"203 with -1 series",
       [&](Client& c) {
         // Nothing is wrong with this message on the link, and the server does not look into it.
         // It is the window that refuses the layout, reports the 103 and has to ignore the 206
         // that follows.
         hello(c);
         layout(c, 10, -1, 4);
         c.text(206, "after");
         c.repliesToEnd();
       },
       failed,
       {}},
      {"203 with 1e9 series",
       [&](Client& c) {
         // The number of balances must be refused before any list is sized by it; a billion names
         // or histories would exhaust the memory.
         hello(c);
         layout(c, 10, 3, 1000000000);
         c.repliesToEnd();
       },
       failed,
       {}},
      {"206 past its count",
       [&](Client& c) {
         // Room for one variable and no balance: B, C and D have no place and are dropped, so the
         // table keeps its heading and one row. No row of values is sent, so 102 follows 261
         // directly.
         hello(c);
         layout(c, 10, 1, 0);
         for (const char* n : {"A", "B", "C"}) c.text(206, n);
         c.text(207, "D");
         c.floats(204, {0, 0, 0, 0, 0});
         c.value(102, 0);
         c.repliesToEnd();
       },
       {{100, 0}, {261, 0}, {102, 0}},
       [](const TMainForm& f) {
         EXPECT_EQ(f.SolverRun.VarNames, (Names{"A", ""}));
         EXPECT_EQ(f.SolverRun.BalanceNames, Names{""});
         EXPECT_EQ(f.ResGrid->rowCount(), 2);
       }},
      {"208 before 203",
       [&](Client& c) {
         // Without a layout there are no series to take the values, so this first row is dropped
         // and raises no 262. The row sent after the layout is then point 1, with x 4 and value 5.
         hello(c);
         for (int code : {208, 209, 210, 211}) c.floats(code, {1, 2});
         layout(c, 10, 1, 1);
         c.floats(204, {0, 0, 0, 0, 0});
         c.floats(208, {4, 0});
         for (int code : {209, 210, 211}) c.floats(code, {5});
         c.value(102, 0);
         c.repliesToEnd();
       },
       {{100, 0}, {261, 0}, {262, 0}, {102, 0}},
       [](const TMainForm& f) {
         EXPECT_EQ(f.SolverRun.PointCount, 1);
         EXPECT_EQ(f.SolverRun.XValues, (std::vector<float>{0, 4}));
         EXPECT_EQ(f.SolverRun.MonitorValues[0], (std::vector<float>{0, 5}));
       }},
      {"20000 rows with Capacity 10",
       [&](Client& c) {
         // The capacity sets the axis and the progress bar but does not limit the record: the
         // histories grow to 20000 points, while the bar stops at its maximum of 10.
         hello(c);
         layout(c, 10, 3, 4);
         c.floats(204, {0, 0, 0, 0, 0});
         for (int k = 1; k <= 20000; ++k) {
           c.floats(208, {static_cast<float>(k), 0});
           c.floats(209, {1, 2, 3, 4});
           c.floats(210, {0.1f, 0.2f, 0.3f});
           c.floats(211, {static_cast<float>(k), 1, 2});
         }
         c.value(102, 0);
         c.repliesToEnd();
       },
       [] {
         // The rows take 80000 messages, far more than the 256 posts that may wait for the owner,
         // so the server's thread has to pause for room again and again. A 262 for every row shows
         // that none was lost.
         Events e = {{100, 0}, {261, 0}};
         e.insert(e.end(), 20000, {262, 0});
         e.push_back({102, 0});
         return e;
       }(),
       [](const TMainForm& f) {
         EXPECT_EQ(f.SolverRun.Capacity, 10);
         EXPECT_EQ(f.SolverRun.PointCount, 20000);
         EXPECT_EQ(f.SolverRun.XValues[20000], 20000.0f);
         EXPECT_EQ(f.SolverRun.MonitorValues[0][20000], 20000.0f);
         EXPECT_EQ(f.SweepProgressBar->value(), 10);
         EXPECT_EQ(f.SweepEdit1->text(), "20000");
         EXPECT_EQ(f.MonGrid->CellText(1, 1), "20000");
       }},
      {"210 with one value of three",
       [&](Client& c) {
         // No balances, so 209 is rightly empty, but 210 brings one residual for three variables.
         // The row still counts as complete, and the two values that were not sent stand as 0.
         hello(c);
         layout(c, 10, 3, 0);
         c.floats(204, {0, 0, 0, 0, 0});
         c.floats(208, {1, 0});
         c.floats(209, {});
         c.floats(210, {0.5f});
         c.floats(211, {1, 2, 3});
         c.value(102, 0);
         c.repliesToEnd();
       },
       {{100, 0}, {261, 0}, {262, 0}, {102, 0}},
       [](const TMainForm& f) {
         const auto& res = f.SolverRun.Residuals;
         EXPECT_EQ((std::vector<float>{res[0][1], res[1][1], res[2][1]}),
                   (std::vector<float>{0.5f, 0, 0}));
         EXPECT_EQ(f.ResGrid->CellText(1, 2), "0");
       }},
  };
  for (const Case& k : cases) {
    // Counted anew for each case, since the good run at the end of the loop adds a box of its own.
    // A case must show exactly one, either the failure or the exit code.
    const std::size_t boxes = services_.messages.boxes.size();
    EXPECT_EQ(Serve(k.script, k.events.size()), k.events) << k.what;
    if (k.check) k.check(*form_);
    const bool failure = k.events.back().first == 103;
    ASSERT_EQ(services_.messages.boxes.size(), boxes + 1) << k.what;
    EXPECT_EQ(services_.messages.boxes.back().text,
              failure ? "Ошибка при Работе с солвером!"
                      : "Солвер закончил работу!\nКод возврата=" +
                            QString::number(k.events.back().second))
        << k.what;
    // The same steady run as in the first test: if a refused connection, its layout or its queued
    // posts still had an effect, the events, the points or the names would differ.
    EXPECT_EQ(ServeSteady(), Served()) << "after " << k.what;
    EXPECT_EQ(form_->SolverRun.PointCount, 3) << "after " << k.what;
    EXPECT_EQ(form_->SolverRun.VarNames[2], "PF") << "after " << k.what;
  }
  EXPECT_EQ(form_->FServer->ListenAddress(), "127.0.0.1");
}

TEST_F(Runwatch, RemoteSolverCannotBeStopped) {
  Open();
  EXPECT_EQ(Serve(
                [](Client& c) {
                  rwtest::steadyRun(c);
                  c.repliesToEnd();
                },
                6, "127.0.0.1", "127.0.0.2"),
            Served());
  EXPECT_EQ(stopSolverAt261_, std::vector<bool>{false});
  EXPECT_EQ(LogLines()[1], " IP Солвера      = 127.0.0.2");
}

TEST_F(Runwatch, ListensOnTheConfiguredAddressOnly) {
  QDir().mkpath(home_.path() + "/.kvor7qt");
  QFile ini(IniFile());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // Written before Open, so that the address is there when the window reads its settings and
  // starts the server.
  ini.write("[server]\nbindaddress=127.0.0.3\n");
  ini.close();
  Open();
  EXPECT_EQ(form_->FServer->ListenAddress(), "127.0.0.3");
  // The same port on the usual loopback address must refuse, which shows that the server is bound
  // to the one address and not to every interface.
  EXPECT_FALSE(Client(port_, "127.0.0.1").connected());
  EXPECT_EQ(Serve(
                [](Client& c) {
                  rwtest::steadyRun(c);
                  c.repliesToEnd();
                },
                6, "127.0.0.3"),
            Served());
}

TEST_F(Runwatch, StopItemsWriteTheStopRequest) {
  Open();
  QTemporaryDir run;
  form_->CasePath = run.path() + "/cavity";
  // The request goes into the folder of CasePath, whose last part is replaced by stop.ccom.
  // Stopping without saving writes 2 and stopping with saving writes 1; the second request
  // replaces the first.
  form_->StopNoSaveItem->trigger();
  EXPECT_EQ(Bytes(run.path() + "/stop.ccom"), "$KCCOM$2.00$\n2\n");
  form_->StopSaveItem->trigger();
  EXPECT_EQ(Bytes(run.path() + "/stop.ccom"), "$KCCOM$2.00$\n1\n");
  EXPECT_TRUE(services_.messages.boxes.empty());
  // The menu of the button holds both items.
  EXPECT_EQ(form_->StopSolverButton->Menu(), form_->StopPopupMenu);
  EXPECT_EQ(form_->StopPopupMenu->actions().size(), 2);
  // A case path of 200 characters from the solver keeps its folder.
  const QString folder = run.path() + "/" + QString(192 - run.path().size(), 'f');
  // The folder is 193 characters long, the run's path, a slash and the filler, and "/cavity" adds
  // 7 to make 200. This time the path arrives in the solver's messages instead of being set by
  // hand.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(ServeSteady(3, 3, (folder + "/cavity").toStdString()), Served());
  ASSERT_EQ(form_->CasePath.size(), 200);
  form_->StopNoSaveItem->trigger();
  EXPECT_EQ(Bytes(folder + "/stop.ccom"), "$KCCOM$2.00$\n2\n");
  // The run just served left its closing box in the list; without this the comparison below would
  // find two texts.
  services_.messages.boxes.clear();
  // The folder "none" does not exist, so the file cannot be created and the box has to give the
  // system's reason.
  form_->CasePath = run.path() + "/none/cavity";
  form_->StopSaveItem->trigger();
  EXPECT_EQ(services_.messages.texts(), QStringList{"Не удалось записать файл " + run.path() +
                                                    "/none/stop.ccom\nNo such file or directory"});
}

TEST_F(Runwatch, ServerStates) {
  Open();
  // State 1 is listening and 0 is stopped. The start and stop controls follow it in opposite ways,
  // so exactly one of the two can be used.
  EXPECT_EQ(form_->ServerState, 1);
  EXPECT_FALSE(form_->StartButton->isEnabled());
  EXPECT_TRUE(form_->StopButton->isEnabled());
  EXPECT_TRUE(form_->NStop->isEnabled());
  form_->NStopClick();
  EXPECT_EQ(form_->ServerState, 0);
  EXPECT_EQ(form_->FServer, nullptr);
  EXPECT_EQ(form_->StatusText(), "Сервер остановлен!");
  EXPECT_TRUE(form_->StartButton->isEnabled());
  EXPECT_FALSE(form_->NStop->isEnabled());
  // port_ still holds the port of the server just stopped, where nothing accepts a connection any
  // more.
  EXPECT_FALSE(Client(port_).connected());
  // A port taken by another server: the socket's box, then the server's.
  runwatch::TIDksServer other;
  // This server keeps its port until the test ends. Both servers use the default address, so the
  // window's bind meets the same address and port and fails with 98, Linux's code for an address
  // in use.
  other.Port = 0;
  ASSERT_TRUE(other.Start());
  form_->ServerPort = other.ListenPort();
  form_->NStartClick();
  EXPECT_EQ(form_->ServerState, 0);
  EXPECT_EQ(services_.messages.texts(),
            (QStringList{"WinSocket: bind() error= 98\nAddress already in use",
                         "Ошибка при создании сервера!"}));
}

// A finished run chosen as case.CINF, its sweep file beside it as case.cswp.
TEST_F(Runwatch, OpensAFinishedRun) {
  Open();
  QTemporaryDir run;
  // The two extensions differ in case on purpose: on a file system that tells them apart, the
  // sweep file is found only if its name is not simply built from the case of the chosen one.
  ASSERT_TRUE(QFile::copy(kGolden + "cavity.cinf", run.path() + "/case.CINF"));
  ASSERT_TRUE(QFile::copy(kGolden + "cavity.cswp", run.path() + "/case.cswp"));
  // Must be set before the click, which asks for the file at once and takes its answer from here.
  services_.files.answers = {{run.path() + "/case.CINF"}};
  form_->OpenButton->click();
  ASSERT_EQ(services_.files.requests.size(), 1u);
  EXPECT_EQ(services_.files.requests[0].caption, "Файлы сходимости солвера");
  EXPECT_TRUE(services_.messages.boxes.empty());
  // A run opened from files is titled differently from a served one, which begins with
  // "ДиалогСолвера".
  EXPECT_EQ(form_->windowTitle(), "ДиалогСервера: Lid-driven cavity");
  EXPECT_EQ(form_->CasePath, run.path() + "/case");
  EXPECT_EQ(form_->SolverRun.PointCount, 2);
  EXPECT_EQ(LogLines(), (QStringList{">Начало работы с расчетом = " + run.path() + "/case",
                                     "Точка мониторинга=(0.5,0.25,0)"}));
  // The record has two points, yet the bar stands at 25: its position is not the number of points.
  EXPECT_EQ(form_->SweepProgressBar->maximum(), 25);
  EXPECT_EQ(form_->SweepProgressBar->value(), 25);
  EXPECT_EQ(form_->SweepEdit2->text(), "2");
  EXPECT_EQ(form_->ResGrid->CellText(1, 1), "0.5");
  EXPECT_EQ(form_->TotGrid->CellText(1, 4), "0.004");
  EXPECT_FALSE(form_->StopSolverButton->isEnabled());
  ShowPage(form_->ResTabSheet);
  guitest::shot(*form_, "opened_run");

  // A sweep file that does not read: the box names the file found, the window and the folder
  // of a stop request stay as they were.
  QFile bad(run.path() + "/bad.cswp");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("$KCSWP$2.01$\n1\n0\n1 2\n");
  bad.close();
  // The first file is a good copy, so reading fails at the second one. The window must therefore
  // take nothing over until both have been read.
  ASSERT_TRUE(QFile::copy(kGolden + "cavity.cinf", run.path() + "/bad.cinf"));
  services_.files.answers = {{run.path() + "/bad.cinf"}};
  form_->OpenButton->click();
  EXPECT_EQ(services_.messages.texts(),
            QStringList{"Неверная структура файла:\n" + run.path() + "/bad.cswp"});
  EXPECT_EQ(form_->windowTitle(), "ДиалогСервера: Lid-driven cavity");
  EXPECT_EQ(form_->CasePath, run.path() + "/case");
  EXPECT_EQ(form_->SolverRun.PointCount, 2);
}

// Series beyond the sixteenth wrap around the colours: series 17 is drawn in colour 1.
TEST_F(Runwatch, SeventeenthSeriesTakesColourOne) {
  Open();
  Names vars;
  for (int i = 1; i <= 17; ++i) vars.push_back(QString("V%1").arg(i).toStdString());
  // 13 events: 100, 261, ten rows and 102.
  const Events got = Serve(
      [&](Client& c) {
        c.value(100, 0, cf::kMonitorHandshakeToken);
        c.ints(203, {0, 10, 17, 0});
        for (const std::string& v : vars) c.text(206, v);
        c.floats(204, {0, 0, 0, 0, 0});
        for (int k = 1; k <= 10; ++k) {
          c.floats(208, {static_cast<float>(k), 0});
          // Sixteen series share one tiny value and lie on a single line; the seventeenth, index
          // 16, is far larger and stands apart, so its colour can be told. With sixteen colours
          // its number is (17 - 1) % 16 + 1 = 1, pure red.
          std::vector<float> res(17, 1e-30f);
          res[16] = 1e-3f;
          c.floats(210, res);
          c.floats(211, std::vector<float>(17, 1));
        }
        c.value(102, 0);
        c.repliesToEnd();
      },
      13);
  ASSERT_EQ(got.back(), (std::pair{102, 0}));
  ShowPage(form_->ResTabSheet);
  guitest::shot(*form_->ResImage, "seventeen_series");
  const QImage& pic = form_->ResImage->Picture();
  EXPECT_EQ(pic.size(), form_->ResImage->size());
  // The points run from 1 to 10 on an axis from 0 to 10, so the line crosses most of the plot. A
  // third of the picture's width leaves room for the margins.
  EXPECT_GT(guitest::countColour(pic, pic.rect(), QColor(255, 0, 0)), pic.width() / 3);
  EXPECT_EQ(form_->ResGrid->rowCount(), 18);
  EXPECT_EQ(form_->ResGrid->CellText(0, 17), "V17");
}

TEST_F(Runwatch, AboutBoxAndResizeRedraws) {
  Open();
  // Armed before the menu item is triggered: the box is modal, and the trigger returns only once
  // this callback has closed it. ran() then shows that a box did open.
  guitest::OnModal about([](QWidget& w) {
    auto& box = dynamic_cast<gui::TAboutBox&>(w);
    EXPECT_EQ(box.Version->text(), "Версия 2.21");
    EXPECT_EQ(box.NameApp->text(), "ДиалогСолвера KVOR");
    EXPECT_TRUE(box.URLLabel->text().startsWith("mailto:"));
    box.OKButton->click();
  });
  form_->NAbout->trigger();
  EXPECT_TRUE(about.ran());

  EXPECT_EQ(ServeSteady(), Served());
  ShowPage(form_->MonTabSheet);
  const QSize before = form_->MonImage->Picture().size();
  form_->resize(form_->width() + 120, form_->height() + 60);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form_->MonImage->Picture().size() == form_->MonImage->size(); }, 2000));
  // Without this the wait above could pass at once, with a graph that never changed its size and
  // was not redrawn.
  EXPECT_NE(form_->MonImage->Picture().size(), before);
}

}  // namespace
