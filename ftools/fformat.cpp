// Fortran-style formatted text: format parsing, formatted write and read, list-directed
// read and write. The numeric layouts follow gfortran's run-time library rule for rule.
#include "ftools/fformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "os/atEncoding.h"

namespace ft {

namespace {

enum class Op : std::uint8_t {
  I,
  F,
  E,
  ES,
  G,
  L,
  A,
  X,
  T,
  TL,
  TR,
  Lit,
  P,
  Slash,
  Colon,
  Open,
  Close
};

struct Item {
  Op op;
  int rep = 1;                 // repeat count of a data descriptor, slash or group
  int w = -1, d = -1, e = -1;  // -1: not given
  int m = -1;                  // Iw.m
  int n = 0;                   // X/T/TL/TR positions, P scale factor
  int link = -1;               // Open: index of its Close; Close: index of its Open
  std::string lit;             // quoted literal text
};

}  // namespace

struct FFormat::Impl {
  std::vector<Item> items;  // items.front() is the outer '(' and items.back() its ')'
  std::size_t revert = 0;   // the '(' where format control reverts (0: the outer one)
  bool has_data = false;
};

namespace {

// ---------------------------------------------------------------------------------------
// Parsing: one routine per edit descriptor, each called with the position just after its
// letter (or, for literals, at the quote) and appending its item.

class Parser {
 public:
  Parser(std::string_view t, FFormat::Impl& f) : t_(t), f_(f) {}

  void parse() {
    skip();
    if (at_end() || t_[i_] != '(') fail("a format begins with '('");
    ++i_;
    open_group(1);
    while (!opens_.empty()) item();
    skip();
    if (i_ != t_.size()) fail("text after the closing ')'");
    f_.revert = last_top_group_;
  }

 private:
  // An optionally signed number before a descriptor: a repeat count, scale factor or X count.
  struct Prefix {
    bool given = false;
    bool neg = false;
    int num = 0;
  };

  // The item at the current position, with the separators and prefixes it may carry.
  void item() {
    skip();
    if (at_end()) fail("missing ')'");
    switch (t_[i_]) {
      case ',':
        ++i_;
        return;
      case ')':
        ++i_;
        return close_group();
      case '\'':
      case '"':
        return literal();
      case ':':
        ++i_;
        add(Op::Colon);
        return;
      case '/':
        ++i_;
        return slash(1);
      default:
        return prefixed_item();
    }
  }

  // A descriptor, a group or a slash with its optional prefix.
  void prefixed_item() {
    const Prefix p = prefix();
    const char u = upper(t_[i_]);
    if (p.neg && u != 'P') fail("a sign must precede a scale factor");
    ++i_;
    if (u == 'P') return scale_factor(p);
    if (p.given && p.num == 0) fail("a repeat count must be positive");
    const int rep = p.given ? p.num : 1;
    switch (u) {
      case '(':
        return open_group(rep);
      case '/':
        return slash(rep);
      case 'X':
        return add_position(Op::X, rep);
      case 'T':
        return tab(p.given);
      case 'I':
        return edit_i(add_data(Op::I, rep));
      case 'F':
        return edit_f(add_data(Op::F, rep));
      case 'E':
        return edit_e(add_data(Op::E, rep));
      case 'G':
        return edit_g(add_data(Op::G, rep));
      case 'L':
        return edit_l(add_data(Op::L, rep));
      case 'A':
        return edit_a(add_data(Op::A, rep));
      default:
        fail(std::string("unknown edit descriptor '") + t_[i_ - 1] + "'");
    }
  }

  Prefix prefix() {
    Prefix p;
    const char c = t_[i_];
    if (c == '+' || c == '-') {
      p.neg = c == '-';
      ++i_;
      skip();
      if (at_end() || !isdig(t_[i_])) fail("a sign must precede a scale factor");
    }
    if (isdig(t_[i_])) {
      p.num = number();
      p.given = true;
      skip();
      if (at_end()) fail("missing ')'");
    }
    return p;
  }

  // '(' with its repeat count.
  void open_group(int rep) {
    opens_.push_back(f_.items.size());
    add(Op::Open, rep);
  }

  // ')': links the group to its '('. Format control reverts to the last group closed at the
  // top level (or to the start when there is none).
  void close_group() {
    const std::size_t o = opens_.back();
    opens_.pop_back();
    f_.items[o].link = static_cast<int>(f_.items.size());
    add(Op::Close).link = static_cast<int>(o);
    if (opens_.size() == 1) last_top_group_ = o;
  }

  // '...' or "..." with doubled quotes standing for one.
  void literal() { quoted(add(Op::Lit).lit); }

  // [r]/
  void slash(int rep) { add(Op::Slash, rep); }

  // kP: k from -300 to 300.
  void scale_factor(const Prefix& p) {
    if (!p.given) fail("P needs a scale factor");
    if (p.num > 300) fail("scale factor too large");
    add_position(Op::P, p.neg ? -p.num : p.num);
  }

  // Tn, TLn, TRn: no repeat count; T counts columns from 1.
  void tab(bool has_count) {
    if (has_count) fail("T takes no repeat count");
    skip();
    Op op = Op::T;
    if (!at_end() && upper(t_[i_]) == 'L') {
      op = Op::TL;
      ++i_;
    } else if (!at_end() && upper(t_[i_]) == 'R') {
      op = Op::TR;
      ++i_;
    }
    skip();
    if (at_end() || !isdig(t_[i_])) fail("T, TL and TR need a position");
    const int n = number();
    if (op == Op::T && n < 1) fail("T needs a position of 1 or more");
    add_position(op, n);
  }

  // Iw[.m]
  void edit_i(Item& it) {
    it.w = need_width(true);
    if (dot()) it.m = need_number();
  }

  // Fw.d
  void edit_f(Item& it) {
    it.w = need_width(true);
    if (!dot()) fail("F needs w.d");
    it.d = need_digits();
  }

  // Ew.d[Ee] and ESw.d[Ee]
  void edit_e(Item& it) {
    skip();
    if (!at_end() && upper(t_[i_]) == 'S') {
      it.op = Op::ES;
      ++i_;
    }
    it.w = need_width(false);
    if (!dot()) fail("E and ES need w.d");
    it.d = need_digits();
    if (exp_letter()) it.e = need_exponent_digits();
  }

