// The monitor server against a scripted solver: what it reads and answers, what it posts and in
// which order, how it waits for its owner, how it stops, and how a failed start is shown.
#include "gui/monitor/aSocket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <string>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/monitor/tests/peer.h"

namespace {

using runwatch::ServerMessage;
using runwatch::TIDksServer;
using runwatch::TServerPost;
using rwtest::Client;
using rwtest::Peer;
using rwtest::Words;

// The owner's side: every post recorded on the test's (GUI) thread and, unless held, taken.
struct Receiver {
  explicit Receiver(TIDksServer& s, bool take = true) : server(s) {
    QObject::connect(
        &s, &TIDksServer::Posted, &s,
        [this, take](const TServerPost& p) {
          posts.push_back(p);
          if (take) server.Handled();
        },
        Qt::QueuedConnection);
  }
  bool waitEvent(int code, int ms = 5000) {
    return QTest::qWaitFor(
        [&] {
          for (const TServerPost& p : posts)
            if (p.Event == code) return true;
          return false;
        },
        ms);
  }
  std::vector<const ServerMessage*> messages() const {
    std::vector<const ServerMessage*> m;
    for (const TServerPost& p : posts)
      if (p.Event == 0) m.push_back(&p.Message);
    return m;
  }
  TIDksServer& server;
  std::vector<TServerPost> posts;
};

Words reply(std::int32_t token) {
  Words w{};
  w[0] = 171252;
  w[1] = token;
  return w;
}

TEST(MonitorServer, ReadsPayloadsInlineAndAfterTheHeader) {
  TIDksServer server;
  server.Port = 0;
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.ListenAddress(), "127.0.0.1");
  Receiver r(server);
  std::vector<Words> replies;
  const std::string t100(100, 'a'), t101 = std::string(100, 'b') + "c";
  const std::vector<float> f25(25, 1.5f), f26(26, -2.5f);
  {
    Peer peer([&] {
      Client c(server.ListenPort());
      c.value(100, 0, 760412);
      c.text(201, t100);
      c.text(201, t101, -201);
      c.floats(210, f25);
      c.floats(210, f26);
      c.message(208, 2, {0, 0, 0xC0, 0x3F, 1, 2});  // 6 bytes: 2 values
      c.ints(203, {0, 500, 3, 4});
      c.text(206, std::string(290, 'n') + std::string("  \0\0\0\0\0\0\0\0", 10), 7);
      c.value(555, 9);  // a code the server does not know: handed over like any other
      c.value(102, 3);
      replies = c.repliesToEnd();
    });
    ASSERT_TRUE(r.waitEvent(102));
  }
  ASSERT_EQ(r.posts.size(), 10u);
  EXPECT_EQ(r.posts.front().Event, 100);
  EXPECT_EQ(r.posts.back().Event, 102);
  EXPECT_EQ(r.posts.back().Value, 3);
  for (const TServerPost& p : r.posts) EXPECT_EQ(p.Connection, 1u);
  const std::vector<const ServerMessage*> m = r.messages();
  ASSERT_EQ(m.size(), 8u);
  for (const ServerMessage* x : m) EXPECT_NE(x->Code, 102);
  EXPECT_EQ(m[0]->Count, 100);
  EXPECT_EQ(m[0]->Text, QByteArray::fromStdString(t100) + '\0');
  EXPECT_EQ(runwatch::PayloadText(*m[1], 1, m[1]->Count), QString::fromStdString(t101));
  EXPECT_EQ(m[2]->Count, 25);
  EXPECT_EQ(std::vector<float>(m[2]->Floats.begin(), m[2]->Floats.end() - 1), f25);
  EXPECT_EQ(m[3]->Floats.size(), 27);
  EXPECT_EQ(m[3]->Floats[25], -2.5f);
  EXPECT_EQ(m[4]->Kind, 2);
  EXPECT_EQ(m[4]->Count, 2);
  EXPECT_EQ(m[4]->Floats[0], 1.5f);
  // Each message resizes only the array of its kind.
  EXPECT_EQ(m[4]->Text, m[1]->Text);
  EXPECT_EQ(m[5]->Ints, (QList<std::int32_t>{0, 500, 3, 4, 0}));
  EXPECT_EQ(m[5]->Floats, m[4]->Floats);
  EXPECT_EQ(m[6]->Count, 300);
  EXPECT_EQ(runwatch::PayloadText(*m[6], 1, m[6]->Count), QString(250, 'n'));
  EXPECT_EQ(m[7]->Code, 555);
  EXPECT_EQ(m[7]->Kind, 0);
  EXPECT_EQ(m[7]->Value, 9);
  // Every header with a token, and only those, got its reply.
  EXPECT_EQ(replies, (std::vector<Words>{reply(760412), reply(-201), reply(7)}));
}

