#include "ftools/AtSTL.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace ft {

// A binary facet is its bytes: the reals of the file and of the machine are both little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int kFacetLines = 7;            // lines of one text facet
constexpr std::size_t kLineBytes = 4096;  // bytes kept of a text line (a binary file has
                                          // no lines: it must not be read whole as one)

// The line with tabs as blanks and without its leading blanks.
std::string leftadjusted(std::string line) {
  for (char& c : line)
    if (c == '\t') c = ' ';
  const std::size_t i = line.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : line.substr(i);
}

// The next line of the file that is not blank, left-adjusted; false at the end of the file.
bool nextline(os::Unit& u, std::string& line) {
  std::string raw;
  while (u.read_line(raw, kLineBytes)) {
    line = leftadjusted(raw);
    if (!line.empty()) return true;
  }
  return false;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text upper-cased in its ASCII letters.
std::string upperascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper(c);
  return r;
}

// True when the line begins with the keyword (upper case), letter case ignored.
bool beginswith(std::string_view line, std::string_view keyword) {
  return line.size() >= keyword.size() && upperascii(line.substr(0, keyword.size())) == keyword;
}

// True when the line begins with the word followed by a blank or by the end of the line.
bool beginswithword(std::string_view line, std::string_view word) {
  return beginswith(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// The title in a first line: up to its first zero byte or line end, at most 80 bytes (a
// whole UTF-8 character), without trailing blanks.
std::string titleof(std::string_view line) {
  return trimcut(line.substr(0, line.find_first_of(std::string_view("\0\n\r", 3))), kStlTitleLen);
}

// A text STL is told from a binary one by its second line: text when it mentions a facet.
bool istextstl(const std::string& name) {
  os::Unit u;
  if (!u.open_text(name, os::OpenStatus::Old)) return false;
  std::string line1, line2;
  if (!nextline(u, line1) || !nextline(u, line2)) return false;
  return upperascii(line2.substr(0, kStlTitleLen)).find("FACET") != std::string::npos;
}

int openbinary(AtSTLRead& st, const std::string& name) {
  const std::int64_t size = os::getfilesize(name);
  if (size == 0 || !st.unit.open_binary(name, os::OpenStatus::Old)) return 0;
  std::array<char, kStlTitleLen> title;
  std::int32_t count = 0;
  if (!st.unit.read_bytes(title.data(), title.size())) return 0;
  st.title = titleof(std::string_view(title.data(), title.size()));
  if (!st.unit.read_value(count)) return 0;
  const std::int64_t n =
      (size - static_cast<std::int64_t>(kStlHeadBytes)) / static_cast<std::int64_t>(kStlFacetBytes);
  if (n > INT32_MAX || (count > 0 && count != n)) return 0;
  st.mode = StlMode::Binary;
  st.block.resize(std::min(kStlBlockBytes, kStlFacetBytes * static_cast<std::size_t>(n)));
  st.at = st.end = 0;
  return static_cast<int>(n);
}

// The next binary facet's bytes, read ahead a block at a time; nullptr at the end of the file.
const char* nextfacet(AtSTLRead& st) {
  if (st.end - st.at < kStlFacetBytes) {
    const std::size_t rest = st.end - st.at;
    std::memmove(st.block.data(), st.block.data() + st.at, rest);
    st.at = 0;
    st.end = rest + std::fread(st.block.data() + rest, 1, st.block.size() - rest, st.unit.file());
    if (st.end < kStlFacetBytes) return nullptr;
  }
  const char* facet = st.block.data() + st.at;
  st.at += kStlFacetBytes;
  return facet;
}

// Counts the facets of a text STL: the lines between "solid" and "endsolid" must be seven per
// facet line. Leaves the file positioned after the "solid" line.
int opentext(AtSTLRead& st, const std::string& name) {
  if (!st.unit.open_text(name, os::OpenStatus::Old)) return 0;
  std::string line;
  if (!nextline(st.unit, line)) return 0;
  st.title = titleof(line);
  if (!beginswithword(line, "SOLID")) return 0;
  int lines = 0, facets = 0;
  bool ended = false;
  while (nextline(st.unit, line)) {
    if (beginswith(line, "ENDSOLID")) {
      ended = true;
      break;
    }
    ++lines;
    if (beginswith(line, "FACET")) ++facets;
  }
  if (!ended || lines / kFacetLines != facets) return 0;
  st.unit.rewind();
  nextline(st.unit, line);
  st.mode = StlMode::Text;
  return facets;
}

// Reads the line's values free-form: the leading words, then three reals.
bool readvalues(os::Unit& u, int words, Vec3& v) {
  std::string line, w1, w2;
  if (!nextline(u, line)) return false;
  std::vector<FRef> refs;
  if (words >= 1) refs.push_back(&w1);
  if (words >= 2) refs.push_back(&w2);
  for (float& x : v) refs.push_back(&x);
  return listread(line, refs) == FReadStatus::Ok;
}

bool skiplines(os::Unit& u, int n) {
  std::string line;
  for (int i = 0; i < n; ++i)
    if (!nextline(u, line)) return false;
  return true;
}

// The unit normal c / (|c| + 1e-10) of c = (p2 - p1) x (p3 - p1) (a degenerate facet gets
// (0, 0, 0)): the operations of crossproduct and vecmod in their order, written out here so
// that a facet makes no calls (with them the binary writer took 1.7 times as long).
void facetnormal(const float* p1, const float* p2, const float* p3, float* n) {
  const float u0 = p2[0] - p1[0], u1 = p2[1] - p1[1], u2 = p2[2] - p1[2];
  const float v0 = p3[0] - p1[0], v1 = p3[1] - p1[1], v2 = p3[2] - p1[2];
  const float c0 = u1 * v2 - u2 * v1, c1 = u2 * v0 - u0 * v2, c2 = u0 * v1 - u1 * v0;
  const float len = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2) + 1e-10f;
  n[0] = c0 / len;
  n[1] = c1 / len;
  n[2] = c2 / len;
}

// Writes the facets gathered in the block; false when the write fails. The file system is
// first asked for the blocks of these bytes at once (a hint, whose failure does no harm): on
// ext4 this makes the write of a large file a fifth faster than page by page.
bool flushblock(AtSTLSave& st) {
  if (st.used == 0) return true;
  std::FILE* f = st.unit.file();
  const long at = f ? std::ftell(f) : -1;
  if (at >= 0) ::fallocate(::fileno(f), FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(st.used));
  const bool ok = st.unit.write_bytes(st.block.data(), st.used);
  st.used = 0;
  return ok;
}

// "<word> x y z": the numbers as realtostr writes them, trimmed, one blank apart.
std::string vecline(std::string_view word, const float* v) {
  std::string s(word);
  for (int k = 0; k < 3; ++k) {
    s += ' ';
    s += trimr(realtostr(v[k]));
  }
  return s;
}

}  // namespace

