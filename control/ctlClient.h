// The solver's side of the monitor link (layout of the messages: casefile/monitorlink.h): one
// TCP connection from process 0 to the monitor program, opened by a handshake and used only
// for messages that want no reply. A run without a link, or whose link broke, computes the same;
// it only stops sending. Nothing here stops the solver: failures are console lines.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/monitorlink.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

// The state of the link and of the run-control files of process 0.
struct MonitorLink {
  int sock = -1;       // the socket; -1 when there is none
  sockaddr_in addr{};  // the monitor's IPv4 address and port, set by Client::Init
  std::uint16_t port = cf::kMonitorPort;
  bool connected = false;       // the handshake passed and no transfer has failed since
  bool linkOn = false;          // the run is monitored (set by ctlInit)
  std::string serverIP;         // the option dlgip, at most 128 bytes, trailing blanks removed
  std::string caseBase;         // the case path without its extension, at most 256 bytes
  std::int32_t nRes = 0;        // residual series, set by ctlWriteInfo
  std::int32_t nBal = 0;        // balance series, set by ctlWriteInfo
  bool stopFileWarned = false;  // the stop file was found not to be a small regular file
  // How long the handshake's reply, a send that the peer does not take and a single connection
  // attempt are waited for, in milliseconds.
  int ReplyWaitMs = 5000;
  // The sweep record's text and values, kept so that once they have grown a sweep's report
  // allocates nothing.
  std::string sweepText;
  std::vector<ft::FArg> sweepArgs;
  // The run-control files being written: .cinf (then .cend) and .cswp.
  os::Unit info, sweep;
  // The solver's services the run control reports through: its fatal-error report (three
  // texts) and the texts of its catalogue. Unset: failures go unreported.
  std::function<void(std::string_view, std::string_view, std::string_view)> acError;
  std::function<std::string(int)> acMsg;
};

// Sends or receives the whole byte count on the socket, over as many calls as it takes (a
// signal interrupting a call is no failure; a closed peer never raises SIGPIPE). Returns the
// count, or -1 when a call failed, timed out or the peer closed the connection first.
int Send(int sock, const void* buf, int n);
int Recv(int sock, void* buf, int n);

namespace Client {

// Makes a socket and the monitor's address ready: an empty address text means "127.0.0.1",
// otherwise a dotted IPv4 address or a host name. 0 when a socket exists already or was made;
// -1 with a console line when the address cannot be resolved or no socket can be made.
int Init(MonitorLink& link, std::string_view address);
// Connects and passes the handshake. wait 0: no attempt (-1). wait > 0: attempts every 200 ms,
// each on a new socket, until one succeeds or more than wait whole seconds have passed
// ("IDKC: Client::Connect() TimeOut", 1); no attempt lasts past wait + 1 seconds. wait < 0: one
// attempt of at most ReplyWaitMs (1 on failure). 0 once the monitor echoed the handshake token;
// -1 ("IDKC: Server is not runwatch") when it did not within ReplyWaitMs, or when Init failed.
int Connect(MonitorLink& link, int wait, std::string_view address);
// rc unchanged, or -1 after the line "IDKC: <name>() error" when rc is -1.
int CheckRC(std::string_view name, int rc);
// Words 0-4 of a header; the inline area zero.
void MakeHeader(cf::MonitorHeader& h, std::int32_t code, std::int32_t token, std::int32_t kind,
                std::int32_t length);
// One message of kind text, reals or integers; nothing unless connected. A payload over 100
// bytes follows the header as a second block. With ack the reply token is -code, and the reply
// must carry -code in its word 1. A failed transfer or acknowledgement drops the link, and so
// does a send that a peer which stopped reading leaves waiting for ReplyWaitMs.
void SendText(MonitorLink& link, std::int32_t code, std::string_view text, bool ack);
void SendFloats(MonitorLink& link, std::int32_t code, std::span<const float> v, bool ack);
void SendInts(MonitorLink& link, std::int32_t code, std::span<const std::int32_t> v, bool ack);
// Sends End with the exit code when connected, then shuts the socket down and closes it.
void Close(MonitorLink& link, std::int32_t code);

}  // namespace Client

}  // namespace hc
