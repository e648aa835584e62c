/*
 * Prepares the linear system of a structured block and flattens it for the solvers. The block
 * set-up takes the index ranges from the split and sizes FCOR over the held CVs; coefficient sets
 * are allocated over the same CVs, and the system only views them. The stencil builder checks that
 * all these arrays share one layout, then reduces ranges and neighbours to pointers and offsets
 * for the row loops. Ranges and views must therefore be set before a stencil is built, since it
 * copies them.
 */
#include "les/stkLES.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "ftools/atStop.h"
#include "les/stkStencil.h"
#include "parall/mpReduce.h"

namespace hc {

void stkLESSetBlock(StkLES& L, const StkSplit& split, const std::array<std::int32_t, 3>& N,
                    const std::array<bool, 3>& IsCycleBC) {
  L.N = N;
  L.IsCycleBC = IsCycleBC;
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = split.range(d);
    L.IDF[d] = r.IDF;
    L.IDL[d] = r.IDL;
    L.IPF[d] = r.IPF;
    L.IPL[d] = r.IPL;
    L.SolveF[d] = r.ISF;
    L.SolveL[d] = r.ISL;
  }
  L.FCOR = cf::Array3<double>(L.IDF, L.IDL, 0.0);
}

// Ppoint 1, 2 or 3 takes the face range along X, Y or Z and the cell-centred range along the other
// two; any other value gives cell-centred ranges throughout.
void stkLESSetSolveRange(StkLES& L, const StkSplit& split, std::int32_t Ppoint) {
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = split.range(d);
    const bool face = Ppoint == d + 1;
    L.SolveF[d] = face ? r.IUF : r.ISF;
    L.SolveL[d] = face ? r.IUL : r.ISL;
  }
}

void stkAllocCoefSet(StkCoefSet& set, const StkLES& L) {
  for (cf::Array3<double>* a :
       {&set.Ap, &set.Rp, &set.Aw, &set.Ae, &set.As, &set.An, &set.Al, &set.Ah})
    *a = cf::Array3<double>(L.IDF, L.IDL, 0.0);
}

StkArray3<double> stkView(cf::Array3<double>& a) {
  return {a.span().data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.hi(0), a.hi(1), a.hi(2)}};
}

// The views hold bare pointers into set, so it must outlive them and be viewed again after its
// arrays are reallocated.
void stkViewCoefSet(StkLES& L, StkCoefSet& set) {
  L.Ap = stkView(set.Ap);
  L.Rp = stkView(set.Rp);
  L.Aw = stkView(set.Aw);
  L.Ae = stkView(set.Ae);
  L.As = stkView(set.As);
  L.An = stkView(set.An);
  L.Al = stkView(set.Al);
  L.Ah = stkView(set.Ah);
}

namespace stk {

namespace {

[[noreturn]] void badSystem(const std::string& what) {
  throw ft::StopError(777, "structured linear system: " + what);
}

void checkView(const StkArray3<double>& a, const StkLES& L, const char* name) {
  if (a.data == nullptr || a.lo != L.IDF || a.hi != L.IDL)
    badSystem(std::string(name) + " does not cover the held CVs");
}

}  // namespace

Stencil stencil(const StkLES& L, bool halo, bool wrap) {
  checkView(L.Ap, L, "Ap");
  checkView(L.Rp, L, "Rp");
  checkView(L.Aw, L, "Aw");
  checkView(L.Ae, L, "Ae");
  checkView(L.As, L, "As");
  checkView(L.An, L, "An");
  checkView(L.Al, L, "Al");
  checkView(L.Ah, L, "Ah");
  for (int d = 0; d < 3; ++d)
    if (L.FCOR.lo(d) != L.IDF[d] || L.FCOR.hi(d) != L.IDL[d])
      badSystem("FCOR does not cover the held CVs");

  Stencil st;
  st.lo = L.IDF;
  // X runs fastest: held CVs 0..5 by 0..4 give strides 1, 6 and 30. One set of offsets serves
  // every array because checkView demands equal bounds.
  st.stride = {1, L.IDL[0] - L.IDF[0] + 1,
               Idx{L.IDL[0] - L.IDF[0] + 1} * (L.IDL[1] - L.IDF[1] + 1)};
  st.first = L.SolveF;
  st.last = L.SolveL;
  for (int d = 0; d < 3; ++d) {
    if (st.first[d] <= st.last[d] && (st.first[d] < L.IDF[d] || st.last[d] > L.IDL[d]))
      badSystem("the solve range lies outside the held CVs");
    st.on[d] = L.N[d] > 1;
    if (!st.on[d]) continue;
    const Idx span = Idx{st.last[d] - st.first[d]} * st.stride[d];
    if (wrap && L.IsCycleBC[d]) {
      // The wrap joins the two ends of the range, which one process holds only when the
      // direction is not split.
      if (L.IDF[d] != 1 || L.IDL[d] != L.N[d]) badSystem("a cyclic direction is split");
      // With a range 1..8 along X the span is 7: CV 1 finds its low neighbour at +7, CV 8 its high
      // one at -7.
      st.low[d] = {true, span};
      st.high[d] = {true, -span};
    } else if (halo) {
      // An edge term is kept only where the sub-domain ends inside the block and the neighbour CV
      // is held; at the block's own ends it is dropped.
      if (L.IDF[d] != 1 && st.first[d] > L.IDF[d]) st.low[d] = {true, -st.stride[d]};
      if (L.IDL[d] != L.N[d] && st.last[d] < L.IDL[d]) st.high[d] = {true, st.stride[d]};
    }
  }
  st.Ap = L.Ap.data;
  st.Rp = L.Rp.data;
  st.lowC = {L.Aw.data, L.As.data, L.Al.data};
  st.highC = {L.Ae.data, L.An.data, L.Ah.data};
  return st;
}

std::string_view allocHeld(const StkLES& L, std::initializer_list<Named> arrays) {
  for (const Named& n : arrays) {
    if (!n.want) continue;
    try {
      *n.a = cf::Array3<double>(L.IDF, L.IDL, 0.0);
    } catch (const std::bad_alloc&) {
      // Arrays made before the failing one stay allocated; the caller learns only the name.
      return n.name;
    } catch (const std::length_error&) {
      return n.name;
    }
  }
  return {};
}

void release(std::initializer_list<cf::Array3<double>*> arrays) {
  for (cf::Array3<double>* a : arrays) a->release();
}

void zeroRange(const Stencil& st, double* a) {
  forEachRow(st, [&](const Row& r) {
    for (Idx p = r.p0; p < r.p0 + r.n; ++p) a[p] = 0;
  });
}

}  // namespace stk

void stkCalcResidual(const StkLES& L, double& sum, double& max) {
  const stk::Stencil st = stk::stencil(L, true, true);
  const double* x = stk::data(L.FCOR);
  // Magnitudes are never negative, so a maximum of -1 tells that no free CV was met.
  double s = 0, m = -1;
  stk::forEachRow(st, [&](const stk::Row& r) {
    stk::rowStencil<false>(
        st, r, x, [&](stk::Idx p) { return st.Rp[p] - st.Ap[p] * x[p]; },
        [&](stk::Idx p, double res) {
          if (stk::fixedCV(st.Ap[p])) return;
          const double a = std::abs(res);
          s += a;
          if (a > m) m = a;
        });
  });
  if (L.IsParallel) {
    // Collective: every process must get here, also one whose range is empty.
    mpSUM_8(s);
    mpMAX_8(m);
  }
  sum = s;
  max = m;
}

}  // namespace hc
