// The monitor server of runwatch: the receiving end of the solver's monitor link (its header and
// codes in casefile/monitorlink.h). It listens on one TCP port, serves one solver at a time,
// answers every header that asks for a reply, and hands each message after the handshake, and
// each connection event, to its owner on the GUI thread. It knows nothing of what the messages
// mean.
//
// The server's thread only reads and decodes. Every message (a copy of ServerMessage) and every
// event reaches the owner by one queued signal, Posted, in arrival order; at most QueueLimit
// posts wait for the owner (the thread waits for room, still watching for a stop), and the owner
// calls Handled() once for each post it has taken. Stop closes the sockets and joins the thread.
//
// Events: 100 a solver passed the handshake; 102 it ended the session (Value: its exit code);
// 103 the link failed: a read or reply failed or timed out, the peer closed without 102, the
// first message was not the handshake, or a header was not one of the link (wrong tag, a kind
// other than 0-3, a payload size below 0 or above 65536).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "casefile/monitorlink.h"

namespace runwatch {

// One message as read: the header's code and kind, the payload's element count (kinds 1 and 2:
// the size / 4 rounded to nearest, halves to even; kind 3: the size) and, for kind 0, the size
// word itself. Each message resizes only the array of its kind (Count + 1 elements); the others
// keep what the last message of their kind left.
struct ServerMessage {
  std::int32_t Code = 0;
  std::int32_t Kind = 0;
  std::int32_t Count = 0;
  std::int32_t Value = 0;
  // Implicitly shared, as the text: a copy handed to the owner costs no allocation.
  QByteArray Text;
  QList<std::int32_t> Ints;
  QList<float> Floats;
};

// Characters first..last (from 1) of a text payload, decoded (UTF-8, else CP1251), at most 250,
// without the trailing characters below code 33.
QString PayloadText(const ServerMessage& m, int first, int last);

// What the server hands its owner: a message (Event 0) or a connection event.
struct TServerPost {
  int Event = 0;
  int Value = 0;                 // event 102: the exit code
  std::uint64_t Connection = 0;  // the connection it belongs to, counted from 1
  ServerMessage Message;
};

// The link's limits: the largest payload, the posts that may wait.
inline constexpr std::int32_t kMaxPayloadBytes = 65536;
inline constexpr int kQueueLimit = 256;

class TIDksServer;

class TServThread : public QThread {
 public:
  explicit TServThread(TIDksServer& server) : server_(server), in_(kInputBytes) {}

  ServerMessage Message;  // the current message
  int ClientSocket = -1;

  // Reads one message into Message and answers it when its token asks. first: the handshake,
  // which must begin within the first-message wait; later messages may keep the link silent
  // for any time. False when the read failed, timed out, was not a message of the link, or a
  // stop (or a drop of the connection) ended the wait.
  bool ReadServerMessage(bool first);

 protected:
  void run() override;

 private:
  enum class Wait { Ready, Timeout, Woken };
  // Waits until the socket is readable (or writable), the deadline (ms since the epoch of the
  // steady clock, -1: none) passes, or the server wakes the thread.
  Wait WaitFor(int sock, bool write, long long deadline);
  // Reads n bytes. begin: they begin a message, whose first byte may take until firstDeadline
  // (-1: no limit) and whose rest, with its reply, must pass within the message wait; otherwise
  // they continue the message being read.
  bool RecvAll(void* buf, std::size_t n, bool begin, long long firstDeadline);
  bool SendAll(const void* buf, std::size_t n, int waitMs);
  // Hands a post to the owner once there is room; false when the wait was ended.
  bool Post(int event, int value, bool message);
  bool Ended();  // a stop, or a drop of the current connection

  TIDksServer& server_;
  std::uint64_t connection_ = 0;
  long long deadline_ = -1;  // of the message being read
  // What was read from the socket and not yet taken: bytes inAt_..inEnd_ of in_.
  static constexpr std::size_t kInputBytes = 65536;
  std::vector<unsigned char> in_;
  std::size_t inAt_ = 0, inEnd_ = 0;
  std::vector<unsigned char> payload_;  // of the message being read
};

class TIDksServer : public QObject {
  Q_OBJECT
 public:
  explicit TIDksServer(QObject* owner = nullptr);
  ~TIDksServer() override;

  // The settings Start takes.
  std::uint16_t Port = cf::kMonitorPort;  // 0: a free port the system chooses
  QString BindAddress = "127.0.0.1";
  int FirstMessageMs = 10000;  // from the accept to the handshake's first byte
  int MessageMs = 10000;       // the rest of a message once begun, and a reply
  int DrainMs = 2000;          // the close: what the peer still sends is read that long
  int QueueLimit = kQueueLimit;

  // Opens the listening socket and starts the thread; false (after the socket error box for a
  // failed bind or listen) when the socket could not be opened.
  bool Start();
  // Ends the thread (a connection is closed at once) and closes the listening socket.
  void Stop();
  bool Running() const { return listenSocket_ >= 0; }
  // The address and port listened on.
  QString ListenAddress() const;
  std::uint16_t ListenPort() const { return listenPort_; }
  // The connected peer's IPv4 address in dotted form ("" before the first connection).
  QString ClientIP() const;
  // The owner has taken one post.
  void Handled();
  // Ends the connection (when it is still the current one) without a further event; its posts
  // still queued reach the owner, who ignores them.
  void DropConnection(std::uint64_t connection);

 signals:
  void Posted(const runwatch::TServerPost& post);

 private:
  friend class TServThread;
  void Wake();

  int listenSocket_ = -1;
  int wake_[2] = {-1, -1};  // a pipe whose read end wakes the thread
  std::uint16_t listenPort_ = 0;
  TServThread* thread_ = nullptr;
  mutable std::mutex lock_;
  std::condition_variable room_;
  int pending_ = 0;
  bool stop_ = false;
  std::uint64_t drop_ = 0;
  QString clientIP_;
};

// Windows' socket start and end; sockets need neither here.
bool StartWinSock();
void StopWinSock();

// An IPv4 stream socket bound to the address and port, listening with a backlog of 1; -1 when it
// could not be made (a failed bind or listen is shown by ReportSocketError). port receives the
// port bound.
int OpenListenSocket(std::uint16_t& port, const QString& address);
// The connection waiting on the listening socket, and its peer's address in dotted form; -1
// when none could be taken.
int AcceptClient(int listenSocket, QString& address);
// Shuts the sending side down, reads and drops what the peer still sends (pieces of 1024 bytes)
// until it closes, the wait runs out or wake (when >= 0) is readable, and closes the socket.
void CloseConnection(int sock, int waitMs, int wake = -1);
// The box "WinSocket: <name>() error= <code>" and the system's text for it; nothing for code 0.
void ReportSocketError(const QString& name, int code);

}  // namespace runwatch

Q_DECLARE_METATYPE(runwatch::TServerPost)
