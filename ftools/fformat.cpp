// Fortran-style formatted text: format parsing, formatted write and read, list-directed
// read and write. The numeric layouts follow gfortran's run-time library rule for rule.
#include "ftools/fformat.h"
#include "os/atEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ft {

namespace {

enum class Op : std::uint8_t { I, F, E, ES, G, L, A, X, T, TL, TR, Lit, P, Slash, Colon, Open, Close };

struct Item {
  Op op;
  int rep = 1;                  // repeat count of a data descriptor, slash or group
  int w = -1, d = -1, e = -1;   // -1: not given
  int m = -1;                   // Iw.m
  int n = 0;                    // X/T/TL/TR positions, P scale factor
  int link = -1;                // Open: index of its Close; Close: index of its Open
  std::string lit;              // quoted literal text
};

Item mk(Op op) {
  Item it;
  it.op = op;
  return it;
}

}  // namespace

struct FFormat::Impl {
  std::vector<Item> items;  // items.front() is the outer '(' and items.back() its ')'
  std::size_t revert = 0;   // the '(' where format control reverts (0: the outer one)
  bool has_data = false;
};

namespace {

// ---------------------------------------------------------------------------------------
// Parsing

class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  void parse(FFormat::Impl& f) {
    skip();
    if (i_ >= t_.size() || t_[i_] != '(') fail("a format begins with '('");
    ++i_;
    std::vector<std::size_t> opens;
    f.items.push_back(mk(Op::Open));
    opens.push_back(0);
    std::size_t last_top_group = 0;
    while (true) {
      skip();
      if (i_ >= t_.size()) fail("missing ')'");
      char c = t_[i_];
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == ')') {
        ++i_;
        std::size_t o = opens.back();
        opens.pop_back();
        f.items.push_back(mk(Op::Close));
        f.items.back().link = static_cast<int>(o);
        f.items[o].link = static_cast<int>(f.items.size() - 1);
        if (opens.empty()) break;
        if (opens.size() == 1) last_top_group = o;
        continue;
      }
      if (c == '\'' || c == '"') {
        Item it = mk(Op::Lit);
        it.lit = quoted();
        f.items.push_back(std::move(it));
        continue;
      }
      if (c == ':') {
        ++i_;
        f.items.push_back(mk(Op::Colon));
        continue;
      }
      if (c == '/') {
        ++i_;
        f.items.push_back(mk(Op::Slash));
        continue;
      }
      // An optionally signed number: repeat count, scale factor or X count.
      bool has_num = false, neg = false;
      int num = 0;
      if (c == '+' || c == '-') {
        neg = c == '-';
        ++i_;
        skip();
        if (i_ >= t_.size() || !isdig(t_[i_])) fail("a sign must precede a scale factor");
      }
      if (isdig(t_[i_])) {
        num = number();
        has_num = true;
        skip();
        if (i_ >= t_.size()) fail("missing ')'");
      }
      char u = upper(t_[i_]);
      if (neg && u != 'P') fail("a sign must precede a scale factor");
      if (u == 'P') {
        ++i_;
        if (!has_num) fail("P needs a scale factor");
        if (num > 300) fail("scale factor too large");
        Item it = mk(Op::P);
        it.n = neg ? -num : num;
        f.items.push_back(it);
        continue;
      }
      if (has_num && num == 0) fail("a repeat count must be positive");
      int rep = has_num ? num : 1;
      if (u == '(') {
        ++i_;
        Item it = mk(Op::Open);
        it.rep = rep;
        opens.push_back(f.items.size());
        f.items.push_back(it);
        continue;
      }
      if (u == '/') {
        ++i_;
        Item it = mk(Op::Slash);
        it.rep = rep;
        f.items.push_back(it);
        continue;
      }
      if (u == 'X') {
        ++i_;
        Item it = mk(Op::X);
        it.n = rep;
        f.items.push_back(it);
        continue;
      }
      if (u == 'T') {
        if (has_num) fail("T takes no repeat count");
        ++i_;
        skip();
        Item it = mk(Op::T);
        if (i_ < t_.size() && upper(t_[i_]) == 'L') {
          it.op = Op::TL;
          ++i_;
        } else if (i_ < t_.size() && upper(t_[i_]) == 'R') {
          it.op = Op::TR;
          ++i_;
        }
        skip();
        if (i_ >= t_.size() || !isdig(t_[i_])) fail("T, TL and TR need a position");
        it.n = number();
        if (it.op == Op::T && it.n < 1) fail("T needs a position of 1 or more");
        f.items.push_back(it);
        continue;
      }
      Item it = mk(Op::I);
      it.rep = rep;
      ++i_;
      switch (u) {
        case 'I':
          it.op = Op::I;
          it.w = need_width(true);
          if (dot()) it.m = need_number();
          break;
        case 'F':
          it.op = Op::F;
          it.w = need_width(true);
          if (!dot()) fail("F needs w.d");
          it.d = need_digits();
          break;
        case 'E':
          it.op = Op::E;
          skip();
          if (i_ < t_.size() && upper(t_[i_]) == 'S') {
            it.op = Op::ES;
            ++i_;
          }
          it.w = need_width(false);
          if (!dot()) fail("E and ES need w.d");
          it.d = need_digits();
          if (exp_letter()) it.e = need_exponent_digits();
          break;
        case 'G':
          it.op = Op::G;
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
          break;
        case 'L':
          it.op = Op::L;
          it.w = need_width(true);
          break;
        case 'A':
          it.op = Op::A;
          skip();
          if (i_ < t_.size() && isdig(t_[i_])) {
            it.w = number();
            if (it.w == 0) fail("A needs a positive width");
          }
          break;
        default:
          fail(std::string("unknown edit descriptor '") + t_[i_ - 1] + "'");
      }
      f.has_data = true;
      f.items.push_back(std::move(it));
    }
    skip();
    if (i_ != t_.size()) fail("text after the closing ')'");
    f.revert = last_top_group;
  }

 private:
  static bool isdig(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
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
  std::string quoted() {
    char q = t_[i_++];
    std::string s;
    while (true) {
      if (i_ >= t_.size()) fail("unterminated literal");
      char c = t_[i_++];
      if (c == q) {
        if (i_ < t_.size() && t_[i_] == q) {
          s += q;
          ++i_;
          continue;
        }
        return s;
      }
      s += c;
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------
// Format control: walks the items, calling the handler for every edit; shared by read and
// write.

enum class Step { Go, Stop };

template <class H>
Step run(const FFormat::Impl& f, std::size_t nvals, H& h) {
  struct Frame {
    std::size_t open;
    int left;
  };
  Frame stack[64];
  int depth = 0;
  std::size_t arg = 0, arg_at_reversion = static_cast<std::size_t>(-1);
  int scale = 0;
  const std::size_t last = f.items.size() - 1;
  std::size_t i = 1;
  while (true) {
    const Item& it = f.items[i];
    switch (it.op) {
      case Op::Open:
        if (depth == 64) throw std::invalid_argument("format groups nested too deeply");
        stack[depth++] = Frame{i, it.rep - 1};
        ++i;
        break;
      case Op::Close:
        if (i == last) {
          if (arg >= nvals) return Step::Go;
          if (!f.has_data || arg == arg_at_reversion)
            throw std::invalid_argument("format has no edit descriptor for the remaining values");
          arg_at_reversion = arg;
          if (h.next_record() == Step::Stop) return Step::Stop;
          depth = 0;
          if (f.revert == 0) {
            i = 1;
          } else {
            stack[depth++] = Frame{f.revert, f.items[f.revert].rep - 1};
            i = f.revert + 1;
          }
        } else {
          Frame& fr = stack[depth - 1];
          if (fr.left > 0) {
            --fr.left;
            i = fr.open + 1;
          } else {
            --depth;
            ++i;
          }
        }
        break;
      case Op::Colon:
        if (arg >= nvals) return Step::Go;
        ++i;
        break;
      case Op::Slash:
        for (int r = 0; r < it.rep; ++r)
          if (h.next_record() == Step::Stop) return Step::Stop;
        ++i;
        break;
      case Op::P:
        scale = it.n;
        ++i;
        break;
      case Op::X:
      case Op::TR:
        h.move_right(it.n);
        ++i;
        break;
      case Op::TL:
        h.move_left(it.n);
        ++i;
        break;
      case Op::T:
        h.move_to(it.n - 1);
        ++i;
        break;
      case Op::Lit:
        if (h.literal(it.lit) == Step::Stop) return Step::Stop;
        ++i;
        break;
      default:  // data edit descriptors
        for (int r = 0; r < it.rep; ++r) {
          if (arg >= nvals) return Step::Go;
          if (h.data(it, arg++, scale) == Step::Stop) return Step::Stop;
        }
        ++i;
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Output fields

void put_stars(std::string& o, int w) { o.append(static_cast<std::size_t>(w), '*'); }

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
    std::size_t n = utf8_cutbytes(s, static_cast<std::size_t>(w));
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
  int n = 0;     // number of digits in buf
  int exp = 0;   // scientific: value = 0.d1d2... * 10^exp ; fixed: digits before the point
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

template <class T>
void put_real(std::string& o, T v, const Item& it, int k) {
  bool neg = std::signbit(v);
  T a = neg ? -v : v;
  int w = it.w;
  if (std::isnan(v) || std::isinf(v)) {
    return put_infnan(o, std::isnan(v), neg, w);
  }
  const int kind = sizeof(T);
  switch (it.op) {
    case Op::F:
      return put_f(o, static_cast<double>(a), neg, w, it.d, k, kind);
    case Op::E:
    case Op::ES:
      return put_e(o, static_cast<double>(a), neg, w, it.d, it.e, k, it.op == Op::ES);
    default:  // G
      if (w == 0) {
        // G0 and G0.d: d significant digits (G0: the kind's full precision), the exponent
        // in as few digits as it needs, no blanks.
        int d = it.d >= 0 ? it.d : (kind == 4 ? 9 : 17);
        // The field is as wide as needed; the optional zero before the point is kept while
        // the text stays within the kind's default width (16 or 25).
        std::string s;
        put_g<T>(s, a, neg, d + 12, d, 0, k, k > 0 && it.d < 0 ? 1 : 0);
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
        return;
      }
      return put_g<T>(o, a, neg, w, it.d, it.e, k, 0);
  }
}

const char* type_name(const FArg& a) {
  switch (a.index()) {
    case 0: return "an integer";
    case 1:
    case 2: return "a real";
    case 3: return "a logical";
    default: return "a text";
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Stores an integer read as text into the target, checking the target kind's range.
template <class I>
bool store_int(I* p, __int128 v) {
  if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
  *p = static_cast<I>(v);
  return true;
}

bool store_integer(const FRef& r, __int128 v) {
  switch (r.index()) {
    case 0: return store_int(std::get<0>(r), v);
    case 1: return store_int(std::get<1>(r), v);
    case 2: return store_int(std::get<2>(r), v);
    case 3: return store_int(std::get<3>(r), v);
    default: return false;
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

// A real field: [sign] digits [. digits] [exponent], blanks ignored; the exponent is a letter
// E, D or Q with an optional sign, or a sign alone. Without a point, the last d digits are
// decimals; without an exponent, the scale factor k divides by 10^k. Infinity and NaN read as
// such. The value is rounded once, to the target's precision.
template <class T>
bool parse_real(std::string_view f, int d, int k, bool lenient, T& out) {
  char buf[400];
  int n = 0;
  std::size_t i = 0;
  auto skipb = [&] {
    while (i < f.size() && is_blank(f[i])) ++i;
  };
  skipb();
  if (i == f.size()) {
    out = 0;
    return true;
  }
  bool neg = false;
  if (f[i] == '+' || f[i] == '-') {
    neg = f[i] == '-';
    ++i;
    skipb();
    if (i == f.size()) {  // a sign alone reads as a blank field
      if (!lenient) return false;
      out = 0;
      return true;
    }
  }
  if (i < f.size() && (up(f[i]) == 'I' || up(f[i]) == 'N')) {
    std::string w;
    for (; i < f.size(); ++i)
      if (!is_blank(f[i])) w += up(f[i]);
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
  // mantissa digits (leading zeros dropped), decimal exponent adjustment
  long exp10 = 0;
  bool point = false, any = false;
  int ndig = 0;
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (is_blank(c)) continue;
    if (c >= '0' && c <= '9') {
      any = true;
      if (c == '0' && ndig == 0) {
        if (point) --exp10;
        continue;
      }
      if (ndig < 360) {
        buf[n++] = c;
        ++ndig;
        if (point) --exp10;
      } else if (!point) {
        ++exp10;
      }
      continue;
    }
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    break;
  }
  bool has_exp = false;
  long ex = 0;
  if (i < f.size()) {
    char c = up(f[i]);
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++i;
      skipb();
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool eneg = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) {
      eneg = f[i] == '-';
      ++i;
    }
    bool edig = false;
    for (; i < f.size(); ++i) {
      char e = f[i];
      if (is_blank(e)) continue;
      if (e < '0' || e > '9') return false;
      edig = true;
      if (ex < 100000) ex = ex * 10 + (e - '0');
    }
    if (!edig) return false;

    has_exp = true;
    if (eneg) ex = -ex;
  }
  if (!any && !lenient) return false;  // formatted input reads "." or "E3" as zero
  if (!point) exp10 -= d;
  if (!has_exp) exp10 -= k;
  // formatted input refuses exponents of five digits
  if (lenient && has_exp && std::abs(ex - (point ? 0 : d)) >= 10000) return false;
  exp10 += ex;
  if (n == 0) {
    out = neg ? -T(0) : T(0);
    return true;
  }
  int len = n;
  buf[len++] = 'e';
  auto r = std::to_chars(buf + len, buf + sizeof buf, exp10);
  len = static_cast<int>(r.ptr - buf);
  T v{};
  auto res = std::from_chars(buf, buf + len, v, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    // overflow reads as infinity, underflow as zero
    v = exp10 + n > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (res.ec != std::errc()) {
    return false;
  }
  out = neg ? -v : v;
  return true;
}

bool store_real(const FRef& r, std::string_view f, int d, int k, bool lenient) {
  if (auto p = std::get_if<float*>(&r)) return parse_real<float>(f, d, k, lenient, **p);
  if (auto p = std::get_if<double*>(&r)) return parse_real<double>(f, d, k, lenient, **p);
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
        t = t.substr(0, utf8_cutbytes(t, len));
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
bool is_integer(const FRef& r) { return r.index() <= 3; }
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
    if (it.op == Op::A || (it.op == Op::G && is_text(r))) {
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
    if (it.w <= 0) return fail();  // I0, F0.d, G0 do not read
    std::string_view f = take(static_cast<std::size_t>(it.w), true);
    switch (it.op) {
      case Op::I: {
        __int128 v;
        if (!is_integer(r) || !parse_integer(f, v) || !store_integer(r, v)) return fail();
        return Step::Go;
      }
      case Op::L: {
        auto p = std::get_if<bool*>(&r);
        if (!p || !parse_logical(f, **p)) return fail();
        return Step::Go;
      }
      case Op::G:
        if (is_integer(r)) {
          __int128 v;
          return parse_integer(f, v) && store_integer(r, v) ? Step::Go : fail();
        }
        if (auto p = std::get_if<bool*>(&r)) return parse_logical(f, **p) ? Step::Go : fail();
        [[fallthrough]];
      default:
        if (!is_real(r)) return fail();
        return store_real(r, f, it.d < 0 ? 0 : it.d, k, true) ? Step::Go : fail();
    }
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
      // next value: r*c, r*, c, a null between separators, or a slash
      bool null = false;
      while (true) {
        if (pos_ >= rec_.size()) {
          if (!src_.next(rec_)) return FReadStatus::End;
          pos_ = 0;
          continue;
        }
        char c = rec_[pos_];
        if (is_blank(c)) {
          ++pos_;
          continue;
        }
        if (c == ',') {
          ++pos_;
          if (after_value_) {
            after_value_ = false;
            continue;
          }
          null = true;
        } else if (c == '/') {
          return FReadStatus::Ok;
        }
        break;
      }
      if (null) {
        ++i;
        continue;
      }
      // a repeat count
      std::size_t rep = 1;
      std::size_t p = pos_;
      while (p < rec_.size() && rec_[p] >= '0' && rec_[p] <= '9') ++p;
      if (p > pos_ && p < rec_.size() && rec_[p] == '*') {
        rep = 0;
        for (std::size_t j = pos_; j < p; ++j) {
          rep = rep * 10 + static_cast<std::size_t>(rec_[j] - '0');
          if (rep > 100000000) return FReadStatus::Error;
        }
        if (rep == 0) return FReadStatus::Error;
        pos_ = p + 1;
        if (pos_ >= rec_.size() || is_blank(rec_[pos_]) || rec_[pos_] == ',' ||
            rec_[pos_] == '/') {
          // r* : r null values
          after_value_ = true;
          i += rep;
          continue;
        }
      }
      std::string text;
      bool quoted = false;
      if (rec_[pos_] == '\'' || rec_[pos_] == '"') {
        quoted = true;
        if (!read_quoted(text)) return FReadStatus::End;
      } else {
        std::size_t b = pos_;
        while (pos_ < rec_.size() && !is_blank(rec_[pos_]) && rec_[pos_] != ',' &&
               rec_[pos_] != '/')
          ++pos_;
        text.assign(rec_, b, pos_ - b);
      }
      after_value_ = true;
      // a repeated value goes to targets of one type and kind only
      const std::size_t kind = type_class(outs_[i]);
      for (std::size_t r = 0; r < rep && i < outs_.size(); ++r, ++i) {
        if (type_class(outs_[i]) != kind) return FReadStatus::Error;
        if (!store(outs_[i], text, quoted)) return FReadStatus::Error;
      }
    }
    return FReadStatus::Ok;
  }

 private:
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
  Parser(text).parse(*p_);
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
      case 1: {
        float v = std::get<float>(a);
        if (std::isnan(v) || std::isinf(v)) {
          put_infnan(o, std::isnan(v), std::signbit(v), 16);
        } else {
          put_g<float>(o, std::fabs(v), std::signbit(v), 16, 9, 2, 1, 1);
        }
        break;
      }
      case 2: {
        double v = std::get<double>(a);
        if (std::isnan(v) || std::isinf(v)) {
          put_infnan(o, std::isnan(v), std::signbit(v), 25);
        } else {
          put_g<double>(o, std::fabs(v), std::signbit(v), 25, 17, 3, 1, 1);
        }
        break;
      }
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