  // Gw.d[Ee], G0 and G0.d
  void edit_g(Item& it) {
    it.w = need_width(true);
    if (dot()) {
      it.d = need_digits();
      if (exp_letter()) {
        if (it.w == 0) fail("G0 takes no exponent width");
        it.e = need_exponent_digits();
      }
      if (it.w == 0 && it.d == 0) fail("G0.d needs d > 0");
    } else if (it.w > 0) {
      fail("G needs w.d");
    }
  }

  // Lw
  void edit_l(Item& it) { it.w = need_width(true); }

  // A[w]
  void edit_a(Item& it) {
    skip();
    if (!at_end() && isdig(t_[i_])) {
      it.w = number();
      if (it.w == 0) fail("A needs a positive width");
    }
  }

  // Appends an item; a descriptor's routine then fills in its fields.
  Item& add(Op op, int rep = 1) {
    Item& it = f_.items.emplace_back();
    it.op = op;
    it.rep = rep;
    return it;
  }
  Item& add_data(Op op, int rep) {
    f_.has_data = true;
    return add(op, rep);
  }
  void add_position(Op op, int n) { add(op).n = n; }

  static bool isdig(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  bool at_end() const { return i_ >= t_.size(); }
  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("bad format \"" + std::string(t_) + "\": " + why);
  }
  int number() {
    long v = 0;
    while (true) {
      skip();
      if (i_ >= t_.size() || !isdig(t_[i_])) break;
      v = v * 10 + (t_[i_] - '0');
      if (v > 1000000000L) fail("number too large");
      ++i_;
    }
    return static_cast<int>(v);
  }
  int need_number() {
    skip();
    if (i_ >= t_.size() || !isdig(t_[i_])) fail("a number is missing");
    return number();
  }
  // digits after the point, exponent digits and scale factors stay within what a real of
  // any kind can show
  int need_digits() {
    int v = need_number();
    if (v > 300) fail("too many digits");
    return v;
  }
  int need_exponent_digits() {
    int v = need_positive();
    if (v > 9) fail("too many exponent digits");
    return v;
  }
  int need_positive() {
    int v = need_number();
    if (v == 0) fail("a positive number is needed");
    return v;
  }
  int need_width(bool zero_ok) {
    int w = need_number();
    if (w == 0 && !zero_ok) fail("a positive width is needed");
    return w;
  }
  bool dot() {
    skip();
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      return true;
    }
    return false;
  }
  bool exp_letter() {
    skip();
    if (i_ < t_.size() && upper(t_[i_]) == 'E') {
      ++i_;
      return true;
    }
    return false;
  }
  void quoted(std::string& s) {
    char q = t_[i_++];
    while (true) {
      if (i_ >= t_.size()) fail("unterminated literal");
      char c = t_[i_++];
      if (c == q) {
        if (i_ < t_.size() && t_[i_] == q) {
          s += q;
          ++i_;
          continue;
        }
        return;
      }
      s += c;
    }
  }

  std::string_view t_;
  FFormat::Impl& f_;
  std::size_t i_ = 0;
  std::vector<std::size_t> opens_;  // the '(' of each group still open
  std::size_t last_top_group_ = 0;
};

// ---------------------------------------------------------------------------------------
// Format control: walks the items, calling the handler for every edit; shared by read and
// write. The walk ends when the values run out at a data edit descriptor, a colon or the
// end of the format, or when the handler stops it.

enum class Step { Go, Stop };

template <class H>
class Control {
 public:
  Control(const FFormat::Impl& f, std::size_t nvals, H& h) : f_(f), nvals_(nvals), h_(h) {}

  void run() {
    while (step()) {
    }
  }

 private:
  struct Frame {
    std::size_t open;
    int left;  // repeats of the group still to come
  };

  // Carries out the current item; false when the walk ends.
  bool step() {
    const Item& it = f_.items[i_];
    switch (it.op) {
      case Op::Open:
        return open_group(i_);
      case Op::Close:
        return i_ == last_ ? revert() : close_group();
      case Op::Colon:
        if (arg_ >= nvals_) return false;
        break;
      case Op::Slash:
        for (int r = 0; r < it.rep; ++r)
          if (h_.next_record() == Step::Stop) return false;
        break;
      case Op::P:
        scale_ = it.n;
        break;
      case Op::X:
      case Op::TR:
        h_.move_right(it.n);
        break;
      case Op::TL:
        h_.move_left(it.n);
        break;
      case Op::T:
        h_.move_to(it.n - 1);
        break;
      case Op::Lit:
        if (h_.literal(it.lit) == Step::Stop) return false;
        break;
      default:
        return data(it);
    }
    ++i_;
    return true;
  }

  // Enters the group opened at item `open`, for its repeat count.
  bool open_group(std::size_t open) {
    if (depth_ == kMaxDepth) throw std::invalid_argument("format groups nested too deeply");
    stack_[depth_++] = Frame{open, f_.items[open].rep - 1};
    i_ = open + 1;
    return true;
  }

  // The end of a group: again from its start while repeats remain.
  bool close_group() {
    Frame& fr = stack_[depth_ - 1];
    if (fr.left > 0) {
      --fr.left;
      i_ = fr.open + 1;
    } else {
      --depth_;
      ++i_;
    }
    return true;
  }

  // The end of the format: with values left, a new record and format reversion (to the last
  // top-level group with its repeat count, or to the start). A pass that took no value
  // would go on without end.
  bool revert() {
    if (arg_ >= nvals_) return false;
    if (!f_.has_data || arg_ == arg_at_reversion_)
      throw std::invalid_argument("format has no edit descriptor for the remaining values");
    arg_at_reversion_ = arg_;
    if (h_.next_record() == Step::Stop) return false;
    depth_ = 0;
    if (f_.revert == 0) {
      i_ = 1;
      return true;
    }
    return open_group(f_.revert);
  }

  // A data edit descriptor, once per repeat while values remain.
  bool data(const Item& it) {
    for (int r = 0; r < it.rep; ++r) {
      if (arg_ >= nvals_) return false;
      if (h_.data(it, arg_++, scale_) == Step::Stop) return false;
    }
    ++i_;
    return true;
  }

