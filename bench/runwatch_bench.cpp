// Speed of runwatch's window taking a run: 20000 rows of 20 residuals, 20 monitor values and 4
// balances streamed by one client into the shown window (offscreen), until the end of the run is
// handled and the last row shown; the same stream into the recording monitor of the solver's
// tests (control/tests/monitorserver.h), which only stores the messages. Goal: at most 1.5 times
// the reference.
//
//   runwatch_bench [-rows N] [-runs R]
// Prints the best time of R runs (3) of each and their ratio.
#include <QApplication>
#include <QTabWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/besttime.h"
#include "control/tests/monitorserver.h"
#include "gui/common/kvServices.h"
#include "gui/monitor/Main.h"
#include "gui/monitor/tests/peer.h"

namespace {

using benchtime::best;

// Every box answered at once, so that the end of the run does not wait for a user.
class NoBoxes : public gui::Messages {
 public:
  QMessageBox::StandardButton Show(QWidget*, const gui::MessageBoxRequest&) override {
    return QMessageBox::Ok;
  }
};

// The whole run as the solver sends it.
void run(rwtest::Client& c, int rows) {
  constexpr int kVars = 20, kBals = 4;
  c.value(cf::kMonHello, 0, cf::kMonitorHandshakeToken);
  c.text(cf::kMonCasePath, "/runs/bench");
  c.ints(cf::kMonRunInfo, {0, rows, kVars, kBals});
  c.text(cf::kMonTitles, "Bench&&Total Residual&&Monitor Value");
  for (int i = 0; i < kVars; ++i) c.text(cf::kMonResidualName, "PHI" + std::to_string(i));
  for (int i = 0; i < kBals; ++i) c.text(cf::kMonBalanceName, "BAL" + std::to_string(i));
  c.floats(cf::kMonRange, {0, 0, 0.5f, 0.5f, 0});
  std::vector<float> res(kVars), mon(kVars), bal(kBals);
  for (int k = 1; k <= rows; ++k) {
    for (int i = 0; i < kVars; ++i) {
      res[i] = 1.0f / static_cast<float>(k + i);
      mon[i] = static_cast<float>(i) + 1.0f / static_cast<float>(k);
    }
    for (int i = 0; i < kBals; ++i) bal[i] = 0.1f / static_cast<float>(k * (i + 1));
    c.floats(cf::kMonSweep, {static_cast<float>(k), 0});
    c.floats(cf::kMonBalances, bal);
    c.floats(cf::kMonResiduals, res);
    c.floats(cf::kMonMonitorValues, mon);
  }
  c.value(cf::kMonEnd, 0);
}

double intoRecorder(int rows) {
  montest::Server server;
  rwtest::Client c(server.port());
  run(c, rows);
  // The handshake's reply is read before the end: a socket closed with unread data is reset,
  // and the reset would cut the stream short.
  c.endSending();
  c.repliesToEnd();
  return static_cast<double>(server.messages().size());
}

double intoWindow(runwatch::TMainForm& form, int rows) {
  std::atomic<bool> ended = false;
  const QMetaObject::Connection seen =
      QObject::connect(&form, &runwatch::TMainForm::StateEvent, [&](int code, int) {
        if (code == 102) ended = true;
      });
  std::thread client([&] {
    rwtest::Client c(form.FServer->ListenPort());
    run(c, rows);
    c.repliesToEnd();
  });
  while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  client.join();
  QObject::disconnect(seen);
  return form.SolverRun.PointCount;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 20000, runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-rows") == 0) rows = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "-runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The event loop of the program (gui/monitor/main.cpp).
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  NoBoxes boxes;
  gui::setMessages(&boxes);
  runwatch::TMainForm form;
  form.ServerPort = 0;
  form.show();
  form.PageControl->setCurrentWidget(form.ResTabSheet);
  form.NStartClick();
  if (!form.FServer) return 1;

  double got = 0;
  const double reference = best(runs, [&] { got = intoRecorder(rows); });
  std::printf("recording monitor: %8.3f s (%.0f messages)\n", reference, got);
  const double window = best(runs, [&] { got = intoWindow(form, rows); });
  std::printf("runwatch window:   %8.3f s (%.0f rows)\n", window, got);
  std::printf("ratio:             %8.2f (goal: at most 1.5)\n", window / reference);
  gui::setMessages(nullptr);
  return 0;
}