TEST(MonitorServer, PayloadText) {
  ServerMessage m;
  const auto set = [&](const std::string& s) {
    m.Kind = 3;
    m.Count = static_cast<std::int32_t>(s.size());
    m.Text = QByteArray::fromStdString(s) + '\0';
  };
  set(std::string("case \t\0\0", 8));
  EXPECT_EQ(runwatch::PayloadText(m, 1, m.Count), "case");
  EXPECT_EQ(runwatch::PayloadText(m, 2, 3), "as");
  EXPECT_EQ(runwatch::PayloadText(m, 3, 99), "se");
  EXPECT_EQ(runwatch::PayloadText(m, 5, 2), "");
  // UTF-8 as it is; CP1251 converted; 250 characters, not bytes.
  set("Расчёт");
  EXPECT_EQ(runwatch::PayloadText(m, 1, m.Count), "Расчёт");
  set("\xD0\xE0\xF1\xF7\xB8\xF2");
  EXPECT_EQ(runwatch::PayloadText(m, 1, m.Count), "Расчёт");
  std::string path;
  for (int i = 0; i < 130; ++i) path += "ж";
  set(path);
  EXPECT_EQ(runwatch::PayloadText(m, 1, m.Count), QString::fromStdString(path));
}

// At most QueueLimit posts wait for the owner: the thread stops reading until the owner takes
// one; a stop ends that wait, and a silent connection, at once.
TEST(MonitorServer, WaitsForItsOwnerAndStopsWhileWaiting) {
  TIDksServer server;
  server.Port = 0;
  ASSERT_TRUE(server.Start());
  Receiver r(server, false);
  Client c(server.ListenPort());
  c.value(100, 0);
  for (int i = 0; i < 400; ++i) c.floats(208, {static_cast<float>(i), 0});
  QTest::qWait(300);
  EXPECT_EQ(r.posts.size(), 256u);
  for (int i = 0; i < 10; ++i) server.Handled();
  QTest::qWait(200);
  EXPECT_EQ(r.posts.size(), 266u);
  EXPECT_EQ(r.posts.back().Message.Floats[0], 264.0f);
  QElapsedTimer t;
  t.start();
  server.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(server.Running());
  EXPECT_TRUE(c.closedWithin(1000));

  // A silent solver after its handshake: no time limit between messages, but a stop ends it.
  ASSERT_TRUE(server.Start());
  Receiver again(server);
  Client silent(server.ListenPort());
  silent.value(100, 0);
  ASSERT_TRUE(again.waitEvent(100));
  QTest::qWait(100);
  t.restart();
  server.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(again.posts.size(), 1u);
}

TEST(MonitorServer, FailedStartShowsTheSocketError) {
  guitest::RecordingServices services;
  TIDksServer first;
  first.Port = 0;
  ASSERT_TRUE(first.Start());
  TIDksServer second;
  second.Port = first.ListenPort();
  EXPECT_FALSE(second.Start());
  EXPECT_FALSE(second.Running());
  second.Port = 0;
  second.BindAddress = "localhost";
  EXPECT_FALSE(second.Start());
  EXPECT_EQ(services.messages.texts(),
            (QStringList{"WinSocket: bind() error= 98\nAddress already in use",
                         "WinSocket: bind() error= 22\nInvalid argument"}));
  EXPECT_EQ(services.messages.boxes[0].kind, QMessageBox::Critical);
  runwatch::ReportSocketError("listen", 0);
  EXPECT_EQ(services.messages.boxes.size(), 2u);
}

}  // namespace
