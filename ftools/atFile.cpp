/*
 * Moves typed values between memory and an os::Unit, either as bytes or as formatted text records,
 * and answers a few questions about files on disk. The public at* routines are thin: they pass to
 * one of the generic scalar, first-n or section templates, which check the unit's form, narrow the
 * span to the wanted elements and then branch to the binary or text path. The element type carries
 * the decisions, since it selects both the text format and the byte width. No state is kept here
 * beyond the format objects built on first use; the position belongs to the unit, so values must
 * be read back in the order and grouping in which they were written.
 */
#include "ftools/atFile.h"

#include <bit>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <vector>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace ft {

namespace {

// ---- Formats of the text form ----------------------------------------------------------------

template <class T>
struct TextFormat;
// The primary template has no body, so a transfer of a type without a specialization fails to
// compile. The function-local statics build a format on its first use and share it with later
// calls.
template <>
struct TextFormat<std::int32_t> {
  static const FFormat& scalar() {
    static const FFormat f("(I10)");
    return f;
  }
  static const FFormat& array() {
    static const FFormat f("(8I10)");
    return f;
  }
};
template <>
struct TextFormat<std::int16_t> {
  static const FFormat& scalar() {
    static const FFormat f("(I6)");
    return f;
  }
  static const FFormat& array() {
    static const FFormat f("(12I6)");
    return f;
  }
};
// There is no scalar() here, so writescalar and readscalar cannot be instantiated for this type;
// only the array routines use it. Four columns hold the widest value, -128.
template <>
struct TextFormat<std::int8_t> {
  static const FFormat& array() {
    static const FFormat f("(20I4)");
    return f;
  }
};
template <>
struct TextFormat<float> {
  static const FFormat& scalar() {
    static const FFormat f("(E13.6)");
    return f;
  }
  static const FFormat& array() {
    static const FFormat f("(6E13.6)");
    return f;
  }
};
template <>
struct TextFormat<bool> {
  static const FFormat& scalar() {
    static const FFormat f("(L1)");
    return f;
  }
  static const FFormat& array() {
    static const FFormat f("(80L1)");
    return f;
  }
};

// The format has no width; atreadchar therefore sizes its buffer to the wanted length before the
// read.
const FFormat& charformat() {
  static const FFormat f("(A)");
  return f;
}

template <class T>
FArg toarg(T v) {
  // bool has to be tested first: is_integral_v is also true for it, so a logical would otherwise
  // be passed on as a number and not match the L format.
  if constexpr (std::is_same_v<T, bool>) {
    return FArg(v);
  } else if constexpr (std::is_integral_v<T>) {
    return FArg(static_cast<std::int64_t>(v));
  } else {
    return FArg(v);
  }
}

// Input records of a text unit for the formatted reader.
class UnitSource : public RecordSource {
 public:
  // Keeps only a reference, so the unit must outlive the source. The readers create one per
  // statement on the stack.
  explicit UnitSource(os::Unit& u) : u_(u) {}
  bool next(std::string& line) override { return u_.read_line(line); }