  static constexpr int kMaxDepth = 64;
  const FFormat::Impl& f_;
  const std::size_t nvals_;
  const std::size_t last_ = f_.items.size() - 1;  // the outer ')'
  H& h_;
  Frame stack_[kMaxDepth];
  int depth_ = 0;
  std::size_t i_ = 1;  // items[0] is the outer '(', entered without a frame
  std::size_t arg_ = 0, arg_at_reversion_ = static_cast<std::size_t>(-1);
  int scale_ = 0;
};

template <class H>
void run(const FFormat::Impl& f, std::size_t nvals, H& h) {
  Control<H>(f, nvals, h).run();
}

// ---------------------------------------------------------------------------------------
// Output fields

void put_stars(std::string& o, int w) {
  o.append(static_cast<std::size_t>(w), '*');
}

void put_int(std::string& o, std::int64_t v, int w, int m) {
  char buf[24];
  std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char* end = std::to_chars(buf, buf + sizeof buf, u).ptr;
  int nd = static_cast<int>(end - buf);
  if (m == 0 && u == 0) nd = 0;  // Iw.0 writes zero as blanks
  int digits = std::max(nd, m);
  int len = digits + (v < 0 ? 1 : 0);
  if (w == 0) w = std::max(len, 1);
  if (len > w) return put_stars(o, w);
  o.append(static_cast<std::size_t>(w - len), ' ');
  if (v < 0) o += '-';
  o.append(static_cast<std::size_t>(digits - nd), '0');
  o.append(buf, static_cast<std::size_t>(nd));
}

void put_logical(std::string& o, bool v, int w) {
  if (w == 0) w = 1;
  o.append(static_cast<std::size_t>(w - 1), ' ');
  o += v ? 'T' : 'F';
}

// Aw: a longer text keeps its first w bytes, cut at the last whole character and made up to
// w with blanks; a shorter one is right-adjusted.
void put_text(std::string& o, std::string_view s, int w) {
  if (w < 0) {
    o.append(s);
  } else if (static_cast<std::size_t>(w) >= s.size()) {
    o.append(static_cast<std::size_t>(w) - s.size(), ' ');
    o.append(s);
  } else {
    std::size_t n = os::utf8_cutbytes(s, static_cast<std::size_t>(w));
    o.append(s.substr(0, n));
    o.append(static_cast<std::size_t>(w) - n, ' ');
  }
}

// Infinity and NaN in a field of width w (0: minimal).
void put_infnan(std::string& o, bool nan, bool neg, int w) {
  if (nan) {
    if (w == 0) w = 3;
    if (w < 3) return put_stars(o, w);
    o.append(static_cast<std::size_t>(w - 3), ' ');
    o += "NaN";
    return;
  }
  if (w == 0) w = neg ? 4 : 3;
  if (w < 3 || (neg && w == 3)) return put_stars(o, w);
  int mark = neg ? 8 : 7;
  std::string_view word = w > mark ? "Infinity" : "Inf";
  int len = static_cast<int>(word.size()) + (neg ? 1 : 0);
  o.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) o += '-';
  o += word;
}

// Decimal digits of a non-negative finite value, correctly rounded as glibc's printf rounds.
struct Digits {
  char buf[1100];
  int n = 0;    // number of digits in buf
  int exp = 0;  // scientific: value = 0.d1d2... * 10^exp ; fixed: digits before the point
};

// nsig >= 1 significant digits; exp set so that value ~ 0.DDDD * 10^exp.
void sci_digits(double ax, int nsig, Digits& g) {
  char tmp[1200];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, ax, std::chars_format::scientific, nsig - 1);
  g.n = 0;
  char* p = tmp;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') g.buf[g.n++] = *p;
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  g.exp = ax == 0 ? 0 : e + 1;
}

// Digits of ax rounded to prec >= 0 decimals; g.exp = count of digits before the point.
void fixed_digits(double ax, int prec, Digits& g) {
  char tmp[1200];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, ax, std::chars_format::fixed, prec);
  g.n = 0;
  g.exp = -1;
  for (char* p = tmp; p < r.ptr; ++p) {
    if (*p == '.')
      g.exp = g.n;
    else
      g.buf[g.n++] = *p;
  }
  if (g.exp < 0) g.exp = g.n;
}

// gfortran rounds by hand when the scale factor leaves too few digits: the value is printed
// with guard digits and rounded to nearest (ties to even) at the requested place.
void fixed_digits_guard(double ax, int prec, int kind, Digits& g) {
  int p = prec + 2 * kind + 4;
  if (p < 0) p = 0;
  fixed_digits(ax, p, g);
  // keep g.exp + prec digits
  int keep = g.exp + prec;
  bool up = false;
  if (keep >= 0 && keep < g.n && g.buf[keep] >= '5') {
    up = true;
    if (g.buf[keep] == '5') {  // an exact tie goes to the even digit
      bool tie = true;
      for (int j = keep + 1; j < g.n; ++j) tie = tie && g.buf[j] == '0';
      if (tie) up = keep > 0 && (g.buf[keep - 1] - '0') % 2 == 1;
    }
  }
  if (keep < 0) keep = 0;
  g.n = keep;
  if (up) {
    int j = keep - 1;
    while (j >= 0 && g.buf[j] == '9') g.buf[j--] = '0';
    if (j >= 0) {
      ++g.buf[j];
    } else {
      std::memmove(g.buf + 1, g.buf, static_cast<std::size_t>(g.n));
      g.buf[0] = '1';
      ++g.n;
      ++g.exp;
    }
  }
  // the value now has g.n digits of which g.exp precede the point; pad with zeros on the
  // right up to the point
  while (g.n < g.exp) g.buf[g.n++] = '0';
}

