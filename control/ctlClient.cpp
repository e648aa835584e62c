/*
 * Carries monitor messages over a blocking IPv4 TCP connection, each a fixed-size header with its
 * payload inside it when small enough and sent right after it otherwise. Connect goes through Init
 * to resolve the host and make the socket, retries within its time limit and marks the link
 * connected only after a handshake. The Send calls for text, floats and integers share one path
 * that does nothing on a link that is down. A failed transfer clears the connected flag but leaves
 * the socket open, and Close releases it.
 */
#include "control/ctlClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "os/atOS.h"

namespace hc {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(200);
constexpr int kHeaderBytes = static_cast<int>(cf::kMonitorHeaderBytes);

// The whole count through op (send or recv), call after call.
template <class Op>
int transfer(int n, Op op) {
  // TCP may move fewer bytes than asked: with n = 10 and a first call that moves 4, the next is
  // op(4, 6). A count of 0, such as a receive after the peer has closed, fails like an error, and
  // so does an expired time limit; only an interrupted call is repeated.
  int done = 0;
  while (done < n) {
    const ssize_t k = op(done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return -1;
    done += static_cast<int>(k);
  }
  return n;
}

// The -1 left behind makes a second call harmless and tells Init to create a new socket.
void closesocket(MonitorLink& link) {
  if (link.sock >= 0) ::close(link.sock);
  link.sock = -1;
}

// The time limits of the socket's receives and sends, so that a peer that never answers, or
// stops reading once the buffers are full, cannot hold the solver: a transfer that waits longer
// fails and drops the link.
void setreplywait(int sock, int ms) {
  // 1500 ms becomes 1 s and 500000 us, as tv_usec has to stay below one million. A limit of 0
  // means no limit to the socket.
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// One connection attempt that lasts at most ms milliseconds (a non-blocking connect and a
// poll): a host that drops the connection requests would otherwise hold the run for the
// kernel's retries, minutes whatever wait was asked for.
bool connectwithin(int sock, const sockaddr_in& addr, int ms) {
  const int flags = ::fcntl(sock, F_GETFL, 0);
  if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  bool connected = ::connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  if (!connected && errno == EINPROGRESS) {
    // The end time is fixed once, so a poll interrupted by a signal resumes with the time left
    // instead of the full ms. The time left is held at 0 or more because a negative timeout makes
    // poll wait without end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pollfd p{sock, POLLOUT, 0};
    int ready = 0;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready >= 0 || errno != EINTR) break;
    }
    // A refused connection also wakes the poll, so only SO_ERROR tells whether the connect
    // succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    connected = ready == 1 && ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  // The old flags come back on failure too; Send and Recv count on a blocking socket, where a call
  // with nothing ready waits up to its limit.
  return ::fcntl(sock, F_SETFL, flags) == 0 && connected;
}

// Header and payload; a failed transfer or acknowledgement drops the link.
void sendmessage(MonitorLink& link, std::int32_t code, std::int32_t kind,
                 std::span<const unsigned char> payload, bool ack) {
  if (!link.connected) return;
  cf::MonitorHeader h;
  // With ack, code 7 goes out with the token -7, and the reply must hold -7 in word 1. Without it
  // the token is 0 and no reply is read.
  Client::MakeHeader(h, code, ack ? -code : 0, kind, static_cast<std::int32_t>(payload.size()));
  const bool fits = payload.size() <= cf::kMonitorInlineBytes;
  if (fits) std::copy(payload.begin(), payload.end(), h.inlineArea().begin());
  link.connected = Client::CheckRC("Send", Send(link.sock, h.bytes.data(), kHeaderBytes)) >= 0;
  if (link.connected && !fits) {
    link.connected = Client::CheckRC("Send", Send(link.sock, payload.data(),
                                                  static_cast<int>(payload.size()))) >= 0;
  }
  if (link.connected && ack) {
    link.connected = Client::CheckRC("Recv", Recv(link.sock, h.bytes.data(), kHeaderBytes)) >= 0 &&
                     h.word(1) == -code;
  }
}

}  // namespace

int Send(int sock, const void* buf, int n) {
  const auto* p = static_cast<const char*>(buf);
  // MSG_NOSIGNAL turns a send on a broken connection into an error return; SIGPIPE would by
  // default end the process.
  return transfer(n, [&](int at, int left) { return ::send(sock, p + at, left, MSG_NOSIGNAL); });
}

int Recv(int sock, void* buf, int n) {
  auto* p = static_cast<char*>(buf);
  return transfer(n, [&](int at, int left) { return ::recv(sock, p + at, left, 0); });
}

namespace Client {

int Init(MonitorLink& link, std::string_view address) {
  // An open socket is kept as it is, without resolving the address again.
  if (link.sock >= 0) return 0;
  const std::string host = address.empty() ? std::string("127.0.0.1") : std::string(address);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    os::writeconsole("IDKS: Invalid Server IP-address " + host);
    return -1;
  }
  link.addr = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);
  // The lookup was given no service, so the port is filled in here, in network byte order.
  link.addr.sin_port = htons(link.port);
  link.sock = CheckRC("socket", ::socket(AF_INET, SOCK_STREAM, 0));
  if (link.sock < 0) return -1;
  setreplywait(link.sock, link.ReplyWaitMs);
  return 0;
}