 private:
  os::Unit& u_;
};

// Guards the transfers: a closed unit, or one opened in the other form, is refused before anything
// is moved.
bool formok(const os::Unit& u, bool isbin) {
  return u.is_open() && u.form() == (isbin ? os::UnitForm::Binary : os::UnitForm::Text);
}

// Whether values of T go to the unit as their bytes in memory, without reordering.
template <class T>
bool rawbytes(const os::Unit& u) {
  // A single byte has no order to swap. bool also has this size on common platforms, but binwrite
  // and binread branch off for it before asking here.
  if constexpr (sizeof(T) == 1) {
    return true;
  } else {
    // True when machine and unit agree, both big-endian or both little-endian. A little-endian
    // machine with a big-endian unit gives false == true, hence false, and the values go one at a
    // time.
    return (std::endian::native == std::endian::big) == u.bigendian();
  }
}

// ---- Binary form -----------------------------------------------------------------------------

template <class T>
bool binwrite(os::Unit& u, std::span<const T> a) {
  if (a.empty()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    // A logical takes 4 bytes in the file but usually one in memory, so the span cannot be written
    // as a block: three logicals become 12 bytes.
    for (bool b : a) {
      if (!u.write_value<std::int32_t>(b ? 1 : 0)) return false;
    }
    return true;
  } else {
    // With matching byte order the whole span goes in one call; otherwise write_value handles the
    // values singly, and those before a failing one have already been written.
    if (rawbytes<T>(u)) return u.write_bytes(a.data(), a.size_bytes());
    for (T v : a) {
      if (!u.write_value<T>(v)) return false;
    }
    return true;
  }
}

template <class T>
bool binread(os::Unit& u, std::span<T> a) {
  if (a.empty()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    for (bool& b : a) {
      std::int32_t v = 0;
      if (!u.read_value(v)) return false;
      // Assigned only after a successful read, so the failing element and those after it keep
      // their old values.
      b = v != 0;
    }
    return true;
  } else {
    if (rawbytes<T>(u)) return u.read_bytes(a.data(), a.size_bytes());
    for (T& v : a) {
      if (!u.read_value(v)) return false;
    }
    return true;
  }
}

// ---- Text form: one formatted statement per call ---------------------------------------------

bool writerecords(os::Unit& u, std::vector<std::string> recs) {
  // A statement without values still writes its (empty) record.
  if (recs.empty()) recs.emplace_back();
  // Stops at the first line that fails; lines before it have already gone to the unit.
  for (const std::string& r : recs) {
    if (!u.write_line(r)) return false;
  }
  return true;
}

// The span is one statement, with the format reused until the values run out: 20 integers under
// "(8I10)" give lines of 8, 8 and 4. Splitting a call in two would change the line breaks, and the
// reader must group its calls likewise.
template <class T>
bool textwrite(os::Unit& u, const FFormat& f, std::span<const T> a) {
  std::vector<FArg> args;
  args.reserve(a.size());
  for (T v : a) args.push_back(toarg(v));
  return writerecords(u, fwrite_records(f, args));
}

template <class T>
bool textread(os::Unit& u, const FFormat& f, std::span<T> a) {
  if (a.empty()) {
    // A statement without values still consumes one record.
    std::string line;
    // Matches the empty record that writerecords puts out for no values, which keeps reader and
    // writer on the same line.
    return u.read_line(line);
  }
  std::vector<FRef> outs;
  outs.reserve(a.size());
  // These refer to the caller's elements themselves, so fread stores straight into a.
  for (T& v : a) outs.emplace_back(&v);
  UnitSource src(u);
  // End of file and a malformed field both end up as false; the caller cannot tell them apart.
  return fread(f, src, outs) == FReadStatus::Ok;
}

// ---- Generic scalar, first-n and section transfers -------------------------------------------

template <class T>
bool writescalar(os::Unit& u, T v, bool isbin) {
  if (!formok(u, isbin)) return false;
  // A one-element view lets scalars share the array code; it points to the parameter v, which
  // lives until the call returns.
  std::span<const T> one(&v, 1);
  return isbin ? binwrite(u, one) : textwrite(u, TextFormat<T>::scalar(), one);
}

template <class T>
bool readscalar(os::Unit& u, T& v, bool isbin) {
  if (!formok(u, isbin)) return false;
  std::span<T> one(&v, 1);
  return isbin ? binread(u, one) : textread(u, TextFormat<T>::scalar(), one);
}

// Does not check the unit's form itself; writefirstn and writesection do so before calling it.
template <class T>
bool writearr(os::Unit& u, std::span<const T> a, bool isbin) {
  return isbin ? binwrite(u, a) : textwrite(u, TextFormat<T>::array(), a);
}

template <class T>
bool readarr(os::Unit& u, std::span<T> a, bool isbin) {
  return isbin ? binread(u, a) : textread(u, TextFormat<T>::array(), a);
}

// The first n elements of a (none for n <= 0); false when a holds fewer than n.
template <class S>
bool firstn(S a, int n, S& out) {
  // Zero or a negative n succeeds with an empty span. In text form the call still goes on to write
  // or consume one line.
  if (n <= 0) {
    out = a.first(0);
    return true;
  }
  if (static_cast<std::size_t>(n) > a.size()) return false;
  out = a.first(static_cast<std::size_t>(n));
  return true;
}

// Elements lo..hi of a whose first element has the index first (none for hi < lo); false when
// the section does not lie inside a.
template <class S>
bool section(S a, int first, int lo, int hi, S& out) {
  // Tested before the bounds, so an empty section succeeds even when lo or hi lies outside a.
  if (hi < lo) {
    out = a.first(0);
    return true;
  }
  // Computed in 64 bits because lo - first or hi - lo + 1 could overflow an int. With first = 0,
  // lo = 2, hi = 4 the offset is 2 and the count 3, which fits a span of 5 elements but not one of
  // 4.
  const std::int64_t off = std::int64_t(lo) - first;
  const std::int64_t cnt = std::int64_t(hi) - lo + 1;
  if (off < 0 || off + cnt > static_cast<std::int64_t>(a.size())) return false;
  out = a.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(cnt));
  return true;
}

template <class T>
bool writefirstn(os::Unit& u, std::span<const T> a, int n, bool isbin) {
  std::span<const T> s;
  // The order of the && chain matters: form, then range, then transfer, so a refused call leaves
  // the unit's position untouched.
  return formok(u, isbin) && firstn(a, n, s) && writearr(u, s, isbin);
}

