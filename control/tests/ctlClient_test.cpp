// The client of the monitor link against a test monitor on a loopback port: the bytes of every
// header, where a payload travels, the handshake and its refusals, acknowledgements, and a
// monitor that goes away during the run.
#include "control/ctlClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "control/tests/monitorserver.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
using montest::Message;
using montest::Reply;
using montest::Server;

MonitorLink linkTo(int port) {
  MonitorLink link;
  link.port = static_cast<std::uint16_t>(port);
  link.ReplyWaitMs = 300;
  return link;
}

// Words 0-4 of a header, and every inline byte from `inlineLen` on zero.
void expectHeader(const Message& m, std::int32_t code, std::int32_t token, std::int32_t kind,
                  std::int32_t length, std::size_t inlineLen) {
  EXPECT_EQ(m.w[0], 171252) << code;
  EXPECT_EQ(m.w[1], code);
  EXPECT_EQ(m.w[2], token) << code;
  EXPECT_EQ(m.w[3], kind) << code;
  EXPECT_EQ(m.w[4], length) << code;
  const std::vector<unsigned char> b = m.inlineBytes();
  EXPECT_TRUE(std::all_of(b.begin() + static_cast<std::ptrdiff_t>(inlineLen), b.end(),
                          [](unsigned char x) { return x == 0; }))
      << code;
}

// A payload of at most 100 bytes fills the inline area from word 5; a longer one leaves the area
// zero and follows as a second block: 100 and 101 text bytes, 25 and 26 reals and integers.
TEST(MonitorClient, PayloadInlineOrSecondBlock) {
  Server server;
  MonitorLink link = linkTo(server.port());
  ASSERT_EQ(Client::Connect(link, -1, ""), 0);
  EXPECT_TRUE(link.connected);

  std::vector<float> reals(26);
  std::vector<std::int32_t> ints(26);
  for (int i = 0; i < 26; ++i) {
    reals[i] = 0.5f * static_cast<float>(i) - 3.0f;
    ints[i] = 1000 * i - 7;
  }
  const std::string text101 = [] {
    std::string t;
    for (int i = 0; i < 101; ++i) t += static_cast<char>('a' + i % 26);
    return t;
  }();
  struct Case {
    std::int32_t code, kind;
    std::vector<unsigned char> bytes;
    bool inlined;
  };
  const std::string text100 = text101.substr(0, 100);
  const std::vector<Case> cases = {
      {205, 3, {text100.begin(), text100.end()}, true},
      {205, 3, {text101.begin(), text101.end()}, false},
      {209, 2, cf::monitorPayload(std::span(reals).first(25)), true},
      {209, 2, cf::monitorPayload(std::span<const float>(reals)), false},
      {203, 1, cf::monitorPayload(std::span(ints).first(25)), true},
      {203, 1, cf::monitorPayload(std::span<const std::int32_t>(ints)), false},
  };
  Client::SendText(link, 205, text100, false);
  Client::SendText(link, 205, text101, false);
  Client::SendFloats(link, 209, std::span(reals).first(25), false);
  Client::SendFloats(link, 209, reals, false);
  Client::SendInts(link, 203, std::span(ints).first(25), false);
  Client::SendInts(link, 203, ints, false);
  Client::Close(link, 777);
  EXPECT_EQ(link.sock, -1);

  const std::vector<Message> got = server.messages();
  ASSERT_EQ(got.size(), cases.size() + 2);
  expectHeader(got.front(), 100, cf::kMonitorHandshakeToken, 0, 0, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    const Message& m = got[i + 1];
    const auto len = static_cast<std::int32_t>(k.bytes.size());
    expectHeader(m, k.code, 0, k.kind, len, k.inlined ? k.bytes.size() : 0);
    EXPECT_EQ(m.bytes(), k.bytes) << i;
    EXPECT_EQ(m.payload.empty(), k.inlined) << i;
  }
  expectHeader(got.back(), 102, 0, 0, 777, 0);
  EXPECT_GT(cf::kMonitorHandshakeToken, 0);
}

