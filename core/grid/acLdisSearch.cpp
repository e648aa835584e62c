/*
 * Finds the distance from a point to the nearest wall face centre without measuring every face. In
 * a parallel run ldisGather first joins the faces of all processes into the same arrays on each
 * process, and ldisTrees then builds one tree over them or one per Z plane. LdisTree's constructor
 * sorts the faces into small boxes, and nearest descends only into boxes that could still lower
 * the minimum it was given. The caller sets g.used before ldisGather; for trees per plane it also
 * has to sort the gathered faces and fill faceiz_beg before ldisTrees.
 */
#include "core/grid/acLdisSearch.h"

#include <algorithm>
#include <new>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "fmpich/ntMpich.h"

namespace hc {

namespace {

constexpr std::int32_t kLeafFaces = 8;

// A computed distance is at least the exact one times (1 - 4 units of 2^-24): one rounding of
// each difference, square, sum and of the root. A box whose exact distance, shrunk by more than
// that, is not below the minimum found holds no face with a smaller computed distance. Below
// 1e-18 the squares may underflow and the bound does not hold: such a box is always searched.
constexpr double kShrink = (1.0 - 1e-6) * (1.0 - 1e-6);
// The square of 1e-18, as it is compared with squared distances. A point inside a box has distance
// 0 and so falls under it too.
constexpr double kTiny2 = 1e-36;

// Square of the exact distance from p to the box lo..hi.
double boxDist2(const std::array<float, 3>& lo, const std::array<float, 3>& hi, const float* p) {
  double s = 0;
  for (int a = 0; a < 3; ++a) {
    // Stays 0 while p lies between lo and hi on this axis. For the box 1..3 on each axis and p =
    // (5, 0, 2) the sum is 4 + 1 + 0 = 5.
    double d = 0;
    if (p[a] < lo[a])
      d = double{lo[a]} - p[a];
    else if (p[a] > hi[a])
      d = double{p[a]} - hi[a];
    s += d * d;
  }
  return s;
}

// Compares squares in double: the starting minimum 1e20 squares to 1e40, which a 32-bit real can't
// hold. With dmin = 2, a box at box2 = 4 shrinks to about 3.999992 and is searched, while one at
// 4.0001 stays above 4 and is passed over.
bool passOver(double box2, float dmin) {
  return box2 >= kTiny2 && box2 * kShrink >= double{dmin} * dmin;
}

}  // namespace

LdisTree::LdisTree(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  const auto n = static_cast<std::int32_t>(x.size());
  // build reads the first face of its range, so it must not run on an empty set; nearest then
  // returns its dmin unchanged.
  if (n == 0) return;
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
  nodes_.reserve(static_cast<std::size_t>(2 * (n / kLeafFaces + 1)));
  build(order, 0, n, x, y, z);
  x_.resize(order.size());
  y_.resize(order.size());
  z_.resize(order.size());
  // Copies the centres in the order build left, so a leaf's first and count index these arrays
  // directly. The caller's spans are not kept and may end after construction.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto o = static_cast<std::size_t>(order[k]);
    x_[k] = x[o];
    y_[k] = y[o];
    z_[k] = z[o];
  }
}