// Fw.d with scale factor k (w = 0: minimal width).
void put_f(std::string& o, double ax, bool neg, int w, int d, int k, int kind) {
  Digits g;
  int prec = d + k;
  if (prec >= 0)
    fixed_digits(ax, prec, g);
  else
    fixed_digits_guard(ax, prec, kind, g);
  // Digits with the point moved k places right: int part = g.exp + k digits.
  int nint = g.exp + k;
  const char* dp = g.buf;
  int nd = g.n;
  // strip leading zeros of the integer part
  while (nint > 0 && nd > 0 && *dp == '0') {
    ++dp;
    --nd;
    --nint;
  }
  // digits after the point: nd - nint (may need zero padding on the left when nint < 0)
  int lead_zeros = nint < 0 ? -nint : 0;
  int nfrac = d;
  int shown_int = nint > 0 ? nint : 0;
  bool zero_int = shown_int == 0;
  // with no digits at all the zero before the point is required
  bool need0 = zero_int && nfrac == 0;
  int len = (neg ? 1 : 0) + shown_int + 1 + nfrac + (need0 ? 1 : 0);
  if (w == 0) w = len;
  if (len > w) return put_stars(o, w);
  bool lead0 = need0 || (zero_int && len < w);
  if (need0) --len;
  if (lead0) ++len;
  o.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) o += '-';
  if (lead0) o += '0';
  o.append(dp, static_cast<std::size_t>(shown_int));
  o += '.';
  int fr = 0;
  for (; fr < lead_zeros && fr < nfrac; ++fr) o += '0';
  int j = shown_int;
  for (; fr < nfrac; ++fr) o += j < nd ? dp[j++] : '0';
}

// Exponent part of E/ES output: "E+dd", "+ddd", or with Ee "E+" and e digits. false: no fit.
bool exp_text(char* out, int& len, int ex, int e) {
  int a = ex < 0 ? -ex : ex;
  char sign = ex < 0 ? '-' : '+';
  len = 0;
  int nd;
  if (e == 0) {  // as many digits as needed (G0)
    out[len++] = 'E';
    nd = 1;
  } else if (e < 0) {
    if (a <= 99) {
      out[len++] = 'E';
      nd = 2;
    } else if (a <= 999) {
      nd = 3;
    } else {
      return false;
    }
  } else {
    int lim = 1;
    for (int i = 0; i < e && lim <= 100000; ++i) lim *= 10;
    if (e <= 5 && a >= lim) return false;
    out[len++] = 'E';
    nd = e;
  }
  out[len++] = sign;
  char tmp[16];
  int t = 0;
  do {
    tmp[t++] = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a > 0);
  for (int i = t; i < nd; ++i) out[len++] = '0';
  while (t > 0) out[len++] = tmp[--t];
  return true;
}

// Ew.dEe (es = false) or ESw.dEe (es = true) with scale factor k.
void put_e(std::string& o, double ax, bool neg, int w, int d, int e, int k, bool es) {
  int nsig;
  if (es)
    nsig = d + 1;
  else if (k <= 0)
    nsig = d + k;
  else
    nsig = d + 1;
  if (!es && (k <= -d || k >= d + 2))
    throw std::invalid_argument("scale factor out of range for the E edit descriptor");
  Digits g;
  if (nsig >= 1) {
    sci_digits(ax, nsig, g);
  } else {
    g.n = 0;
    g.exp = 0;
  }
  int before = es ? 1 : (k > 0 ? k : 0);
  int ex = ax == 0 ? 0 : g.exp - (es ? 1 : k);
  char et[16];
  int elen;
  bool fits = exp_text(et, elen, ex, e);
  int zeros = (!es && k < 0) ? -k : 0;  // zeros after the point
  int after = es ? d : (k > 0 ? d - k + 1 : d);
  int len = (neg ? 1 : 0) + before + 1 + after + elen;
  if (!fits || len > w) return put_stars(o, w);
  bool lead0 = before == 0 && len < w;
  if (lead0) ++len;
  o.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) o += '-';
  if (lead0) o += '0';
  o.append(g.buf, static_cast<std::size_t>(before));
  o += '.';
  o.append(static_cast<std::size_t>(zeros), '0');
  o.append(g.buf + before, static_cast<std::size_t>(g.n - before));
  o.append(et, static_cast<std::size_t>(elen));
}

template <class T>
T exp10_as(int d) {
  T r = 1.0;
  for (int i = 0; i < (d >= 0 ? d : -d); i++) r *= 10;
  r = (d >= 0) ? r : static_cast<T>(1.0 / r);
  return r;
}

// Gw.dEe for a real value of type T (float or double); comp_d trims the E form's digits
// by one (list-directed output).
template <class T>
void put_g(std::string& o, T m, bool neg, int w, int d, int e, int k, int comp_d) {
  const int kind = sizeof(T);
  T r = 0.5;
  T exp_d = exp10_as<T>(d);
  T r_sc = static_cast<T>(1 - r / exp_d);
  T temp = static_cast<T>(0.1 * r_sc);
  if ((m > 0 && ((m < temp) || (r >= (exp_d - m)))) || d == 0) {
    return put_e(o, static_cast<double>(m), neg, w, d - comp_d, e, k, false);
  }
  int mid = 0, low = 0, high = d + 1, lbound = 0, ubound = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = static_cast<T>(exp10_as<T>(mid - 1) * r_sc);
    if (m < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lbound = mid;
      if (ubound == lbound + 1) {
        mid++;
        break;
      }
      low = mid + 1;
    } else {
      mid++;
      break;
    }
  }
  int npad = e < 0 ? 4 : e == 0 ? 0 : e + 2;
  npad = npad >= w ? w - 1 : npad;
  int fd = m == 0 ? d - 1 : -(mid - d - 1);
  std::size_t at = o.size();
  put_f(o, static_cast<double>(m), neg, w - npad, fd, 0, kind);
  if (o.size() - at == static_cast<std::size_t>(w - npad) && o[at] == '*' && w - npad > 0) {
    o.resize(at);
    return put_stars(o, w);
  }
  o.append(static_cast<std::size_t>(npad), ' ');
}

// G0 and G0.d: d significant digits (G0: the kind's full precision), the exponent in as few
// digits as it needs, no blanks. The optional zero before the point is kept while the text
// stays within the kind's default width (16 or 25).
template <class T>
void put_g0(std::string& o, T a, bool neg, int d_given, int k) {
  const int kind = sizeof(T);
  const int d = d_given >= 0 ? d_given : (kind == 4 ? 9 : 17);
  std::string s;
  put_g<T>(s, a, neg, d + 12, d, 0, k, k > 0 && d_given < 0 ? 1 : 0);
  std::size_t b = s.find_first_not_of(' ');
  std::size_t en = s.find_last_not_of(' ');
  if (b == std::string::npos) return;
  std::string_view t(s.data() + b, en - b + 1);
  std::size_t z = neg ? 1 : 0;
  if (t.size() > (kind == 4 ? 16u : 25u) && t.size() > z + 1 && t[z] == '0' && t[z + 1] == '.') {
    o.append(t.substr(0, z));
    o.append(t.substr(z + 1));
  } else {
    o.append(t);
  }
}

