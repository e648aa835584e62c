// A monitor for the tests: listens on a free loopback port, accepts one connection and records
// every message it receives (header and payload) until the solver closes the connection. It
// answers a header that asks for a reply as the monitor does, or, by its behaviour, wrongly or
// never, and it can close the connection after a number of messages.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "casefile/monitorlink.h"

namespace montest {

struct Message {
  std::array<std::int32_t, cf::kMonitorWords> w{};  // the header's words
  std::vector<unsigned char> payload;               // the second block, when one followed
  // The payload: the second block, else the first word-4 bytes of the inline area.
  std::vector<unsigned char> bytes() const {
    if (!payload.empty() || w[3] == cf::kMonKindNone) return payload;
    std::vector<unsigned char> b = inlineBytes();
    b.resize(static_cast<std::size_t>(w[4]));
    return b;
  }
  std::string text() const {
    const std::vector<unsigned char> b = bytes();
    return std::string(b.begin(), b.end());
  }
  std::vector<float> reals() const { return cf::monitorReals(bytes()); }
  std::vector<std::int32_t> ints() const { return cf::monitorInts(bytes()); }
  // The inline area's bytes.
  std::vector<unsigned char> inlineBytes() const {
    std::vector<unsigned char> b;
    for (int i = cf::kMonitorInlineWord; i < cf::kMonitorWords; ++i)
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(w[i] >> (8 * k)));
    return b;
  }
};

// Echo: as the monitor; WrongToken: every reply carries another token; Never: no reply;
// WrongAck: the handshake is echoed, acknowledgements carry another token; Freeze: the
// handshake is echoed, then nothing more is read until the server is done (a monitor that hangs).
enum class Reply { Echo, WrongToken, Never, WrongAck, Freeze };

// A port on which nobody listens (bound once and released).
inline int freeport() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class Server {
 public:
  // closeAfter > 0: the server closes the connection after that many messages. seen, when
  // given, is called with each message once it is recorded (on the server's thread).
  explicit Server(Reply reply = Reply::Echo, int closeAfter = 0,
                  std::function<void(const Message&)> seen = {})
      : reply_(reply), closeAfter_(closeAfter), seen_(std::move(seen)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Server() {
    messages();
    ::close(listen_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  std::string portOption() const { return "-dlgport:" + std::to_string(port_); }
  // The messages once the solver is done with the link: no further connection is taken, and
  // an accepted one is read to its end.
  std::vector<Message> messages() {
    {
      std::lock_guard lock(m_);
      done_ = true;
      cv_.notify_all();
    }
    ::shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    return messages_;
  }
  // The codes of the messages, in order.
  std::vector<std::int32_t> codes() {
    std::vector<std::int32_t> c;
    for (const Message& m : messages()) c.push_back(m.w[1]);
    return c;
  }
  // Connections accepted (0 or 1) once the server has ended.
  int accepted() {
    messages();
    return accepted_;
  }
  // Waits until the server has closed the connection after closeAfter messages.
  void waitClosed() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return closed_; });
  }

 private:
  static bool readall(int s, void* p, std::size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    while (n > 0) {
      const ssize_t k = ::recv(s, b, n, 0);
      if (k <= 0) return false;
      b += k;
      n -= static_cast<std::size_t>(k);
    }
    return true;
  }

  void serve() {
    const int s = ::accept(listen_, nullptr, nullptr);
    if (s < 0) return;
    accepted_ = 1;
    for (;;) {
      cf::MonitorHeader h;
      if (!readall(s, h.bytes.data(), h.bytes.size())) break;
      Message m;
      for (int i = 0; i < cf::kMonitorWords; ++i) m.w[i] = h.word(i);
      const std::int32_t len = m.w[4];
      if (m.w[3] != cf::kMonKindNone && len > static_cast<std::int32_t>(cf::kMonitorInlineBytes)) {
        m.payload.resize(static_cast<std::size_t>(len));
        if (!readall(s, m.payload.data(), m.payload.size())) break;
      }
      messages_.push_back(m);
      if (seen_) seen_(m);
      if (m.w[2] != 0 && reply_ != Reply::Never) {
        cf::MonitorHeader r;
        r.setWord(0, cf::kMonitorTag);
        const bool right = reply_ == Reply::Echo || reply_ == Reply::Freeze ||
                           (reply_ == Reply::WrongAck && m.w[1] == cf::kMonHello);
        r.setWord(1, right ? m.w[2] : m.w[2] + 1);
        ::send(s, r.bytes.data(), r.bytes.size(), MSG_NOSIGNAL);
      }
      if (closeAfter_ > 0 && static_cast<int>(messages_.size()) == closeAfter_) break;
      if (reply_ == Reply::Freeze) {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return done_; });
        break;
      }
    }
    ::close(s);
    std::lock_guard lock(m_);
    closed_ = true;
    cv_.notify_all();
  }

  Reply reply_;
  int closeAfter_;
  std::function<void(const Message&)> seen_;
  int listen_ = -1;
  int port_ = 0;
  int accepted_ = 0;
  std::vector<Message> messages_;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool closed_ = false;
  bool done_ = false;  // the test is done with the server
};

}  // namespace montest
