/*
 * Writes and reads the dump as a plain sequence of bytes whose order is fixed by the order of the
 * calls. A writer calls the head, the flags and the values in turn, and the counts in the head
 * must agree with the lengths passed later, because the writing functions do not compare them. The
 * reader takes the counts first, weighs them against the bytes left in the file, and only then
 * sizes its arrays.
 */
#include "casefile/validdump.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "casefile/typedopen.h"
#include "os/atEncoding.h"

namespace cf {

namespace {

// The text cut to n bytes at its last whole character and padded with blanks to n bytes.
std::string bytefield(std::string_view s, std::size_t n) {
  // The cut may leave fewer than n bytes when a character straddles the limit; the resize fills
  // these too, so the field width is always n.
  std::string t(s.substr(0, os::utf8_cutbytes(s, n)));
  t.resize(n, ' ');
  return t;
}

bool readText(os::Unit& u, std::string& s, std::size_t n) {
  // The string gets its full length first because read_bytes fills existing storage.
  s.assign(n, ' ');
  return u.read_bytes(s.data(), n);
}

}  // namespace

std::int64_t ValidDumpHead::cells() const {
  if (NX < 0 || NY < 0 || NZ < 0) return 0;
  return std::int64_t{NX} * NY * NZ;
}

bool writeValidDumpHead(os::Unit& u, const ValidDumpHead& h) {
  // Once a write fails, ok stays false and the later writes are skipped by the short circuit.
  bool ok = u.write_bytes(kValidDumpSignature.data(), kValidDumpSignature.size());
  for (const std::int32_t n :
       {h.NX, h.NY, h.NZ, static_cast<std::int32_t>(h.names.size()), h.NoIter})
    ok = ok && u.write_value(n);
  const std::string rt = bytefield(h.RunTime, kValidDumpTimeLen);
  ok = ok && u.write_bytes(rt.data(), rt.size());
  for (const std::string& name : h.names) {
    const std::string n8 = bytefield(name, kValidDumpNameLen);
    ok = ok && u.write_bytes(n8.data(), n8.size());
  }
  return ok;
}

bool writeValidDumpFlags(os::Unit& u, std::span<const std::uint8_t> flags) {
  return u.write_bytes(flags.data(), flags.size());
}

bool writeValidDumpValues(os::Unit& u, std::span<const float> values) {
  for (const float v : values)
    if (!u.write_value(v)) return false;
  return true;
}

// The result is filled in place, so after a false return d may hold a partly read head or arrays
// and should not be used.
bool readValidDump(os::Unit& u, ValidDump& d) {
  ValidDumpHead& h = d.head;
  std::string signature;
  std::int32_t nv = -1;
  // The short circuit keeps the reads in file order: signature, NX, NY, NZ, nv, NoIter, run time.
  if (!readText(u, signature, kValidDumpSignature.size()) || signature != kValidDumpSignature ||
      !u.read_value(h.NX) || !u.read_value(h.NY) || !u.read_value(h.NZ) || !u.read_value(nv) ||
      !u.read_value(h.NoIter) || !readText(u, h.RunTime, kValidDumpTimeLen))
    return false;
  if (h.NX < 0 || h.NY < 0 || h.NZ < 0 || nv < 0) return false;
  const std::int64_t cells = h.cells();
  // Taken right after the run time, so it counts just the names, flags and values.
  const std::int64_t left = bytesLeft(u);
  // the names, the flags and the values: at most what the file holds (no product overflows:
  // each count is below 2^31)
  const long double need = static_cast<long double>(nv) * kValidDumpNameLen +
                           static_cast<long double>(cells) +
                           static_cast<long double>(nv) * static_cast<long double>(cells) * 4;
  // Only a shortage is refused; bytes after the last value are accepted.
  if (left < 0 || need > static_cast<long double>(left)) return false;
  try {
    h.names.assign(static_cast<std::size_t>(nv), {});
    for (std::string& name : h.names)
      if (!readText(u, name, kValidDumpNameLen)) return false;
    d.flags.assign(static_cast<std::size_t>(cells), 0);
    // One block holds the variables one after another, which lets a single read fill it.
    d.values.assign(static_cast<std::size_t>(nv) * static_cast<std::size_t>(cells), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // the values in one read, as the little-endian bytes of the host
  return u.read_bytes(d.flags.data(), d.flags.size()) &&
         u.read_bytes(d.values.data(), d.values.size() * sizeof(float));
}

}  // namespace cf