template <class T>
void put_real(std::string& o, T v, const Item& it, int k) {
  bool neg = std::signbit(v);
  T a = neg ? -v : v;
  int w = it.w;
  if (std::isnan(v) || std::isinf(v)) {
    return put_infnan(o, std::isnan(v), neg, w);
  }
  switch (it.op) {
    case Op::F:
      return put_f(o, static_cast<double>(a), neg, w, it.d, k, sizeof(T));
    case Op::E:
    case Op::ES:
      return put_e(o, static_cast<double>(a), neg, w, it.d, it.e, k, it.op == Op::ES);
    default:  // G
      if (w == 0) return put_g0<T>(o, a, neg, it.d, k);
      return put_g<T>(o, a, neg, w, it.d, it.e, k, 0);
  }
}

const char* type_name(const FArg& a) {
  switch (a.index()) {
    case 0:
      return "an integer";
    case 1:
    case 2:
      return "a real";
    case 3:
      return "a logical";
    default:
      return "a text";
  }
}

[[noreturn]] void mismatch(const FArg& a, char desc) {
  throw std::invalid_argument(std::string("edit descriptor ") + desc + " cannot write " +
                              type_name(a));
}

// One formatted field.
void put_value(std::string& o, const FArg& a, const Item& it, int k) {
  switch (it.op) {
    case Op::I:
      if (auto p = std::get_if<std::int64_t>(&a)) return put_int(o, *p, it.w, it.m);
      mismatch(a, 'I');
    case Op::L:
      if (auto p = std::get_if<bool>(&a)) return put_logical(o, *p, it.w);
      mismatch(a, 'L');
    case Op::A:
      if (auto p = std::get_if<std::string_view>(&a)) return put_text(o, *p, it.w);
      mismatch(a, 'A');
    case Op::G:
      if (auto p = std::get_if<std::int64_t>(&a)) return put_int(o, *p, it.w, -1);
      if (auto p = std::get_if<bool>(&a)) return put_logical(o, *p, it.w);
      if (auto p = std::get_if<std::string_view>(&a)) return put_text(o, *p, it.w == 0 ? -1 : it.w);
      [[fallthrough]];
    default:
      if (auto p = std::get_if<float>(&a)) return put_real<float>(o, *p, it, k);
      if (auto p = std::get_if<double>(&a)) return put_real<double>(o, *p, it, k);
      mismatch(a, it.op == Op::F ? 'F' : it.op == Op::G ? 'G' : 'E');
  }
}

// Record assembly for formatted write: the current record is buf[start..]; fields land at
// the current position, overwriting what T/TL moved back over; X and TR move without
// writing. Finished records go to recs, or stay in buf ended by '\n' when recs is null.
struct Writer {
  std::span<const FArg> args;
  std::string& buf;
  std::vector<std::string>* recs;
  std::size_t start;
  std::size_t pos = 0;  // position in the current record
  std::string field;

  std::size_t len() const { return buf.size() - start; }
  void put(std::string_view s) {
    if (pos > len()) buf.resize(start + pos, ' ');
    std::size_t over = std::min(s.size(), len() - pos);
    buf.replace(start + pos, over, s.substr(0, over));
    buf.append(s.substr(over));
    pos += s.size();
  }
  Step next_record() {
    if (recs) {
      recs->push_back(buf.substr(start));
      buf.resize(start);
    } else {
      buf += '\n';
      start = buf.size();
    }
    pos = 0;
    return Step::Go;
  }
  void move_right(int n) { pos += static_cast<std::size_t>(n); }
  void move_left(int n) { pos = pos > static_cast<std::size_t>(n) ? pos - n : 0; }
  void move_to(int c) { pos = static_cast<std::size_t>(c); }
  Step literal(const std::string& s) {
    put(s);
    return Step::Go;
  }
  Step data(const Item& it, std::size_t i, int k) {
    if (pos > len()) buf.resize(start + pos, ' ');  // moved past the end: blanks up to here
    if (pos == len()) {  // the usual case: straight onto the end of the record
      std::size_t before = buf.size();
      put_value(buf, args[i], it, k);
      pos += buf.size() - before;
    } else {
      field.clear();
      put_value(field, args[i], it, k);
      put(field);
    }
    return Step::Go;
  }
};

// ---------------------------------------------------------------------------------------
// Input fields

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
char up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Stores an integer read as text into the target, checking the target kind's range.
template <class I>
bool store_int(I* p, __int128 v) {
  if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
  *p = static_cast<I>(v);
  return true;
}

bool store_integer(const FRef& r, __int128 v) {
  switch (r.index()) {
    case 0:
      return store_int(std::get<0>(r), v);
    case 1:
      return store_int(std::get<1>(r), v);
    case 2:
      return store_int(std::get<2>(r), v);
    case 3:
      return store_int(std::get<3>(r), v);
    default:
      return false;
  }
}

// An integer field: blanks are ignored; an all-blank field is zero.
bool parse_integer(std::string_view f, __int128& v) {
  v = 0;
  std::size_t i = 0;
  while (i < f.size() && is_blank(f[i])) ++i;
  if (i == f.size()) return true;
  bool neg = false;
  if (f[i] == '+' || f[i] == '-') {
    neg = f[i] == '-';
    ++i;
  }
  bool digits = false;
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (is_blank(c)) continue;
    if (c < '0' || c > '9') return false;
    digits = true;
    v = v * 10 + (c - '0');
    if (v > (static_cast<__int128>(1) << 70)) return false;
  }
  if (!digits) return false;
  if (neg) v = -v;
  return true;
}

// A numeric input field read from left to right.
struct FieldCursor {
  std::string_view f;
  std::size_t i = 0;
  bool done() const { return i >= f.size(); }
  char cur() const { return f[i]; }
  void skip_blanks() {
    while (i < f.size() && is_blank(f[i])) ++i;
  }
};

// The mantissa of a real field: its significant digits (leading zeros dropped, at most 360
// kept) and the power of ten that scales them, read as an integer, to the value.
struct Mantissa {
  char buf[400];  // the digits, then room for the exponent text of the conversion
  int n = 0;
  long exp10 = 0;
  bool point = false;
  bool any = false;  // a digit was read
};