template <class T>
bool readfirstn(os::Unit& u, std::span<T> a, int n, bool isbin) {
  std::span<T> s;
  return formok(u, isbin) && firstn(a, n, s) && readarr(u, s, isbin);
}

template <class T>
bool writesection(os::Unit& u, std::span<const T> a, int first, int lo, int hi, bool isbin) {
  std::span<const T> s;
  return formok(u, isbin) && section(a, first, lo, hi, s) && writearr(u, s, isbin);
}

template <class T>
bool readsection(os::Unit& u, std::span<T> a, int first, int lo, int hi, bool isbin) {
  std::span<T> s;
  return formok(u, isbin) && section(a, first, lo, hi, s) && readarr(u, s, isbin);
}

}  // namespace

// ---- Typed header ----------------------------------------------------------------------------

std::string atheader(std::string_view kind, bool isbin, std::string_view version) {
  // The lengths of kind and version are not checked here. With 3 and 4 characters the sum is
  // 1+1+1+3+1+4+1 = 12; other lengths shift the later characters and change the total.
  std::string h;
  h.reserve(kAtHeaderLen);
  h += '$';
  h += isbin ? 'B' : 'T';
  h += '$';
  h += kind;
  h += '$';
  h += version;
  h += '$';
  return h;
}

bool atheaderis(std::string_view header, std::string_view kind, bool isbin) {
  // The size test covers the indexes used below. The dollar signs and the version are not
  // compared, so a header of any version passes if form and kind match.
  return header.size() >= 7 && header[1] == (isbin ? 'B' : 'T') && kind.size() == 3 &&
         header.substr(3, 3) == kind;
}

// ---- Text ------------------------------------------------------------------------------------

bool atwritechar(os::Unit& u, std::string_view s, bool isbin) {
  if (!formok(u, isbin)) return false;
  // No length is stored with the bytes, so the reader has to know it and pass it as len.
  if (isbin) return s.empty() || u.write_bytes(s.data(), s.size());
  // "(a)" writes the text as it is, one record
  return u.write_line(s);
}

bool atreadchar(os::Unit& u, std::string& s, std::size_t len, bool isbin) {
  if (!formok(u, isbin)) return false;
  if (isbin) {
    // Read into a local buffer first, so s keeps its old content when the read fails; the text
    // branch below does the same.
    std::string buf(len, ' ');
    if (len > 0 && !u.read_bytes(buf.data(), len)) return false;
    s = std::move(buf);
    return true;
  }
  std::string buf(len, ' ');
  const FRef ref(&buf);
  UnitSource src(u);
  if (fread(charformat(), src, std::span<const FRef>(&ref, 1)) != FReadStatus::Ok) return false;
  s = fixlen(buf, len);
  return true;
}

// ---- integer(4) ------------------------------------------------------------------------------

bool atwriteint(os::Unit& u, std::int32_t v, bool isbin) {
  // T is deduced from the argument, here std::int32_t, and that alone selects "(I10)" or 4 bytes.
  // Changing a parameter type in these wrappers therefore changes the file layout.
  return writescalar(u, v, isbin);
}
bool atreadint(os::Unit& u, std::int32_t& v, bool isbin) {
  return readscalar(u, v, isbin);
}
bool atwriteintarr(os::Unit& u, std::span<const std::int32_t> a, int n, bool isbin) {
  return writefirstn(u, a, n, isbin);
}
bool atreadintarr(os::Unit& u, std::span<std::int32_t> a, int n, bool isbin) {
  return readfirstn(u, a, n, isbin);
}
bool atwriteint4parr(os::Unit& u, std::span<const std::int32_t> a, int first, int lo, int hi,
                     bool isbin) {
  return writesection(u, a, first, lo, hi, isbin);
}
bool atreadint4parr(os::Unit& u, std::span<std::int32_t> a, int first, int lo, int hi, bool isbin) {
  return readsection(u, a, first, lo, hi, isbin);
}

// ---- integer(2) ------------------------------------------------------------------------------

bool atwriteint2(os::Unit& u, std::int16_t v, bool isbin) {
  return writescalar(u, v, isbin);
}
bool atreadint2(os::Unit& u, std::int16_t& v, bool isbin) {
  return readscalar(u, v, isbin);
}
bool atwriteint2arr(os::Unit& u, std::span<const std::int16_t> a, int n, bool isbin) {
  return writefirstn(u, a, n, isbin);
}
bool atreadint2arr(os::Unit& u, std::span<std::int16_t> a, int n, bool isbin) {
  return readfirstn(u, a, n, isbin);
}
bool atwriteint2parr(os::Unit& u, std::span<const std::int16_t> a, int first, int lo, int hi,
                     bool isbin) {
  return writesection(u, a, first, lo, hi, isbin);
}
bool atreadint2parr(os::Unit& u, std::span<std::int16_t> a, int first, int lo, int hi, bool isbin) {
  return readsection(u, a, first, lo, hi, isbin);
}

