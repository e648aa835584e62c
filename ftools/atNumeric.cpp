#include "ftools/atNumeric.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace ft {

std::int32_t nint(float v) {
  return static_cast<std::int32_t>(std::lround(v));
}

bool nintfits(float v, std::int32_t& out) {
  out = 0;
  if (!std::isfinite(v)) return false;
  const double r = std::round(static_cast<double>(v));
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

namespace {

// Binary search for mid with axis(mid) <= v <= axis(mid+1) (1-based) on an axis of n >= 3
// points, v strictly inside the end points. found is false when the range empties (an axis
// that is not ascending); the result is then the last upper bound.
int searchinterval(float v, const Axis& axis, int n, bool& found) {
  int lo = 1, hi = n - 1;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    const float a = axis[mid - 1], b = axis[mid];
    if (a <= v && v <= b) {
      found = true;
      return mid;
    }
    if (v < a) {
      hi = mid - 1;
    } else if (v > b) {
      lo = mid + 1;
    } else {
      break;  // unordered comparison (NaN in the axis): no interval
    }
  }
  found = false;
  return hi;
}

// Fraction of the way from a to b at v; 0 on an interval of zero width.
float fraction(float v, float a, float b) {
  const float w = b - a;
  if (w == 0.0f) return 0.0f;
  return (v - a) / w;
}

// Interval index and fraction of v along an axis for the bilinear look-up; ok false when the
// axis has no interval. An axis of one point gives index 1 and fraction 0.
struct AxisCell {
  int i = 0;
  float t = 0.0f;
  bool single = false;
};

bool axiscell(float v, const Axis& axis, AxisCell& c) {
  const int n = static_cast<int>(axis.size());
  if (n <= 0) return false;
  if (n == 1) {
    c.i = 1;
    c.t = 0.0f;
    c.single = true;
    return true;
  }
  c.i = findinterval(v, axis);
  if (c.i < 1) return false;
  c.t = fraction(v, axis[c.i - 1], axis[c.i]);
  return true;
}

constexpr float kHuge = 1e20f;

}  // namespace

int findinterval(float v, Axis axis) {
  const int n = static_cast<int>(axis.size());
  if (n < 2) return 0;
  if (std::isnan(v)) return 1;
  if (v <= axis[0]) return 1;
  if (v >= axis[n - 1]) return n - 1;
  if (n == 2) return 1;
  bool found = false;
  return searchinterval(v, axis, n, found);
}

float interptable(float x, Axis xs, Axis ys) {
  const int n = static_cast<int>(xs.size());
  if (n <= 0 || ys.size() < xs.size()) return 0.0f;
  if (n == 1) return ys[0];
  if (std::isnan(x)) return x;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  int mid = 1;
  if (n > 2) {
    bool found = false;
    mid = searchinterval(x, xs, n, found);
    if (!found) return 0.0f;
  }
  const float x0 = xs[mid - 1], x1 = xs[mid];
  const float y0 = ys[mid - 1], y1 = ys[mid];
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

float interptable2(float x, int n, std::span<const float> table) {
  if (n <= 0 || table.size() < 2 * static_cast<std::size_t>(n)) return 0.0f;
  const auto un = static_cast<std::size_t>(n);
  return interptable(x, Axis(table.data(), un), Axis(table.data() + un, un));
}

float interptable2d(float x, float y, Axis xaxis, Axis yaxis, std::span<const float> table) {
  const std::size_t nx = xaxis.size(), ny = yaxis.size();
  if (table.size() < nx * ny) return 0.0f;
  AxisCell cx, cy;
  if (!axiscell(x, xaxis, cx) || !axiscell(y, yaxis, cy)) return 0.0f;
  // Neighbour offsets; an axis of one point repeats its only node.
  const std::size_t i = static_cast<std::size_t>(cx.i - 1), j = static_cast<std::size_t>(cy.i - 1);
  const std::size_t di = cx.single ? 0 : 1, dj = cy.single ? 0 : nx;
  const float a = table[i + j * nx];
  const float b = table[i + di + j * nx];
  const float c = table[i + j * nx + dj];
  const float d = table[i + di + j * nx + dj];
  const float t = cx.t, u = cy.t;
  return a + (b - a) * t + (c - a) * u + (a - b - c + d) * t * u;
}

void clampnan(std::span<float> a, float dflt) {
  for (float& v : a) {
    if (std::isnan(v)) v = dflt;
    if (v > kHuge) v = kHuge;
    if (v < -kHuge) v = -kHuge;
  }
}

namespace {

// Exchange sort of the keys; exchanged(j) is called after elements j - 1 and j swapped.
template <class Exchanged>
void exchangesort(std::span<std::int32_t> key, Exchanged&& exchanged) {
  for (std::size_t i = key.size(); i >= 2; --i)
    for (std::size_t j = 1; j < i; ++j)
      if (key[j] < key[j - 1]) {
        std::swap(key[j], key[j - 1]);
        exchanged(j);
      }
}

}  // namespace

void sortint(std::span<std::int32_t> a) {
  exchangesort(a, [](std::size_t) {});
}

void sortintpair(std::span<std::int32_t> key, std::span<std::int32_t> other) {
  if (other.size() < key.size())
    throw std::invalid_argument("sortintpair: the second array is shorter than the keys");
  exchangesort(key, [&](std::size_t j) { std::swap(other[j], other[j - 1]); });
}

namespace {

constexpr std::int32_t kIM = 2147483647;
constexpr std::int32_t kIA = 16807;
constexpr std::int32_t kIQ = 127773;
constexpr std::int32_t kIR = 2836;
constexpr std::int32_t kNDIV = 67108864;
constexpr double kRNMX = 0.99999988;

std::int32_t nextseed(std::int32_t s) {
  const std::int32_t q = s / kIQ;
  s = kIA * (s - kIQ * q) - kIR * q;
  if (s < 0) s += kIM;
  return s;
}

// One step of the shuffled generator with the seed word s.
double randomstep(RandomState& st, std::int32_t& s) {
  if (s <= 0 || st.last == 0) {
    s = std::max(s == INT32_MIN ? INT32_MAX : -s, 1);
    for (int j = 39; j >= 0; --j) {
      s = nextseed(s);
      if (j < 32) st.table[j] = s;
    }
    st.last = st.table[0];
  }
  s = nextseed(s);
  const int k = st.last / kNDIV;
  st.last = st.table[k];
  st.table[k] = s;
  return std::min(static_cast<double>(st.last) / static_cast<double>(kIM), kRNMX);
}

}  // namespace

double randomuniform(RandomState& st, bool restart) {
  if (restart) st.seeduniform = -1;
  return randomstep(st, st.seeduniform);
}

double randomgauss(RandomState& st, bool restart) {
  if (restart) {
    st.seedgauss = -1;
    st.hasheld = false;
  } else if (st.hasheld) {
    st.hasheld = false;
    return st.held;
  }
  double p, q, r;
  do {
    p = 2.0 * randomstep(st, st.seedgauss) - 1.0;
    q = 2.0 * randomstep(st, st.seedgauss) - 1.0;
    r = p * p + q * q;
  } while (!(r > 0.0 && r < 1.0));
  const double f = std::sqrt(-2.0 * std::log(r) / r);
  st.held = p * f;
  st.hasheld = true;
  return q * f;
}

}  // namespace ft
