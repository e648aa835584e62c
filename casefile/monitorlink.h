// The monitor link: the messages a running solver sends to the monitor program over one TCP
// connection, shared by the solver's client and the monitor's server.
//
// Every message starts with a header of 30 signed 32-bit little-endian words, 120 bytes:
//   word 0      tag, always kMonitorTag
//   word 1      message code (MonitorCode)
//   word 2      reply token: 0 = no reply wanted; any other value asks the receiver for one
//               reply header whose word 1 carries this value
//   word 3      payload kind (MonitorKind)
//   word 4      payload length in bytes (4 per value for integers and reals); for kind None a
//               plain value (the exit code of message End, else 0)
//   words 5-29  inline payload area, 100 bytes
// A payload of at most 100 bytes is copied into the inline area from word 5 on, the rest of
// the area zero. A longer payload leaves the inline area all zero and follows the header at
// once as a second block of the length of word 4. Integers and reals of a payload are 32-bit
// little-endian; a text carries no terminator and no length prefix.
//
// A reply is one header: word 0 the tag, word 1 the token received, every other word 0. The
// monitor answers every header whose token is not 0 in this way, whatever the code. The solver
// opens a session with code Hello carrying kMonitorHandshakeToken and goes on only when the
// token comes back.
//
// One connection carries: Hello, CasePath, then when the run loop starts RunInfo, Titles,
// ResidualName x nRes, BalanceName x nBal, Range, then per report Sweep, Balances, Residuals,
// MonitorValues, and at the end End.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cf {

inline constexpr std::int32_t kMonitorTag = 171252;
// The token of the opening message; the monitor only echoes it.
inline constexpr std::int32_t kMonitorHandshakeToken = 760412;
// The monitor's TCP port unless the solver is told another.
inline constexpr std::uint16_t kMonitorPort = 4004;

inline constexpr int kMonitorWords = 30;
inline constexpr std::size_t kMonitorHeaderBytes = 120;
inline constexpr int kMonitorInlineWord = 5;
inline constexpr std::size_t kMonitorInlineBytes = 100;
// Most values of kinds Ints and Reals that travel inline.
inline constexpr std::size_t kMonitorInlineValues = kMonitorInlineBytes / 4;
// Bytes of a series name (messages ResidualName and BalanceName), blank-padded.
inline constexpr std::size_t kMonitorNameBytes = 16;
// Most bytes of the texts of messages CasePath and Titles.
inline constexpr std::size_t kMonitorTextBytes = 256;

// Message codes; every message goes from the solver to the monitor.
enum MonitorCode : std::int32_t {
  kMonHello = 100,          // opens the session; token = kMonitorHandshakeToken, no payload
  kMonEnd = 102,            // ends the session; word 4 = the solver's exit code
  kMonCasePath = 201,       // text: the case path without its extension
  kMonRunInfo = 203,        // 4 integers: mode (1 time-dependent, 0 steady), MaxSweep, nRes, nBal
  kMonRange = 204,          // 5 reals: begin and end time, monitor point x, y, z
  kMonTitles = 205,         // text: title "&&" residual-graph label "&&" monitor-graph label
  kMonResidualName = 206,   // text: one residual series name
  kMonBalanceName = 207,    // text: one balance series name
  kMonSweep = 208,          // 2 reals: sweep or time-step number, time
  kMonBalances = 209,       // nBal reals
  kMonResiduals = 210,      // nRes reals
  kMonMonitorValues = 211,  // nRes reals
};

// Payload kinds (word 3).
enum MonitorKind : std::int32_t {
  kMonKindNone = 0,
  kMonKindInts = 1,
  kMonKindReals = 2,
  kMonKindText = 3,
};

// One header in its byte form.
struct MonitorHeader {
  std::array<unsigned char, kMonitorHeaderBytes> bytes{};

  std::int32_t word(int i) const;
  void setWord(int i, std::int32_t v);
  std::span<unsigned char, kMonitorInlineBytes> inlineArea() {
    return std::span(bytes).subspan<kMonitorInlineWord * 4, kMonitorInlineBytes>();
  }
  std::span<const unsigned char, kMonitorInlineBytes> inlineArea() const {
    return std::span(bytes).subspan<kMonitorInlineWord * 4, kMonitorInlineBytes>();
  }
};

// The payload bytes of 32-bit integers or reals, and the values of payload bytes (a trailing
// part shorter than 4 bytes is ignored).
std::vector<unsigned char> monitorPayload(std::span<const std::int32_t> v);
std::vector<unsigned char> monitorPayload(std::span<const float> v);
std::vector<std::int32_t> monitorInts(std::span<const unsigned char> b);
std::vector<float> monitorReals(std::span<const unsigned char> b);

}  // namespace cf