std::int32_t LdisTree::build(std::vector<std::int32_t>& order, std::int32_t b, std::int32_t e,
                             std::span<const float> x, std::span<const float> y,
                             std::span<const float> z) {
  const std::array<std::span<const float>, 3> c{x, y, z};
  Node nd;
  nd.lo = {c[0][static_cast<std::size_t>(order[static_cast<std::size_t>(b)])],
           c[1][static_cast<std::size_t>(order[static_cast<std::size_t>(b)])],
           c[2][static_cast<std::size_t>(order[static_cast<std::size_t>(b)])]};
  nd.hi = nd.lo;
  for (std::int32_t k = b; k < e; ++k)
    for (int a = 0; a < 3; ++a) {
      const float v = c[a][static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
      nd.lo[a] = std::min(nd.lo[a], v);
      nd.hi[a] = std::max(nd.hi[a], v);
    }
  // The node is kept by its index, not by a reference: the recursive calls below append to nodes_
  // and may move it in memory.
  const auto self = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back(nd);
  if (e - b <= kLeafFaces) {
    nodes_[static_cast<std::size_t>(self)].first = b;
    nodes_[static_cast<std::size_t>(self)].count = e - b;
    return self;
  }
  // Split at the median along the widest extent.
  int axis = 0;
  // A tie keeps the lower axis. An axis left out has extent 0 and is never chosen over one with
  // any spread.
  for (int a = 1; a < 3; ++a)
    if (nd.hi[a] - nd.lo[a] > nd.hi[axis] - nd.lo[axis]) axis = a;
  // At least 9 faces remain here, so neither half is empty: 9 faces give 4 and 5. The split goes
  // by position, not by value, so even faces that all coincide are halved and the recursion ends.
  const std::int32_t mid = b + (e - b) / 2;
  const std::span<const float> key = c[axis];
  std::nth_element(order.begin() + b, order.begin() + mid, order.begin() + e,
                   [&](std::int32_t i, std::int32_t j) {
                     return key[static_cast<std::size_t>(i)] < key[static_cast<std::size_t>(j)];
                   });
  const std::int32_t left = build(order, b, mid, x, y, z);
  const std::int32_t right = build(order, mid, e, x, y, z);
  nodes_[static_cast<std::size_t>(self)].left = left;
  nodes_[static_cast<std::size_t>(self)].right = right;
  return self;
}

float LdisTree::nearest(float px, float py, float pz, float dmin) const {
  if (nodes_.empty()) return dmin;
  const float p[3] = {px, py, pz};
  struct Item {
    std::int32_t node;
    double box2;
  };
  // A tree of median splits is at most log2(n) + 1 deep; each level leaves one item.
  Item stack[96];
  int top = 0;
  stack[top++] = {0, boxDist2(nodes_[0].lo, nodes_[0].hi, p)};
  while (top > 0) {
    const Item it = stack[--top];
    // Tested when the item is taken off, not when it is pushed, since dmin may have dropped in
    // between.
    if (passOver(it.box2, dmin)) continue;
    const Node& nd = nodes_[static_cast<std::size_t>(it.node)];
    if (nd.left < 0) {
      for (std::int32_t k = nd.first; k < nd.first + nd.count; ++k) {
        const auto q = static_cast<std::size_t>(k);
        const float d = ldisDistance(px, py, pz, x_[q], y_[q], z_[q]);
        if (d < dmin) dmin = d;
      }
      continue;
    }
    const Node& l = nodes_[static_cast<std::size_t>(nd.left)];
    const Node& r = nodes_[static_cast<std::size_t>(nd.right)];
    const double dl = boxDist2(l.lo, l.hi, p), dr = boxDist2(r.lo, r.hi, p);
    // The nearer child is taken first.
    if (dl <= dr) {
      // The item pushed last is popped first, so the nearer child lowers dmin before the farther
      // one is tested.
      stack[top++] = {nd.right, dr};
      stack[top++] = {nd.left, dl};
    } else {
      stack[top++] = {nd.left, dl};
      stack[top++] = {nd.right, dr};
    }
  }
  return dmin;
}

bool ldisGather(HcContext& c, const LdisState& s, LdisGathered& g) {
  const NtRun& run = c.run;
  const auto np = static_cast<std::size_t>(run.NoProc);
  std::vector<std::int32_t> loccounts(np, 0), gcounts(np, 0), displs(np, 0);
  const std::int32_t n = s.WallFaceCount;
  const std::int32_t sent = n > 0 ? n : 1;
  loccounts[static_cast<std::size_t>(run.MyID)] = sent;
  // Each process fills only its own slot, so the sum hands every process all the counts. With 5, 0
  // and 2 faces the counts are 5, 1, 2, the displacements 0, 5, 6 and the total 8.
  ntAllReduceSumI4(loccounts.data(), gcounts.data(), run.NoProc);
  g.total = gcounts[0];
  for (std::size_t p = 1; p < np; ++p) {
    displs[p] = displs[p - 1] + gcounts[p - 1];
    g.total += gcounts[p];
  }
  static constexpr const char* kLabels[] = {"PFaceX", "PFaceY", "PFaceZ", "PFace_IZ"};
  int failed = 0;
  const char* label = nullptr;
  // The exception is caught here so that a process short of memory still reaches the all-reduce
  // below; label names the array being allocated when it failed.
  try {
    for (int a = 0; a < 3; ++a) {
      label = kLabels[a];
      if (g.used[a]) g.c[a].assign(static_cast<std::size_t>(g.total), 0.0f);
    }
    label = kLabels[3];
    if (s.byZ) g.iz.assign(static_cast<std::size_t>(g.total), 0);
  } catch (const std::bad_alloc&) {
    failed = 1;
    acCheckAlloc(c, 1, label);
  }
  int anyFailed = 0;
  ntAllReduceSumI4(&failed, &anyFailed, 1);
  // All processes leave together, before any gather that one of them could not join.
  if (anyFailed != 0) return false;
  const std::array<const std::vector<float>*, 3> local{&s.PFaceX, &s.PFaceY, &s.PFaceZ};
  const float placeholder = kLdisPlaceholder;
  for (int a = 0; a < 3; ++a) {
    // The gathers are collective, so used and byZ have to be the same on every process.
    if (!g.used[a]) continue;
    ntAllGatherVR4(n > 0 ? local[static_cast<std::size_t>(a)]->data() : &placeholder, sent,
                   g.c[a].data(), gcounts.data(), displs.data());
  }
  if (s.byZ) {
    const std::int32_t none = 0;
    ntAllGatherVI4(n > 0 ? s.PFace_IZ.data() : &none, sent, g.iz.data(), gcounts.data(),
                   displs.data());
  }
  return true;
}

std::vector<LdisTree> ldisTrees(const LdisGathered& g) {
  // Faces b..e-1 (1-based) with the axes left out at 0.
  const auto tree = [&](std::int32_t b, std::int32_t e) {
    std::array<std::vector<float>, 3> c;
    for (int a = 0; a < 3; ++a) {
      c[a].reserve(static_cast<std::size_t>(e - b));
      for (std::int32_t k = b; k < e; ++k) c[a].push_back(g.at(a, k));
    }
    return LdisTree(c[0], c[1], c[2]);
  };
  std::vector<LdisTree> trees;
  if (g.faceiz_beg.empty()) {
    trees.push_back(tree(1, g.total + 1));
    return trees;
  }
  // Plane k gets trees[k-1]. With starts 1, 4, 4, 9 the trees hold faces 1..3, none and 4..8; the
  // empty tree keeps the later planes at their index.
  for (std::size_t k = 1; k < g.faceiz_beg.size(); ++k)
    trees.push_back(tree(g.faceiz_beg[k - 1], g.faceiz_beg[k]));
  return trees;
}

}  // namespace hc
