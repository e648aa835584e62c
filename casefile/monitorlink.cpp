/*
 * Converts 32-bit integers and reals to and from the link's little-endian bytes. Everything passes
 * through getle and putle, which work by shifts, so the result does not depend on the machine's
 * byte order.
 */
#include "casefile/monitorlink.h"

#include <bit>

namespace cf {

namespace {

std::uint32_t getle(const unsigned char* p) {
  // Each byte is widened before its shift; as a promoted int, a top byte of 128 or more would
  // shift into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putle(unsigned char* p, std::uint32_t v) {
  // Lowest byte first: 171252 (0x29CF4) becomes F4 9C 02 00.
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}

template <class T>
std::vector<unsigned char> payload(std::span<const T> v) {
  std::vector<unsigned char> b(4 * v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    putle(b.data() + 4 * i, std::bit_cast<std::uint32_t>(v[i]));
  return b;
}

template <class T>
std::vector<T> values(std::span<const unsigned char> b) {
  // The division drops the remainder: 10 bytes give 2 values.
  std::vector<T> v(b.size() / 4);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::bit_cast<T>(getle(b.data() + 4 * i));
  return v;
}

}  // namespace

std::int32_t MonitorHeader::word(int i) const {
  return static_cast<std::int32_t>(getle(bytes.data() + 4 * static_cast<std::size_t>(i)));
}

void MonitorHeader::setWord(int i, std::int32_t v) {
  putle(bytes.data() + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(v));
}

std::vector<unsigned char> monitorPayload(std::span<const std::int32_t> v) {
  return payload(v);
}
std::vector<unsigned char> monitorPayload(std::span<const float> v) {
  return payload(v);
}
std::vector<std::int32_t> monitorInts(std::span<const unsigned char> b) {
  return values<std::int32_t>(b);
}
std::vector<float> monitorReals(std::span<const unsigned char> b) {
  return values<float>(b);
}

}  // namespace cf