// A peer that echoes another token, or never answers, is no monitor: the socket is closed and
// nothing more is sent (no End message).
TEST(MonitorClient, HandshakeRefused) {
  struct Case {
    Reply reply;
    Lines console;
  };
  const Case cases[] = {
      {Reply::WrongToken, {"IDKC: Server is not runwatch"}},
      {Reply::Never, {"IDKC: Recv() error", "IDKC: Server is not runwatch"}},
  };
  for (const Case& k : cases) {
    Server server(k.reply);
    MonitorLink link = linkTo(server.port());
    int rc = 0;
    const hctest::Ended e = hctest::run([&] { rc = Client::Connect(link, 5, ""); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(e.console, k.console);
    EXPECT_FALSE(link.connected);
    EXPECT_EQ(link.sock, -1);
    Client::SendText(link, 201, "case", false);
    Client::Close(link, 0);
    EXPECT_EQ(server.codes(), (std::vector<std::int32_t>{100}));
  }
}

// Wait 0 makes no attempt; one attempt on a port where nobody listens gives 1 at once, silently;
// an address that cannot be resolved is reported.
TEST(MonitorClient, NoMonitor) {
  MonitorLink link = linkTo(montest::freeport());
  int none = 0, once = 0, bad = 0;
  const hctest::Ended e = hctest::run([&] {
    none = Client::Connect(link, 0, "");
    once = Client::Connect(link, -1, "127.0.0.1");
  });
  EXPECT_EQ(none, -1);
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(e.console.empty());
  EXPECT_EQ(link.sock, -1);
  const hctest::Ended b = hctest::run([&] { bad = Client::Connect(link, -1, "256.256.256.256"); });
  EXPECT_EQ(bad, -1);
  EXPECT_EQ(b.console, (Lines{"IDKS: Invalid Server IP-address 256.256.256.256"}));
}

// A message that wants an acknowledgement carries -code as its token and needs -code back; a
// wrong reply drops the link, so nothing more is sent.
TEST(MonitorClient, Acknowledgement) {
  struct Case {
    Reply reply;
    bool connected;
    std::vector<std::int32_t> codes;
  };
  const Case cases[] = {
      {Reply::Echo, true, {100, 203, 201, 102}},
      {Reply::WrongAck, false, {100, 203}},
  };
  for (const Case& k : cases) {
    Server server(k.reply);
    MonitorLink link = linkTo(server.port());
    ASSERT_EQ(Client::Connect(link, -1, ""), 0);
    const std::int32_t v[] = {1, 2};
    Client::SendInts(link, 203, v, true);
    EXPECT_EQ(link.connected, k.connected);
    Client::SendText(link, 201, "case", false);
    Client::Close(link, 0);
    const std::vector<Message> got = server.messages();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1].w[2], -203);
    EXPECT_EQ(server.codes(), k.codes);
  }
}

// The monitor goes away during the run: one "Send() error", the link drops, later messages and
// the End message are skipped, and the solver is not killed by the broken connection.
TEST(MonitorClient, MonitorClosesDuringTheRun) {
  Server server(Reply::Echo, 2);
  MonitorLink link = linkTo(server.port());
  ASSERT_EQ(Client::Connect(link, -1, ""), 0);
  Client::SendText(link, 201, "case", false);
  server.waitClosed();
  const hctest::Ended e = hctest::run([&] {
    const float v[] = {1.0f, 2.0f};
    for (int i = 0; i < 50; ++i) Client::SendFloats(link, 208, v, false);
    Client::Close(link, 0);
  });
  EXPECT_EQ(e.console, (Lines{"IDKC: Send() error"}));
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(link.sock, -1);
  EXPECT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201}));
}

// A monitor that stops reading fills the socket's buffers; the send that then waits longer than
// the reply wait fails, the link drops, and the run goes on at once without it.
TEST(MonitorClient, MonitorThatStopsReading) {
  Server server(Reply::Freeze);
  MonitorLink link = linkTo(server.port());
  ASSERT_EQ(Client::Connect(link, -1, ""), 0);
  const std::string block(1 << 20, 'x');
  int sent = 0;
  const auto start = std::chrono::steady_clock::now();
  const hctest::Ended e = hctest::run([&] {
    for (; sent < 256 && link.connected; ++sent) Client::SendText(link, 205, block, false);
    Client::Close(link, 0);
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(link.connected);
  EXPECT_LT(sent, 256);
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(e.console, (Lines{"IDKC: Send() error"}));
  EXPECT_EQ(server.codes(), (std::vector<std::int32_t>{100}));
}

// A listening port whose queue of connections is full drops the connection requests, as a host
// behind a filter does: each attempt lasts no longer than asked, one attempt the reply wait, a
// wait of 1 s its 2 s until the time-out.
TEST(MonitorClient, ConnectHasATimeLimit) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> queued;
  for (int i = 0; i < 3; ++i) {
    const int q = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(q, reinterpret_cast<sockaddr*>(&a), sizeof a);
    queued.push_back(q);
  }
  struct Case {
    int wait;
    std::chrono::milliseconds least, most;
    Lines console;
  };
  const Case cases[] = {
      {-1, std::chrono::milliseconds(250), std::chrono::milliseconds(2000), {}},
      {1,
       std::chrono::milliseconds(2000),
       std::chrono::milliseconds(4000),
       {"IDKC: Client::Connect() TimeOut"}},
  };
  for (const Case& k : cases) {
    MonitorLink link = linkTo(ntohs(a.sin_port));
    int rc = 0;
    const auto start = std::chrono::steady_clock::now();
    const hctest::Ended e = hctest::run([&] { rc = Client::Connect(link, k.wait, ""); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rc, 1) << k.wait;
    EXPECT_GE(took, k.least) << k.wait;
    EXPECT_LT(took, k.most) << k.wait;
    EXPECT_EQ(e.console, k.console) << k.wait;
    Client::Close(link, 0);
  }
  for (const int q : queued) ::close(q);
  ::close(listener);
}

}  // namespace