inline void add_digit(Mantissa& m, char c) {
  m.any = true;
  if (c == '0' && m.n == 0) {
    if (m.point) --m.exp10;
    return;
  }
  if (m.n < 360) {
    m.buf[m.n++] = c;
    if (m.point) --m.exp10;
  } else if (!m.point) {
    ++m.exp10;
  }
}

// Digits and at most one point, blanks ignored, up to the first other character; false on a
// second point.
inline bool read_mantissa(FieldCursor& c, Mantissa& m) {
  for (; !c.done(); ++c.i) {
    const char ch = c.cur();
    if (is_blank(ch)) continue;
    if (ch >= '0' && ch <= '9') {
      add_digit(m, ch);
      continue;
    }
    if (ch != '.') break;
    if (m.point) return false;
    m.point = true;
  }
  return true;
}

// The exponent that ends a real field: a letter E, D or Q with an optional sign, or a sign
// alone, then digits (blanks ignored). false when the rest of the field is no exponent.
inline bool read_exponent(FieldCursor& c, long& ex) {
  const char l = up(c.cur());
  if (l == 'E' || l == 'D' || l == 'Q') {
    ++c.i;
    c.skip_blanks();
  } else if (l != '+' && l != '-') {
    return false;
  }
  bool neg = false;
  if (!c.done() && (c.cur() == '+' || c.cur() == '-')) {
    neg = c.cur() == '-';
    ++c.i;
  }
  bool digits = false;
  ex = 0;
  for (; !c.done(); ++c.i) {
    const char e = c.cur();
    if (is_blank(e)) continue;
    if (e < '0' || e > '9') return false;
    digits = true;
    if (ex < 100000) ex = ex * 10 + (e - '0');
  }
  if (neg) ex = -ex;
  return digits;
}