AtSTLSave::AtSTLSave(AtSTLSave&& o) noexcept
    : unit(std::move(o.unit)),
      mode(o.mode),
      block(std::move(o.block)),
      used(std::exchange(o.used, 0)) {}

AtSTLSave& AtSTLSave::operator=(AtSTLSave&& o) noexcept {
  if (this != &o) {
    flushblock(*this);
    unit = std::move(o.unit);
    mode = o.mode;
    block = std::move(o.block);
    used = std::exchange(o.used, 0);
  }
  return *this;
}

AtSTLSave::~AtSTLSave() {
  flushblock(*this);
}

int atOpenReadSTL(AtSTLRead& st, const std::string& name) {
  atCloseReadSTL(st);
  st.title.clear();
  // only a regular file is read: a FIFO would wait for a writer, a device never end
  if (checkinputfile(name) != InputFileKind::Regular) return 0;
  const int n = istextstl(name) ? opentext(st, name) : openbinary(st, name);
  if (n <= 0) {
    atCloseReadSTL(st);
    return 0;
  }
  st.left = n;
  return n;
}

bool atReadSTLFacet(AtSTLRead& st, Vec3& p1, Vec3& p2, Vec3& p3, Vec3& normal) {
  if (!st.unit.is_open() || st.left <= 0) return false;
  --st.left;
  if (st.mode == StlMode::Binary) {
    const char* f = nextfacet(st);  // the normal, the vertices, the attribute (passed over)
    if (!f) return false;
    std::memcpy(normal.data(), f, sizeof normal);
    std::memcpy(p1.data(), f + 12, sizeof p1);
    std::memcpy(p2.data(), f + 24, sizeof p2);
    std::memcpy(p3.data(), f + 36, sizeof p3);
    return true;
  }
  return readvalues(st.unit, 2, normal) && skiplines(st.unit, 1) && readvalues(st.unit, 1, p1) &&
         readvalues(st.unit, 1, p2) && readvalues(st.unit, 1, p3) && skiplines(st.unit, 2);
}

