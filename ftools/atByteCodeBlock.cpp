// bcrunblock: one program over many points, each operation applied to a block of points at a
// time, so that the dispatch of an operation is paid once per block instead of once per point.
#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "ftools/atByteCode.h"
#include "ftools/atByteCodeDispatch.h"

namespace ft {

namespace {

using namespace bcops;

constexpr int kBlock = bcBlockPoints;
// The fewest points along i1 run as one run.
constexpr int kMinRun = 16;

// a[k] := a[k] OPER b(k) for the points of the block; false at a fault (a then holds what it
// may: the block is run again point by point).
template <int OPER, class B>
bool apply(float* a, int n, B b) {
  bool ok = true;
  for (int k = 0; k < n; ++k) {
    float r = 0.0f;
    ok &= formulaOperator(OPER, a[k], b(k), r) == FormulaFault::None;
    a[k] = r;
  }
  return ok;
}

// Where the points of a block find the element of an array slot: a list of element indices
// (at[k]), or, on a run of points along i1, the first element and the step (first + k·step).
struct SlotAt {
  const std::int64_t* at = nullptr;
  std::int64_t first = 0, step = 0;
};

// The values of an array operand at the points of the block, one after another: the array
// itself where a run reads consecutive floats, else gathered into tmp.
template <class T>
const float* operand(const T* d, const SlotAt& e, int n, float* tmp) {
  if constexpr (std::is_same_v<T, float>) {
    if (e.at == nullptr && e.step == 1) return d + e.first;
  }
  if (e.at != nullptr) {
    for (int k = 0; k < n; ++k) tmp[k] = static_cast<float>(d[e.at[k]]);
  } else if (e.step == 1) {
    for (int k = 0; k < n; ++k) tmp[k] = static_cast<float>(d[e.first + k]);
  } else {
    for (int k = 0; k < n; ++k) tmp[k] = static_cast<float>(d[e.first + k * e.step]);
  }
  return tmp;
}

// The binary operator OPER in the form of the operation (0 right operand on the stack, 1 a
// constant, 2 a scalar, 3 a float array element, 4 a double array element): the left operand
// is `a`, the stack's top (form 0: the value below it), and receives the result.
template <int OPER>
bool binary(int form, const BcOp& op, float* a, const float* top, int n, const SlotAt& e,
            float* tmp) {
  const float* b = top;
  switch (form) {
    case 1:
    case 2: {
      const float c = form == 1 ? op.c : *static_cast<const float*>(op.data);
      return apply<OPER>(a, n, [c](int) { return c; });
    }
    case 3:
      b = operand(static_cast<const float*>(op.data), e, n, tmp);
      break;
    case 4:
      b = operand(static_cast<const double*>(op.data), e, n, tmp);
      break;
    default:
      break;
  }
  return apply<OPER>(a, n, [b](int k) { return b[k]; });
}

// Built-in N on the block: its arguments are the na stack values from `first` on (kBlock
// apart), its result goes into the first of them.
template <int N>
bool builtin(float* first, int n) {
  constexpr int na = formulaBuiltins[N - 1].nargs;
  bool ok = true;
  for (int k = 0; k < n; ++k) {
    float args[na];
    for (int q = 0; q < na; ++q) args[q] = first[q * kBlock + k];
    float r = 0.0f;
    ok &= formulaFunction<FormulaRules::RunTime>(N, args, r) == FormulaFault::None;
    first[k] = r;
  }
  return ok;
}

using BuiltinFn = bool (*)(float*, int);
template <std::size_t... I>
constexpr std::array<BuiltinFn, sizeof...(I)> builtinTable(std::index_sequence<I...>) {
  return {&builtin<static_cast<int>(I) + 1>...};
}
constexpr std::array<BuiltinFn, bcNumBuiltins> kBuiltins =
    builtinTable(std::make_index_sequence<bcNumBuiltins>{});

// The element index of each array slot at each point of the block, slot s at at[s*kBlock + k]
// (a run: its first element at[s*kBlock] and its step at[s*kBlock + 1]); false when a point lies
// outside some slot's array.
bool indices(const BcState& st, const TByteCode& p, const BcPoint* pts, int n, bool run,
             std::int64_t* at) {
  for (std::size_t s = 0; s < p.slots.size(); ++s) {
    const BcSlot& q = p.slots[s];
    const std::int64_t o1 = q.origin ? st.o1 : 0, o2 = q.origin ? st.o2 : 0;
    const std::int64_t o3 = q.origin ? st.o3 : 0;
    const auto element = [&](const BcPoint& x) {
      return q.off + (x.i1 - o1) * q.m1 + (x.i2 - o2) * q.m2 + (x.i3 - o3) * q.m3;
    };
    const auto inside = [&](std::int64_t f) {
      return static_cast<std::uint64_t>(f) < static_cast<std::uint64_t>(q.size);
    };
    std::int64_t* a = at + s * kBlock;
    if (run) {
      a[0] = element(pts[0]);
      a[1] = q.m1;
      if (!inside(a[0]) || !inside(a[0] + (n - 1) * q.m1)) return false;
      continue;
    }
    for (int k = 0; k < n; ++k) {
      a[k] = element(pts[k]);
      if (!inside(a[k])) return false;
    }
  }
  return true;
}

// The block of n points (at most kBlock; a run along i1 when run is set) into result; false
// when an operation cannot run on the block (a solver function, a variable without storage, a
// fault at some point).
template <bool Run>
bool runBlock(BcState& st, const TByteCode& p, const BcPoint* pts, int n, float* result) {
  std::int64_t* at = st.blockAt.data();
  if (!indices(st, p, pts, n, Run, at)) return false;
  const auto slot = [at](const BcOp& op) {
    const std::int64_t* a = at + op.slot * kBlock;
    return Run ? SlotAt{nullptr, a[0], a[1]} : SlotAt{a};
  };
  // the stack of the block, and below it a block of scratch values
  float* tmp = st.blockStack.data();
  float* vals = tmp + kBlock;
  int t = 0;  // values on the block's stack
  for (const BcOp* op = p.ops.data();; ++op) {
    float* push = vals + t * kBlock;
    const std::uint8_t o = op->op;
    if (o == opEnd) {
      std::copy(vals, vals + n, result);
      return true;
    }
    if (o == opConst || o == opScalar) {
      std::fill(push, push + n, o == opConst ? op->c : *static_cast<const float*>(op->data));
      ++t;
    } else if (o == opArrF || o == opArrD) {
      const SlotAt e = slot(*op);
      const float* v = o == opArrF ? operand(static_cast<const float*>(op->data), e, n, push)
                                   : operand(static_cast<const double*>(op->data), e, n, push);
      if (v != push) std::copy(v, v + n, push);
      ++t;
    } else if (o >= opAdd && o < opBuiltin0) {
      const int oper = (o - opAdd) / 5 + 1, form = (o - opAdd) % 5;
      float* top = vals + (t - 1) * kBlock;
      float* a = form == 0 ? top - kBlock : top;
      const SlotAt e = slot(*op);
      bool ok = false;
      switch (oper) {
        case operAdd:
          ok = binary<operAdd>(form, *op, a, top, n, e, tmp);
          break;
        case operSub:
          ok = binary<operSub>(form, *op, a, top, n, e, tmp);
          break;
        case operDiv:
          ok = binary<operDiv>(form, *op, a, top, n, e, tmp);
          break;
        case operMul:
          ok = binary<operMul>(form, *op, a, top, n, e, tmp);
          break;
        default:
          ok = binary<operPow>(form, *op, a, top, n, e, tmp);
          break;
      }
      if (!ok) return false;
      if (form == 0) --t;
    } else if (o > opBuiltin0 && o < opCount) {
      const int fn = o - opBuiltin0, na = formulaBuiltins[fn - 1].nargs;
      t -= na;
      if (!kBuiltins[static_cast<std::size_t>(fn - 1)](vals + t * kBlock, n)) return false;
      ++t;
    } else {
      return false;  // a solver function, a variable without storage, an unknown operator
    }
  }
}

}  // namespace

BcBlockResult bcrunblock(BcState& st, const TByteCode& p, std::span<const BcLine> lines,
                         std::span<float> result) {
  BcBlockResult r;
  // A program the block cannot run (or that bcrun refuses): point by point.
  const bool blockable =
      !p.ops.empty() && p.depthOk && st.depth == 0 && st.top + p.maxDepth <= bcStackSize;
  if (blockable) {
    const std::size_t values = static_cast<std::size_t>(std::max(p.maxDepth, 1) + 1) * kBlock;
    if (st.blockStack.size() < values) st.blockStack.resize(values);
    const std::size_t slots = std::max<std::size_t>(p.slots.size(), 1) * kBlock;
    if (st.blockAt.size() < slots) st.blockAt.resize(slots);
  }
  const std::size_t size = result.size();
  // Runs the block of m points from result position `at` on: the points pts[0..m) or, for a
  // run, the m points along i1 from pts[0]; point by point when the block cannot run.
  const auto block = [&](const BcPoint* pts, int m, bool run, std::size_t at) {
    float* out = result.data() + at;
    if (blockable &&
        (run ? runBlock<true>(st, p, pts, m, out) : runBlock<false>(st, p, pts, m, out)))
      return;
    for (int k = 0; k < m; ++k) {
      const BcPoint q = run ? BcPoint{pts[0].i1 + k, pts[0].i2, pts[0].i3} : pts[k];
      const int code = bcrun(st, q.i1, q.i2, q.i3, p, out[k]);
      if (code != 0 && r.code == 0) {
        r.code = code;
        r.point = static_cast<std::int64_t>(at) + k;
      }
    }
  };
  // Lines of kMinRun points or more run in blocks along them; the points of shorter lines are
  // gathered into blocks of kBlock points.
  std::array<BcPoint, kBlock> pts;
  int m = 0;
  std::size_t at = 0, first = 0;
  BcPoint last;
  for (const BcLine& l : lines) {
    const std::size_t n = std::min<std::size_t>(std::max(l.n, 0), size - at);
    if (n >= static_cast<std::size_t>(kMinRun)) {
      if (m > 0) block(pts.data(), std::exchange(m, 0), false, first);
      for (std::size_t k = 0; k < n; k += kBlock) {
        const BcPoint q{l.i1 + static_cast<int>(k), l.i2, l.i3};
        block(&q, static_cast<int>(std::min<std::size_t>(kBlock, n - k)), true, at + k);
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        if (m == 0) first = at + k;
        pts[static_cast<std::size_t>(m++)] = {l.i1 + static_cast<int>(k), l.i2, l.i3};
        if (m == kBlock) block(pts.data(), std::exchange(m, 0), false, first);
      }
    }
    if (n > 0) last = {l.i1 + static_cast<int>(n) - 1, l.i2, l.i3};
    at += n;
  }
  if (m > 0) block(pts.data(), m, false, first);
  if (at > 0) {
    st.i1 = last.i1;
    st.i2 = last.i2;
    st.i3 = last.i3;
  }
  return r;
}

}  // namespace ft
