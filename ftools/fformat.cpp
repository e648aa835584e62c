// Fortran-style formatted text: format parsing, formatted write and read, list-directed
// read and write. The numeric layouts follow gfortran's run-time library rule for rule.
#include "ftools/fformat.h"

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
          it.d = need_number();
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
          it.d = need_number();
          if (exp_letter()) it.e = need_positive();
          break;
        case 'G':
          it.op = Op::G;
          it.w = need_width(true);
          if (dot()) {
            it.d = need_number();
            if (exp_letter()) it.e = need_positive();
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

void put_text(std::string& o, std::string_view s, int w) {
  if (w < 0) {
    o.append(s);
  } else if (static_cast<std::size_t>(w) >= s.size()) {
    o.append(static_cast<std::size_t>(w) - s.size(), ' ');
    o.append(s);
  } else {
    o.append(s.substr(0, static_cast<std::size_t>(w)));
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
      if (it.d < 0) throw std::invalid_argument("G needs w.d for a real value");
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

// Record assembly for formatted write: fields land at the current position, overwriting
// what T/TL moved back over; X and TR move without writing.
struct Writer {
  std::span<const FArg> args;
  std::vector<std::string>* out;
  std::string rec;
  std::string field;
  std::size_t pos = 0;

  void put(std::string_view s) {
    if (pos > rec.size()) rec.resize(pos, ' ');
    std::size_t over = std::min(s.size(), rec.size() - pos);
    rec.replace(pos, over, s.substr(0, over));
    rec.append(s.substr(over));
    pos += s.size();
  }
  Step next_record() {
    out->push_back(std::move(rec));
    rec.clear();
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
    field.clear();
    put_value(field, args[i], it, k);
    put(field);
    return Step::Go;
  }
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
  Writer w{args, &recs, {}, {}, 0};
  run(f.impl(), args.size(), w);
  recs.push_back(std::move(w.rec));
  return recs;
}

std::string fwrite(const FFormat& f, std::span<const FArg> args) {
  std::vector<std::string> recs = fwrite_records(f, args);
  std::string s = std::move(recs[0]);
  for (std::size_t i = 1; i < recs.size(); ++i) {
    s += '\n';
    s += recs[i];
  }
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

// Reading: filled in below.
FReadStatus fread(const FFormat&, RecordSource&, std::span<const FRef>) { return FReadStatus::Error; }
FReadStatus fread(std::string_view, std::string_view, std::span<const FRef>) { return FReadStatus::Error; }
FReadStatus listread(RecordSource&, std::span<const FRef>) { return FReadStatus::Error; }
FReadStatus listread(std::string_view, std::span<const FRef>) { return FReadStatus::Error; }

bool LinesSource::next(std::string& line) {
  if (i_ >= lines_.size()) return false;
  line = lines_[i_++];
  return true;
}

}  // namespace ft
