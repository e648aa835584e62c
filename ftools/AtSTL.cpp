#include "ftools/AtSTL.h"

#include <array>
#include <cstdint>
#include <vector>

#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace ft {

namespace {

constexpr int kFacetLines = 7;  // lines of one text facet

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
  while (u.read_line(raw)) {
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
  if (!st.unit.read_bytes(title.data(), title.size()) || !st.unit.read_value(count)) return 0;
  const std::int64_t n =
      (size - static_cast<std::int64_t>(kStlHeadBytes)) / static_cast<std::int64_t>(kStlFacetBytes);
  if (n > INT32_MAX || (count > 0 && count != n)) return 0;
  st.mode = StlMode::Binary;
  return static_cast<int>(n);
}

// Counts the facets of a text STL: the lines between "solid" and "endsolid" must be seven per
// facet line. Leaves the file positioned after the "solid" line.
int opentext(AtSTLRead& st, const std::string& name) {
  if (!st.unit.open_text(name, os::OpenStatus::Old)) return 0;
  std::string line;
  if (!nextline(st.unit, line) || !beginswithword(line, "SOLID")) return 0;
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

bool readvec(os::Unit& u, Vec3& v) {
  for (float& x : v)
    if (!u.read_value(x)) return false;
  return true;
}

bool writevec(os::Unit& u, const float* v) {
  for (int k = 0; k < 3; ++k)
    if (!u.write_value(v[k])) return false;
  return true;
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

int atOpenReadSTL(AtSTLRead& st, const std::string& name) {
  atCloseReadSTL(st);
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
    std::int16_t attribute = 0;
    return readvec(st.unit, normal) && readvec(st.unit, p1) && readvec(st.unit, p2) &&
           readvec(st.unit, p3) && st.unit.read_value(attribute);
  }
  return readvalues(st.unit, 2, normal) && skiplines(st.unit, 1) && readvalues(st.unit, 1, p1) &&
         readvalues(st.unit, 1, p2) && readvalues(st.unit, 1, p3) && skiplines(st.unit, 2);
}

void atCloseReadSTL(AtSTLRead& st) {
  st.unit.close();
  st.left = 0;
}

bool atOpenSaveSTL(AtSTLSave& st, const std::string& name, std::string_view title, int count,
                   bool binary) {
  st.unit.close();
  st.mode = binary ? StlMode::Binary : StlMode::Text;
  std::string head = trimcut(title, kStlTitleLen);
  if (head.empty()) head.push_back(' ');
  delete_file(name);
  if (binary) {
    head.resize(kStlTitleLen, '\0');
    return st.unit.open_binary(name, os::OpenStatus::Replace) &&
           st.unit.write_bytes(head.data(), head.size()) &&
           st.unit.write_value(static_cast<std::int32_t>(count));
  }
  return st.unit.open_text(name, os::OpenStatus::Replace) && st.unit.write_line("solid " + head);
}

bool atAddFacetSTL(AtSTLSave& st, const float* p1, const float* p2, const float* p3) {
  if (!st.unit.is_open()) return false;
  float u[3], v[3], n[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = p2[k] - p1[k];
    v[k] = p3[k] - p1[k];
  }
  crossproduct(u, v, n);
  const float len = vecmod(n) + 1e-10f;
  for (float& x : n) x = x / len;
  os::Unit& w = st.unit;
  if (st.mode == StlMode::Binary)
    return writevec(w, n) && writevec(w, p1) && writevec(w, p2) && writevec(w, p3) &&
           w.write_value(std::int16_t{0});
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
  bool ok = st.unit.is_open();
  if (ok && st.mode == StlMode::Text) ok = st.unit.write_line("endsolid");
  st.unit.close();
  return ok;
}

}  // namespace ft
