/*
 * Takes a solver's messages over TCP on a worker thread and passes them to the server's owner as
 * Posted signals. The thread serves one connection at a time: it reads a message, echoes its token
 * if there is one, and posts it. lock_ guards what both threads share: the stop and drop requests,
 * the count of unhandled posts and the client's address. A byte in the wake_ pipe ends a poll, and
 * room_ ends a wait for queue space. The receiver must call Handled once for each post, or the
 * thread stalls at QueueLimit.
 */
#include "gui/monitor/aSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "casefile/runctl.h"
#include "gui/common/kvServices.h"

namespace runwatch {

namespace {

constexpr int kMaxPayloadChars = 250;
constexpr std::size_t kDrainPiece = 1024;
// The pause after a connection that could not be taken, so that a persistent failure (no file
// handles left) does not spin.
constexpr unsigned long kAcceptRetryMs = 50;

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A negative time gives -1, which RemainingMs passes to poll as "no limit". The steady clock keeps
// deadlines right when the system time is changed.
long long DeadlineAfter(int ms) {
  return ms < 0 ? -1 : NowMs() + ms;
}

int RemainingMs(long long deadline) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::clamp(deadline - NowMs(), 0LL, 1LL << 30));
}

// The loop ends because the pipe is non-blocking: a read of the empty pipe fails instead of
// waiting.
void DrainPipe(int fd) {
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}

// The payload's bytes as the array of its kind: Count + 1 elements.
void StorePayload(ServerMessage& m, std::vector<unsigned char>& bytes) {
  const auto elements = static_cast<std::size_t>(m.Count) + 1;
  if (m.Kind == cf::kMonKindText) {
    m.Text = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qsizetype>(bytes.size()));
    m.Text.resize(static_cast<qsizetype>(elements), '\0');
    return;
  }
  // Pads with zeros and never cuts: 10 bytes give Count 2, so 3 elements and 12 bytes.
  bytes.resize(4 * elements, 0);
  if (m.Kind == cf::kMonKindInts) {
    const std::vector<std::int32_t> v = cf::monitorInts(bytes);
    m.Ints = QList<std::int32_t>(v.begin(), v.end());
  } else {
    const std::vector<float> v = cf::monitorReals(bytes);
    m.Floats = QList<float>(v.begin(), v.end());
  }
}

}  // namespace

// Positions count from 1 and include both ends: 2 to 4 of "ABCDE" gives "BCD". Count as a bound
// keeps out the padding element that StorePayload adds.
QString PayloadText(const ServerMessage& m, int first, int last) {
  first = std::max(first, 1);
  last = std::min({last, m.Count, static_cast<int>(m.Text.size())});
  if (last < first) return {};
  const std::string raw(m.Text.constData() + first - 1, static_cast<std::size_t>(last - first + 1));
  QString s = QString::fromStdString(cf::runText(raw)).left(kMaxPayloadChars);
  while (!s.isEmpty() && s.back().unicode() < 33) s.chop(1);
  return s;
}

// ---- the thread -------------------------------------------------------------------------------

bool TServThread::Ended() {
  std::lock_guard l(server_.lock_);
  return server_.stop_ || (server_.drop_ != 0 && server_.drop_ == connection_);
}

