// A scripted solver for the monitor's tests: a TCP client of the monitor link that sends headers
// and payloads as a test writes them (also wrong ones), on a thread of its own so that the GUI
// thread of the test keeps handling what the server posts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "casefile/monitorlink.h"

namespace rwtest {

using Words = std::array<std::int32_t, cf::kMonitorWords>;

class Client {
 public:
  // Connects to the address and port; with `from`, the local end is bound to that address.
  explicit Client(int port, const char* to = "127.0.0.1", const char* from = nullptr) {
    s_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval t{10, 0};
    ::setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(s_, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    if (from) {
      sockaddr_in l{};
      l.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &l.sin_addr);
      ::bind(s_, reinterpret_cast<sockaddr*>(&l), sizeof l);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, to, &a.sin_addr);
    connected_ = ::connect(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void close() {
    if (s_ >= 0) ::close(s_);
    s_ = -1;
  }

  // Ends the sending side: the server reads to the end of the stream.
  void endSending() { ::shutdown(s_, SHUT_WR); }

  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const char*>(p);
    while (n > 0) {
      const ssize_t k = ::send(s_, b, n, MSG_NOSIGNAL);
      if (k <= 0) return;
      b += k;
      n -= static_cast<std::size_t>(k);
    }
  }
  // A header with the words given; the payload inline when it fits, else after the header.
  void message(std::int32_t code, std::int32_t kind, const std::vector<unsigned char>& payload,
               std::int32_t token = 0, std::int32_t tag = cf::kMonitorTag) {
    cf::MonitorHeader h;
    h.setWord(0, tag);
    h.setWord(1, code);
    h.setWord(2, token);
    h.setWord(3, kind);
    h.setWord(4, static_cast<std::int32_t>(payload.size()));
    const bool inlined = payload.size() <= cf::kMonitorInlineBytes;
    if (inlined) std::copy(payload.begin(), payload.end(), h.inlineArea().begin());
    raw(h.bytes.data(), h.bytes.size());
    if (!inlined) raw(payload.data(), payload.size());
  }
  void value(std::int32_t code, std::int32_t v, std::int32_t token = 0) {
    cf::MonitorHeader h;
    h.setWord(0, cf::kMonitorTag);
    h.setWord(1, code);
    h.setWord(2, token);
    h.setWord(4, v);
    raw(h.bytes.data(), h.bytes.size());
  }
  void text(std::int32_t code, const std::string& t, std::int32_t token = 0) {
    message(code, cf::kMonKindText, std::vector<unsigned char>(t.begin(), t.end()), token);
  }
  void ints(std::int32_t code, const std::vector<std::int32_t>& v, std::int32_t token = 0) {
    message(code, cf::kMonKindInts, cf::monitorPayload(std::span<const std::int32_t>(v)), token);
  }
  void floats(std::int32_t code, const std::vector<float>& v, std::int32_t token = 0) {
    message(code, cf::kMonKindReals, cf::monitorPayload(std::span<const float>(v)), token);
  }
  // Everything the server sends until it closes (or 10 s pass), as headers.
  std::vector<Words> repliesToEnd() {
    std::vector<unsigned char> b;
    char buf[4096];
    for (ssize_t k; (k = ::recv(s_, buf, sizeof buf, 0)) > 0;) b.insert(b.end(), buf, buf + k);
    std::vector<Words> out;
    for (std::size_t at = 0; at + cf::kMonitorHeaderBytes <= b.size();
         at += cf::kMonitorHeaderBytes) {
      cf::MonitorHeader h;
      std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), h.bytes.size(), h.bytes.begin());
      Words w{};
      for (int i = 0; i < cf::kMonitorWords; ++i) w[static_cast<std::size_t>(i)] = h.word(i);
      out.push_back(w);
    }
    if (b.size() % cf::kMonitorHeaderBytes != 0) out.push_back(Words{-1});
    return out;
  }
  // Whether the server closed the connection within the time.
  bool closedWithin(int ms) {
    pollfd p{s_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    return ::recv(s_, &c, 1, MSG_DONTWAIT) == 0;
  }

 private:
  int s_ = -1;
  bool connected_ = false;
};

// A steady run of 3 series and 4 balances: the handshake (with its token), the case path, the
// layout, `rows` rows (sweep k: residuals k/10, k/20, k/30, monitor values k, 2k, 3k, balances
// k/100 ... k/400) and the end with the code.
inline void steadyRun(Client& c, const std::string& casePath = "/runs/cavity", int rows = 3,
                      int code = 3, const std::vector<std::string>& vars = {"UGX", "UGY", "PF"}) {
  c.value(cf::kMonHello, 0, cf::kMonitorHandshakeToken);
  c.text(cf::kMonCasePath, casePath);
  c.ints(cf::kMonRunInfo, {0, 500, static_cast<std::int32_t>(vars.size()), 4});
  c.text(cf::kMonTitles, "Lid-driven cavity&&Total Residual&&Monitor Value");
  for (const std::string& v : vars)
    c.text(cf::kMonResidualName, v + std::string(16 - v.size(), ' '));
  for (const char* b : {"TotalMass", "UGX", "UGY", "PF"}) c.text(cf::kMonBalanceName, b);
  c.floats(cf::kMonRange, {0, 0, 0.05f, 0.025f, 0});
  for (int k = 1; k <= rows; ++k) {
    const float f = static_cast<float>(k);
    c.floats(cf::kMonSweep, {f, 0});
    c.floats(cf::kMonBalances, {f / 100, f / 200, f / 300, f / 400});
    std::vector<float> res, mon;
    for (std::size_t i = 0; i < vars.size(); ++i) {
      res.push_back(f / static_cast<float>(10 * (i + 1)));
      mon.push_back(f * static_cast<float>(i + 1));
    }
    c.floats(cf::kMonResiduals, res);
    c.floats(cf::kMonMonitorValues, mon);
  }
  c.value(cf::kMonEnd, code);
}

// A script run on its own thread; the destructor waits for its end.
class Peer {
 public:
  explicit Peer(std::function<void()> script) : t_(std::move(script)) {}
  ~Peer() { join(); }
  void join() {
    if (t_.joinable()) t_.join();
  }

 private:
  std::thread t_;
};

}  // namespace rwtest