// Infinity or NaN written out from the cursor on (blanks ignored): INF, INFINITY, NAN or
// NAN(...), letter case ignored.
template <class T>
bool read_infnan(FieldCursor& c, bool neg, T& out) {
  std::string w;
  for (; !c.done(); ++c.i)
    if (!is_blank(c.cur())) w += up(c.cur());
  if (w == "INF" || w == "INFINITY") {
    out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (w == "NAN" || (w.size() > 4 && w.compare(0, 4, "NAN(") == 0 && w.back() == ')')) {
    out = std::numeric_limits<T>::quiet_NaN();
    return true;
  }
  return false;
}

// The value of digits * 10^exp10, rounded once to T; overflow reads as infinity, underflow
// as zero.
template <class T>
bool mantissa_value(Mantissa& m, bool neg, T& out) {
  if (m.n == 0) {
    out = neg ? -T(0) : T(0);
    return true;
  }
  int len = m.n;
  m.buf[len++] = 'e';
  auto r = std::to_chars(m.buf + len, m.buf + sizeof m.buf, m.exp10);
  len = static_cast<int>(r.ptr - m.buf);
  T v{};
  auto res = std::from_chars(m.buf, m.buf + len, v, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    v = m.exp10 + m.n > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (res.ec != std::errc()) {
    return false;
  }
  out = neg ? -v : v;
  return true;
}

// A real field: [sign] digits [. digits] [exponent], blanks ignored. Without a point, the
// last d digits are decimals; without an exponent, the scale factor k divides by 10^k.
// Infinity and NaN read as such. Formatted input (as against list-directed input) reads a
// sign alone, "." or "E3" as zero and refuses exponents of five digits.
template <class T>
bool parse_real(std::string_view f, int d, int k, bool formatted, T& out) {
  FieldCursor c{f};
  c.skip_blanks();
  if (c.done()) {
    out = 0;
    return true;
  }
  bool neg = false;
  if (c.cur() == '+' || c.cur() == '-') {
    neg = c.cur() == '-';
    ++c.i;
    c.skip_blanks();
    if (c.done()) {
      if (!formatted) return false;
      out = 0;
      return true;
    }
  }
  if (up(c.cur()) == 'I' || up(c.cur()) == 'N') return read_infnan(c, neg, out);
  Mantissa m;
  if (!read_mantissa(c, m)) return false;
  const bool has_exp = !c.done();
  long ex = 0;
  if (has_exp && !read_exponent(c, ex)) return false;
  if (!m.any && !formatted) return false;
  if (!m.point) m.exp10 -= d;
  if (!has_exp) m.exp10 -= k;
  if (formatted && has_exp && std::abs(ex - (m.point ? 0 : d)) >= 10000) return false;
  m.exp10 += ex;
  return mantissa_value(m, neg, out);
}

bool store_real(const FRef& r, std::string_view f, int d, int k, bool formatted) {
  if (auto p = std::get_if<float*>(&r)) return parse_real<float>(f, d, k, formatted, **p);
  if (auto p = std::get_if<double*>(&r)) return parse_real<double>(f, d, k, formatted, **p);
  return false;
}

// A logical field: blanks, an optional point, then T or F; the rest is not looked at.
bool parse_logical(std::string_view f, bool& v) {
  std::size_t i = 0;
  while (i < f.size() && is_blank(f[i])) ++i;
  if (i < f.size() && f[i] == '.') ++i;
  if (i >= f.size()) return false;
  char c = up(f[i]);
  if (c == 'T') {
    v = true;
    return true;
  }
  if (c == 'F') {
    v = false;
    return true;
  }
  return false;
}

// Stores a text into a text target. A fixed-length target keeps the text's rightmost len
// characters (right = true, Aw input) or its first len (list-directed input); shorter texts
// are padded with blanks.
bool store_text(const FRef& r, std::string_view t, bool right) {
  if (auto p = std::get_if<std::string*>(&r)) {
    (*p)->assign(t);
    return true;
  }
  if (auto p = std::get_if<FText>(&r)) {
    // cuts keep whole UTF-8 characters; the blanks make up the length
    std::size_t len = p->len;
    if (t.size() > len) {
      if (right) {
        std::size_t b = t.size() - len;
        while (b < t.size() && (static_cast<unsigned char>(t[b]) & 0xC0) == 0x80) ++b;
        t = t.substr(b);
      } else {
        t = t.substr(0, os::utf8_cutbytes(t, len));
      }
    }
    p->s->assign(t);
    p->s->append(len - t.size(), ' ');
    return true;
  }
  return false;
}

bool is_text(const FRef& r) {
  return std::holds_alternative<std::string*>(r) || std::holds_alternative<FText>(r);
}
bool is_integer(const FRef& r) {
  return r.index() <= 3;
}
bool is_real(const FRef& r) {
  return std::holds_alternative<float*>(r) || std::holds_alternative<double*>(r);
}

// Formatted read: takes fields from the current record by column.
struct Reader {
  RecordSource& src;
  std::span<const FRef> outs;
  std::string rec;
  std::string field;
  std::size_t pos = 0;
  FReadStatus status = FReadStatus::Ok;

  Step next_record() {
    if (!src.next(rec)) {
      status = FReadStatus::End;
      return Step::Stop;
    }
    pos = 0;
    return Step::Go;
  }
  void move_right(int n) { pos += static_cast<std::size_t>(n); }
  void move_left(int n) { pos = pos > static_cast<std::size_t>(n) ? pos - n : 0; }
  void move_to(int c) { pos = static_cast<std::size_t>(c); }
  Step literal(const std::string&) {
    status = FReadStatus::Error;  // a literal cannot take input
    return Step::Stop;
  }
  // The next w columns, blank-padded where the record is short. A comma ends a numeric or
  // logical field early; the next field starts after it.
  std::string_view take(std::size_t w, bool comma_ends) {
    field.assign(w, ' ');
    if (pos < rec.size()) {
      std::size_t n = std::min(w, rec.size() - pos);
      if (comma_ends) {
        std::size_t c = rec.find(',', pos);
        if (c != std::string::npos && c < pos + n) {
          field.assign(rec, pos, c - pos);
          pos = c + 1;
          return field;
        }
      }
      field.replace(0, n, rec, pos, n);
    }
    pos += w;
    return field;
  }
  // Up to w columns of text: a short record gives fewer.
  std::string_view take_text(std::size_t w) {
    std::size_t n = pos < rec.size() ? std::min(w, rec.size() - pos) : 0;
    field.assign(rec, std::min(pos, rec.size()), n);
    pos += w;
    return field;
  }
  Step fail() {
    status = FReadStatus::Error;
    return Step::Stop;
  }
  Step data(const Item& it, std::size_t i, int k) {
    const FRef& r = outs[i];
    if (it.op == Op::A || (it.op == Op::G && is_text(r))) return text_field(it, r);
    if (it.w <= 0) return fail();  // I0, F0.d, G0 do not read
    return value_field(it, r, k, take(static_cast<std::size_t>(it.w), true)) ? Step::Go : fail();
  }
  // A[w] (or G with a text target): w columns, else the target's length, else the rest of
  // the record.
  Step text_field(const Item& it, const FRef& r) {
    if (!is_text(r)) return fail();
    std::size_t w;
    if (it.w > 0) {
      w = static_cast<std::size_t>(it.w);
    } else if (auto p = std::get_if<FText>(&r)) {
      w = p->len;
    } else {
      w = pos < rec.size() ? rec.size() - pos : 0;
    }
    return store_text(r, take_text(w), true) ? Step::Go : fail();
  }
  // Iw, Lw, Fw.d, Ew.d, ESw.d into a target of the descriptor's type; Gw.d into an integer,
  // logical or real target.
  static bool value_field(const Item& it, const FRef& r, int k, std::string_view f) {
    if (it.op == Op::I || (it.op == Op::G && is_integer(r))) {
      __int128 v;
      return is_integer(r) && parse_integer(f, v) && store_integer(r, v);
    }
    if (it.op == Op::L || (it.op == Op::G && std::holds_alternative<bool*>(r))) {
      auto p = std::get_if<bool*>(&r);
      return p && parse_logical(f, **p);
    }
    return is_real(r) && store_real(r, f, it.d < 0 ? 0 : it.d, k, true);
  }
};

// List-directed input over a record source.
class ListReader {
 public:
  ListReader(RecordSource& src, std::span<const FRef> outs) : src_(src), outs_(outs) {}

  FReadStatus read() {
    if (!src_.next(rec_)) return FReadStatus::End;
    pos_ = 0;
    std::size_t i = 0;
    while (i < outs_.size()) {
      switch (next_item()) {
        case Next::End:
          return FReadStatus::End;
        case Next::Slash:
          return FReadStatus::Ok;
        case Next::Null:
          ++i;
          continue;
        case Next::Value:
          break;
      }
      std::size_t rep = 1;
      if (!read_repeat(rep)) return FReadStatus::Error;
      if (at_separator()) {  // r* : r null values
        after_value_ = true;
        i += rep;
        continue;
      }
      std::string text;
      const bool quoted = rec_[pos_] == '\'' || rec_[pos_] == '"';
      if (quoted && !read_quoted(text)) return FReadStatus::End;
      if (!quoted) read_bare(text);
      after_value_ = true;
      if (!store_repeated(i, rep, text, quoted)) return FReadStatus::Error;
    }
    return FReadStatus::Ok;
  }

 private:
  enum class Next { Value, Null, Slash, End };

  // Moves to the next value over blanks and records: a comma right after a value separates
  // it from the next, any other comma stands for a null value; a slash ends the read.
  Next next_item() {
    while (true) {
      if (pos_ >= rec_.size()) {
        if (!src_.next(rec_)) return Next::End;
        pos_ = 0;
        continue;
      }
      const char c = rec_[pos_];
      if (is_blank(c)) {
        ++pos_;
        continue;
      }
      if (c == '/') return Next::Slash;
      if (c != ',') return Next::Value;
      ++pos_;
      if (!after_value_) return Next::Null;
      after_value_ = false;
    }
  }

  // A repeat count "r*" at the value's start (rep stays 1 without one); false for a count of
  // 0 or above 10^8.
  bool read_repeat(std::size_t& rep) {
    std::size_t p = pos_;
    while (p < rec_.size() && rec_[p] >= '0' && rec_[p] <= '9') ++p;
    if (p == pos_ || p >= rec_.size() || rec_[p] != '*') return true;
    rep = 0;
    for (std::size_t j = pos_; j < p; ++j) {
      rep = rep * 10 + static_cast<std::size_t>(rec_[j] - '0');
      if (rep > 100000000) return false;
    }
    pos_ = p + 1;
    return rep != 0;
  }

  bool at_separator() const {
    return pos_ >= rec_.size() || is_blank(rec_[pos_]) || rec_[pos_] == ',' || rec_[pos_] == '/';
  }

  // An unquoted value: up to a blank, comma, slash or the end of the record.
  void read_bare(std::string& text) {
    const std::size_t b = pos_;
    while (!at_separator()) ++pos_;
    text.assign(rec_, b, pos_ - b);
  }

  // A value repeated rep times goes to targets of one type and kind only; i moves past the
  // targets it filled.
  bool store_repeated(std::size_t& i, std::size_t rep, std::string_view text, bool quoted) {
    const std::size_t kind = type_class(outs_[i]);
    for (std::size_t r = 0; r < rep && i < outs_.size(); ++r, ++i) {
      if (type_class(outs_[i]) != kind) return false;
      if (!store(outs_[i], text, quoted)) return false;
    }
    return true;
  }

  // A quoted text; a doubled quote stands for one; the text may go on in the next records.
  bool read_quoted(std::string& text) {
    char q = rec_[pos_++];
    while (true) {
      if (pos_ >= rec_.size()) {
        if (!src_.next(rec_)) return false;
        pos_ = 0;
        continue;
      }
      char c = rec_[pos_++];
      if (c == q) {
        if (pos_ < rec_.size() && rec_[pos_] == q) {
          text += q;
          ++pos_;
          continue;
        }
        return true;
      }
      text += c;
    }
  }

  static std::size_t type_class(const FRef& r) { return is_text(r) ? 100 : r.index(); }

  static bool store(const FRef& r, std::string_view t, bool quoted) {
    if (is_text(r)) return store_text(r, t, false);
    if (quoted) return false;
    if (is_integer(r)) {
      __int128 v;
      if (t.empty() || !parse_integer(t, v)) return false;
      return store_integer(r, v);
    }
    if (auto p = std::get_if<bool*>(&r)) return parse_logical(t, **p);
    if (t.empty()) return false;
    return store_real(r, t, 0, 0, false);
  }

  RecordSource& src_;
  std::span<const FRef> outs_;
  std::string rec_;
  std::size_t pos_ = 0;
  bool after_value_ = false;
};

// A source of a single record.
class OneLine : public RecordSource {
 public:
  explicit OneLine(std::string_view s) : s_(s) {}
  bool next(std::string& line) override {
    if (done_) return false;
    done_ = true;
    line.assign(s_);
    return true;
  }

 private:
  std::string_view s_;
  bool done_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------

FFormat::FFormat(std::string_view text) : p_(std::make_unique<Impl>()) {
  Parser(text, *p_).parse();
}
FFormat::~FFormat() = default;
FFormat::FFormat(FFormat&&) noexcept = default;
FFormat& FFormat::operator=(FFormat&&) noexcept = default;

std::vector<std::string> fwrite_records(const FFormat& f, std::span<const FArg> args) {
  std::vector<std::string> recs;
  std::string buf;
  Writer w{args, buf, &recs, 0, 0, {}};
  run(f.impl(), args.size(), w);
  recs.push_back(std::move(buf));
  return recs;
}

void fwrite_append(std::string& out, const FFormat& f, std::span<const FArg> args) {
  Writer w{args, out, nullptr, out.size(), 0, {}};
  run(f.impl(), args.size(), w);
}

std::string fwrite(const FFormat& f, std::span<const FArg> args) {
  std::string s;
  fwrite_append(s, f, args);
  return s;
}

std::string fwrite(std::string_view fmt, std::initializer_list<FArg> args) {
  FFormat f(fmt);
  return fwrite(f, std::span<const FArg>(args.begin(), args.size()));
}

namespace {
// A real of list-directed output in gfortran's layout of its kind: 1PG16.9E2 (real(4)) or
// 1PG25.17E3 (real(8)), with one digit less in the E form.
template <class T>
void put_list_real(std::string& o, T v) {
  constexpr bool single = sizeof(T) == 4;
  constexpr int w = single ? 16 : 25;
  if (std::isnan(v) || std::isinf(v)) return put_infnan(o, std::isnan(v), std::signbit(v), w);
  put_g<T>(o, std::fabs(v), std::signbit(v), w, single ? 9 : 17, single ? 2 : 3, 1, 1);
}
}  // namespace

std::string listwrite(std::span<const FArg> args) {
  std::string o;
  bool prev_text = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const FArg& a = args[i];
    bool text = std::holds_alternative<std::string_view>(a);
    if (i == 0 || !(text && prev_text)) o += ' ';
    prev_text = text;
    switch (a.index()) {
      case 0: {
        std::int64_t v = std::get<std::int64_t>(a);
        bool narrow = v >= std::numeric_limits<std::int32_t>::min() &&
                      v <= std::numeric_limits<std::int32_t>::max();
        put_int(o, v, narrow ? 11 : 20, -1);
        break;
      }
      case 1:
        put_list_real(o, std::get<float>(a));
        break;
      case 2:
        put_list_real(o, std::get<double>(a));
        break;
      case 3:
        o += std::get<bool>(a) ? 'T' : 'F';
        break;
      default:
        o += std::get<std::string_view>(a);
        break;
    }
  }
  return o;
}

FReadStatus fread(const FFormat& f, RecordSource& src, std::span<const FRef> outs) {
  Reader r{src, outs, {}, {}, 0, FReadStatus::Ok};
  if (r.next_record() == Step::Stop) return FReadStatus::End;
  run(f.impl(), outs.size(), r);
  return r.status;
}

FReadStatus fread(std::string_view fmt, std::string_view line, std::span<const FRef> outs) {
  FFormat f(fmt);
  OneLine src(line);
  return fread(f, src, outs);
}

FReadStatus listread(RecordSource& src, std::span<const FRef> outs) {
  return ListReader(src, outs).read();
}

FReadStatus listread(std::string_view line, std::span<const FRef> outs) {
  OneLine src(line);
  return listread(src, outs);
}

bool LinesSource::next(std::string& line) {
  if (i_ >= lines_.size()) return false;
  line = lines_[i_++];
  return true;
}

}  // namespace ft