// The deadline is a point in time, so retries don't extend it. A failed poll is reported as
// Timeout, and a socket error or hang-up as Ready, which leaves it to the next socket call to
// find.
TServThread::Wait TServThread::WaitFor(int sock, bool write, long long deadline) {
  pollfd fds[2] = {{sock, static_cast<short>(write ? POLLOUT : POLLIN), 0},
                   {server_.wake_[0], POLLIN, 0}};
  // A wake taken by an earlier wait leaves the pipe empty: the stop itself is what counts.
  if (Ended()) return Wait::Woken;
  for (;;) {
    const int r = ::poll(fds, 2, RemainingMs(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Wait::Timeout;
    if (r == 0) return Wait::Timeout;
    if (fds[1].revents != 0) {
      // Emptied before the test: the requests are set before their byte is written, so one that
      // comes after this drain still wakes the next poll.
      DrainPipe(server_.wake_[0]);
      if (Ended()) return Wait::Woken;
    }
    if (fds[0].revents != 0) return Wait::Ready;
  }
}

// With begin set, firstDeadline limits the wait for the message's first byte. From then on
// deadline_ covers the whole message, including the payload that a second call reads.
bool TServThread::RecvAll(void* buf, std::size_t n, bool begin, long long firstDeadline) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t got = 0;
  // What the socket holds is taken in pieces of the buffer's size, and waited for only when it
  // has nothing: a stream of messages costs few calls (a stop is seen in Post meanwhile).
  while (got < n) {
    const bool first = begin && got == 0;
    if (inAt_ == inEnd_) {
      // This may take bytes of the following messages too. They stay between inAt_ and inEnd_ for
      // later calls.
      const ssize_t k = ::recv(ClientSocket, in_.data(), in_.size(), MSG_DONTWAIT);
      if (k == 0) return false;
      if (k < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (WaitFor(ClientSocket, false, first ? firstDeadline : deadline_) != Wait::Ready)
          return false;
        continue;
      }
      inAt_ = 0;
      inEnd_ = static_cast<std::size_t>(k);
    }
    if (first) deadline_ = DeadlineAfter(server_.MessageMs);
    const std::size_t take = std::min(n - got, inEnd_ - inAt_);
    std::memcpy(p + got, in_.data() + inAt_, take);
    inAt_ += take;
    got += take;
  }
  return true;
}

bool TServThread::SendAll(const void* buf, std::size_t n, int waitMs) {
  const auto* p = static_cast<const unsigned char*>(buf);
  const long long deadline = DeadlineAfter(waitMs);
  std::size_t sent = 0;
  while (sent < n) {
    if (WaitFor(ClientSocket, true, deadline) != Wait::Ready) return false;
    // Without MSG_NOSIGNAL, a send to a peer that has closed would raise SIGPIPE, which by default
    // ends the process.
    const ssize_t k = ::send(ClientSocket, p + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return false;
    }
    sent += static_cast<std::size_t>(k);
  }
  return true;
}

// Header words: 0 tag, 1 code, 2 token, 3 kind, 4 the payload's size in bytes, or the value itself
// when there is no payload. Fields that the kind doesn't use keep their earlier contents, so
// readers must go by Kind.
bool TServThread::ReadServerMessage(bool first) {
  cf::MonitorHeader h;
  if (!RecvAll(h.bytes.data(), h.bytes.size(), true,
               first ? DeadlineAfter(server_.FirstMessageMs) : -1))
    return false;
  if (h.word(0) != cf::kMonitorTag) return false;
  Message.Code = h.word(1);
  const std::int32_t kind = h.word(3);
  const std::int32_t size = h.word(4);
  if (kind < cf::kMonKindNone || kind > cf::kMonKindText) return false;
  if (kind == cf::kMonKindNone) {
    Message.Kind = kind;
    Message.Value = size;
  } else {
    // Checked before the resize below, where a negative size would turn into a huge one.
    if (size < 0 || size > kMaxPayloadBytes) return false;
    Message.Kind = kind;
    Message.Count =
        kind == cf::kMonKindText ? size : static_cast<std::int32_t>(std::nearbyint(size * 0.25));
    std::vector<unsigned char>& bytes = payload_;
    bytes.resize(static_cast<std::size_t>(size));
    // A payload that fits the header's inline area has already arrived with it; a longer one
    // follows the header in full.
    if (bytes.size() > cf::kMonitorInlineBytes) {
      if (!RecvAll(bytes.data(), bytes.size(), false, -1)) return false;
    } else {
      std::copy_n(h.inlineArea().begin(), bytes.size(), bytes.begin());
    }
    StorePayload(Message, bytes);
  }
  // The token goes back once the message is read and stored, but before it is posted, so the reply
  // doesn't mean that the receiver has handled it.
  if (const std::int32_t token = h.word(2); token != 0) {
    cf::MonitorHeader reply;
    reply.setWord(0, cf::kMonitorTag);
    reply.setWord(1, token);
    if (!SendAll(reply.bytes.data(), reply.bytes.size(), server_.MessageMs)) return false;
  }
  return true;
}

// Waits while QueueLimit posts are unhandled. Meanwhile nothing is read from the socket, which
// slows a fast sender down. Returns false, with nothing posted, once a stop or a drop is
// requested.
bool TServThread::Post(int event, int value, bool message) {
  {
    std::unique_lock l(server_.lock_);
    const auto ended = [&] {
      return server_.stop_ || (server_.drop_ != 0 && server_.drop_ == connection_);
    };
    server_.room_.wait(l, [&] { return server_.pending_ < server_.QueueLimit || ended(); });
    if (ended()) return false;
    ++server_.pending_;
  }
  TServerPost post;
  post.Event = event;
  post.Value = value;
  post.Connection = connection_;
  if (message) post.Message = Message;
  // Emitted after lock_ is released, since a receiver's Handled takes the same lock.
  emit server_.Posted(post);
  return true;
}

// Events posted: 100 after a valid hello, 0 for each message, 102 with the sender's value at a
// regular end, 103 when reading fails or the first message is no hello. A stop or drop posts
// nothing.
void TServThread::run() {
  std::uint64_t connections = 0;
  for (;;) {
    connection_ = 0;
    const Wait w = WaitFor(server_.listenSocket_, false, -1);
    if (w == Wait::Woken) break;
    if (w != Wait::Ready) continue;
    QString address;
    ClientSocket = AcceptClient(server_.listenSocket_, address);
    if (ClientSocket < 0) {
      msleep(kAcceptRetryMs);
      continue;
    }
    // Numbers start at 1, because 0 stands for no connection and no drop.
    connection_ = ++connections;
    // Bytes left over from the previous client must not be read as this one's.
    inAt_ = inEnd_ = 0;
    {
      std::lock_guard l(server_.lock_);
      server_.clientIP_ = address;
    }
    if (!ReadServerMessage(true) || Message.Code != cf::kMonHello) {
      if (!Ended()) Post(103, 0, false);
    } else if (Post(100, 0, false)) {
      for (;;) {
        if (!ReadServerMessage(false)) {
          if (!Ended()) Post(103, 0, false);
          break;
        }
        if (Message.Code == cf::kMonEnd) {
          Post(102, Message.Value, false);
          break;
        }
        if (!Post(0, 0, true)) break;
      }
    }
    bool stopped = false;
    {
      std::lock_guard l(server_.lock_);
      stopped = server_.stop_;
    }
    // A stop skips the drain, and one that comes during it cuts it short through the pipe.
    CloseConnection(ClientSocket, stopped ? 0 : server_.DrainMs, server_.wake_[0]);
    ClientSocket = -1;
  }
}

// ---- the server -------------------------------------------------------------------------------

TIDksServer::TIDksServer(QObject* owner) : QObject(owner) {
  qRegisterMetaType<TServerPost>();
}

TIDksServer::~TIDksServer() {
  Stop();
}

bool TIDksServer::Start() {
  if (Running()) return true;
  std::uint16_t port = Port;
  listenSocket_ = OpenListenSocket(port, BindAddress);
  if (listenSocket_ < 0) return false;
  // With Port 0 the system picks the port, and this holds the real number.
  listenPort_ = port;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ReportSocketError("pipe", errno);
    ::close(listenSocket_);
    listenSocket_ = -1;
    return false;
  }
  stop_ = false;
  pending_ = 0;
  // A new thread numbers its connections from 1 again, so an old drop request would hit the wrong
  // one.
  drop_ = 0;
  thread_ = new TServThread(*this);
  thread_->start();
  return true;
}