// Returns 0 once the handshake is done, 1 when no connection came about, and -1 for a wait of 0, a
// failed Init or a failed handshake. A negative wait makes one attempt.
int Connect(MonitorLink& link, int wait, std::string_view address) {
  if (wait == 0) return -1;
  if (Init(link, address) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  // The time-out comes at the first check after wait + 1 whole seconds; no attempt lasts past
  // it. A single attempt lasts at most the reply wait.
  const auto deadline = start + std::chrono::seconds(wait + 1);
  const auto attempt = [&] {
    if (wait < 0) return link.ReplyWaitMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
  };
  while (!connectwithin(link.sock, link.addr, attempt())) {
    // A socket whose connect failed is not used again.
    closesocket(link);
    if (wait < 0) return 1;
    std::this_thread::sleep_for(kRetryPause);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // Elapsed seconds are cut to whole ones: with wait = 5, 5.9 s counts as 5 and goes on, 6.0 s
    // ends it, matching the deadline of start + 6 s.
    if (elapsed.count() > wait) {
      os::writeconsole("IDKC: Client::Connect() TimeOut");
      return 1;
    }
    if (Init(link, address) != 0) return -1;
  }
  cf::MonitorHeader h;
  MakeHeader(h, cf::kMonHello, cf::kMonitorHandshakeToken, cf::kMonKindNone, 0);
  const bool replied = CheckRC("Send", Send(link.sock, h.bytes.data(), kHeaderBytes)) >= 0 &&
                       CheckRC("Recv", Recv(link.sock, h.bytes.data(), kHeaderBytes)) >= 0;
  // The token goes out in word 2 and has to come back in word 1, where a request holds its code.
  if (replied && h.word(1) == cf::kMonitorHandshakeToken) {
    link.connected = true;
    return 0;
  }
  // The link is not yet marked connected, so this closes the socket without sending an end
  // message.
  Close(link, 0);
  os::writeconsole("IDKC: Server is not runwatch");
  return -1;
}

int CheckRC(std::string_view name, int rc) {
  if (rc != -1) return rc;
  os::writeconsole("IDKC: " + std::string(name) + "() error");
  return -1;
}

void MakeHeader(cf::MonitorHeader& h, std::int32_t code, std::int32_t token, std::int32_t kind,
                std::int32_t length) {
  h.bytes.fill(0);
  h.setWord(0, cf::kMonitorTag);
  h.setWord(1, code);
  h.setWord(2, token);
  h.setWord(3, kind);
  h.setWord(4, length);
}

void SendText(MonitorLink& link, std::int32_t code, std::string_view text, bool ack) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  sendmessage(link, code, cf::kMonKindText, std::span(p, text.size()), ack);
}

void SendFloats(MonitorLink& link, std::int32_t code, std::span<const float> v, bool ack) {
  // Tested here as well as in sendmessage, so that no payload is prepared for a link that is down.
  if (link.connected) sendmessage(link, code, cf::kMonKindReals, cf::monitorPayload(v), ack);
}

void SendInts(MonitorLink& link, std::int32_t code, std::span<const std::int32_t> v, bool ack) {
  if (link.connected) sendmessage(link, code, cf::kMonKindInts, cf::monitorPayload(v), ack);
}

void Close(MonitorLink& link, std::int32_t code) {
  if (link.connected) {
    cf::MonitorHeader h;
    // The end message has no payload; its length word carries the caller's code.
    MakeHeader(h, cf::kMonEnd, 0, cf::kMonKindNone, code);
    CheckRC("Send", Send(link.sock, h.bytes.data(), kHeaderBytes));
    link.connected = false;
  }
  if (link.sock >= 0) ::shutdown(link.sock, SHUT_RDWR);
  closesocket(link);
}

}  // namespace Client

}  // namespace hc