void atCloseReadSTL(AtSTLRead& st) {
  st.unit.close();
  st.left = 0;
  st.at = st.end = 0;
}

bool atOpenSaveSTL(AtSTLSave& st, const std::string& name, std::string_view title, int count,
                   bool binary) {
  flushblock(st);
  st.unit.close();
  st.mode = binary ? StlMode::Binary : StlMode::Text;
  std::string head = trimcut(title, kStlTitleLen);
  if (head.empty()) head.push_back(' ');
  delete_file(name);
  if (binary) {
    head.resize(kStlTitleLen, '\0');
    const std::size_t facets = count > 0 ? static_cast<std::size_t>(count) : kStlBlockBytes;
    st.block.resize(std::min(kStlBlockBytes, kStlFacetBytes * facets));
    return st.unit.open_binary(name, os::OpenStatus::Replace) &&
           st.unit.write_bytes(head.data(), head.size()) &&
           st.unit.write_value(static_cast<std::int32_t>(count));
  }
  return st.unit.open_text(name, os::OpenStatus::Replace) && st.unit.write_line("solid " + head);
}

bool atAddFacetSTL(AtSTLSave& st, const float* p1, const float* p2, const float* p3) {
  if (!st.unit.is_open()) return false;
  float n[3];
  facetnormal(p1, p2, p3, n);
  if (st.mode == StlMode::Binary) {
    char* f = st.block.data() + st.used;  // the normal, the vertices, the attribute 0
    std::memcpy(f, n, 12);
    std::memcpy(f + 12, p1, 12);
    std::memcpy(f + 24, p2, 12);
    std::memcpy(f + 36, p3, 12);
    f[48] = f[49] = 0;
    st.used += kStlFacetBytes;
    return st.used < st.block.size() || flushblock(st);
  }
  os::Unit& w = st.unit;
  return w.write_line(vecline("facet normal", n)) && w.write_line("outer loop") &&
         w.write_line(vecline("vertex", p1)) && w.write_line(vecline("vertex", p2)) &&
         w.write_line(vecline("vertex", p3)) && w.write_line("endloop") && w.write_line("endfacet");
}

void atAddTriSTL(AtSTLSave& st, const float* p1, const float* p2, const float* p3) {
  if (st.unit.is_open()) atAddFacetSTL(st, p1, p2, p3);
}

void atAddQuadSTL(AtSTLSave& st, const float* a, const float* b, const float* c, const float* d) {
  atAddTriSTL(st, a, b, c);
  atAddTriSTL(st, a, c, d);
}

bool atCloseSaveSTL(AtSTLSave& st) {
  bool ok = st.unit.is_open() && flushblock(st);
  if (ok && st.mode == StlMode::Text) ok = st.unit.write_line("endsolid");
  // a write that failed earlier, or the close itself, shows here: the file is then not whole
  return st.unit.close() && ok;
}

}  // namespace ft