// The flag comes first, then both wake-ups, as the thread may be waiting on room_ or in poll. The
// descriptors are closed only after it has ended, because it uses them until then. A second call
// does nothing.
void TIDksServer::Stop() {
  if (thread_) {
    {
      std::lock_guard l(lock_);
      stop_ = true;
    }
    room_.notify_all();
    Wake();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
  }
  for (int* fd : {&listenSocket_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

QString TIDksServer::ListenAddress() const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (listenSocket_ < 0 || ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return {};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return QString::fromLatin1(text);
}

QString TIDksServer::ClientIP() const {
  std::lock_guard l(lock_);
  return clientIP_;
}

void TIDksServer::Handled() {
  {
    std::lock_guard l(lock_);
    // A post from before a restart may be handled after Start has set the count to 0.
    if (pending_ > 0) --pending_;
  }
  room_.notify_all();
}

// Posts already emitted may still arrive; their Connection number tells them apart.
void TIDksServer::DropConnection(std::uint64_t connection) {
  {
    std::lock_guard l(lock_);
    drop_ = connection;
  }
  room_.notify_all();
  Wake();
}

void TIDksServer::Wake() {
  if (wake_[1] >= 0) {
    const char c = 'w';
    // The result can be ignored: if the pipe is full, the bytes in it already wake the poll.
    [[maybe_unused]] const ssize_t k = ::write(wake_[1], &c, 1);
  }
}

// ---- sockets ----------------------------------------------------------------------------------

bool StartWinSock() {
  return true;
}

void StopWinSock() {}

int OpenListenSocket(std::uint16_t& port, const QString& address) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  const int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // The code is an argument so that errno is read before close can change it.
  const auto fail = [s](const char* name, int code) {
    ReportSocketError(name, code);
    ::close(s);
    return -1;
  };
  if (::inet_pton(AF_INET, address.trimmed().toLatin1().constData(), &a.sin_addr) != 1)
    return fail("bind", EINVAL);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return fail("bind", errno);
  if (::listen(s, 1) != 0) return fail("listen", errno);
  socklen_t len = sizeof a;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) port = ntohs(a.sin_port);
  return s;
}

int AcceptClient(int listenSocket, QString& address) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  const int s = ::accept4(listenSocket, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  if (s < 0) return -1;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  address = QString::fromLatin1(text);
  return s;
}

// Ends the sending side, then discards input until the peer closes or the time is up. Closing with
// unread input can make TCP reset the link, and the peer could lose the last reply.
void CloseConnection(int sock, int waitMs, int wake) {
  if (sock < 0) return;
  ::shutdown(sock, SHUT_WR);
  const long long deadline = DeadlineAfter(std::max(waitMs, 0));
  char piece[kDrainPiece];
  while (NowMs() < deadline) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {wake, POLLIN, 0}};
    const int r = ::poll(fds, wake >= 0 ? 2 : 1, RemainingMs(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (wake >= 0 && fds[1].revents != 0)) break;
    if (::recv(sock, piece, sizeof piece, MSG_DONTWAIT) <= 0) break;
  }
  ::close(sock);
}

// Shows a message box, so it must run on the GUI thread; nothing that run calls uses it.
void ReportSocketError(const QString& name, int code) {
  if (code == 0) return;
  gui::MessageDlg("WinSocket: " + name + "() error= " + QString::number(code) + "\n" +
                      QString::fromLocal8Bit(std::strerror(code)),
                  QMessageBox::Critical, QMessageBox::Ok);
}

}  // namespace runwatch