// ---- integer(1) ------------------------------------------------------------------------------

bool atwriteint1arr(os::Unit& u, std::span<const std::int8_t> a, int n, bool isbin) {
  // In text form the bytes appear as numbers, not characters, because toarg widens them to 64-bit
  // integers.
  return writefirstn(u, a, n, isbin);
}
bool atreadint1arr(os::Unit& u, std::span<std::int8_t> a, int n, bool isbin) {
  return readfirstn(u, a, n, isbin);
}
bool atwriteint1parr(os::Unit& u, std::span<const std::int8_t> a, int first, int lo, int hi,
                     bool isbin) {
  return writesection(u, a, first, lo, hi, isbin);
}
bool atreadint1parr(os::Unit& u, std::span<std::int8_t> a, int first, int lo, int hi, bool isbin) {
  return readsection(u, a, first, lo, hi, isbin);
}

// ---- real(4) ---------------------------------------------------------------------------------

bool atwritereal(os::Unit& u, float v, bool isbin) {
  return writescalar(u, v, isbin);
}
bool atreadreal(os::Unit& u, float& v, bool isbin) {
  return readscalar(u, v, isbin);
}
bool atwriterealarr(os::Unit& u, std::span<const float> a, int n, bool isbin) {
  return writefirstn(u, a, n, isbin);
}
bool atreadrealarr(os::Unit& u, std::span<float> a, int n, bool isbin) {
  return readfirstn(u, a, n, isbin);
}
bool atwriterealparr(os::Unit& u, std::span<const float> a, int first, int lo, int hi, bool isbin) {
  return writesection(u, a, first, lo, hi, isbin);
}
bool atreadrealparr(os::Unit& u, std::span<float> a, int first, int lo, int hi, bool isbin) {
  return readsection(u, a, first, lo, hi, isbin);
}

// ---- logical ---------------------------------------------------------------------------------

bool atwritelog(os::Unit& u, bool v, bool isbin) {
  return writescalar(u, v, isbin);
}
bool atreadlog(os::Unit& u, bool& v, bool isbin) {
  return readscalar(u, v, isbin);
}
// The span needs contiguous bool objects, so a std::vector<bool>, which packs its bits, cannot be
// passed.
bool atwritelogarr(os::Unit& u, std::span<const bool> a, int n, bool isbin) {
  return writefirstn(u, a, n, isbin);
}
bool atreadlogarr(os::Unit& u, std::span<bool> a, int n, bool isbin) {
  return readfirstn(u, a, n, isbin);
}

// ---- Files -----------------------------------------------------------------------------------

bool isfileexists(std::string_view name) {
  const std::string_view t = std::string_view(name).substr(0, trimlen(name));
  if (t.empty()) return false;
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(std::string(t)), ec);
  // status follows links, so a link whose target is gone counts as absent. A device does count as
  // existing here, unlike in checkinputfile.
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool delete_file(std::string_view name) {
  const std::string_view t = std::string_view(name).substr(0, trimlen(name));
  // Both cases report success without touching the disk.
  if (t == "con" || t.empty()) return true;
  const std::filesystem::path p{std::string(t)};
  std::error_code ec;
  // Looks at the link itself, so a link with a missing target is still found and can be removed.
  const auto st = std::filesystem::symlink_status(p, ec);
  // Tested before ec, because a missing file may set the error code as well and would then be
  // reported as a failure.
  if (st.type() == std::filesystem::file_type::not_found) return true;  // nothing to delete
  // cannot look at it, or not a file: a folder, a device or a FIFO stays
  if (ec || !(std::filesystem::is_regular_file(st) || std::filesystem::is_symlink(st)))
    return false;
  // remove also returns false when the file has vanished since the check above, and the result is
  // then false.
  return std::filesystem::remove(p, ec) && !ec;
}

InputFileKind checkinputfile(std::string_view name, std::uintmax_t maxbytes) {
  const std::string_view t = std::string_view(name).substr(0, trimlen(name));
  if (t.empty()) return InputFileKind::NotRegular;
  const std::filesystem::path p{std::string(t)};
  std::error_code ec;
  const auto st = std::filesystem::status(p, ec);  // a link counts as what it points to
  if (ec || !std::filesystem::is_regular_file(st)) return InputFileKind::NotRegular;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return InputFileKind::NotRegular;
  // The limit itself is allowed: with maxbytes = 100, a file of 100 bytes is Regular and one of
  // 101 is TooLarge. With the default limit no size can exceed it.
  return size > maxbytes ? InputFileKind::TooLarge : InputFileKind::Regular;
}

}  // namespace ft
