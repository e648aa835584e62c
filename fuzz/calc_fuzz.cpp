// Fuzz target of the formula compiler and the calculator's loader and evaluator.
//
// The first byte chooses the mode: even, the rest is a formula text that is compiled,
// evaluated at compile time, and (when it compiles) loaded, checked, folded and run by the
// calculator; odd, the rest is a list of CharCode records (one per line) given straight to
// the loader. The calculator must never crash, must leave its stack as it found it, and
// must load everything the compiler writes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atByteCode.h"
#include "ftools/atCalc.h"
#include "ftools/atNumeric.h"
#include "ftools/atStop.h"
#include "os/atOS.h"

namespace {

// a popped value taken to the nearest integer, as solver functions read string numbers
int whole(float v) {
  return v > -1e6f && v < 1e6f ? ft::nint(v) : 0;
}

struct Setup {
  ft::CalcState cs;
  ft::BcState bs;
  float x = 2.0f, y = 0.0f;
  float field[2 * 3 * 4] = {};
  double cells[5] = {1, 2, 3, 4, 5};

  static int registerFns(ft::BcState& st, void*) {
    int n;
    ft::bcaddfunction(st, "GRAD_X", 1, 0, n);        // 25 per cell
    ft::bcaddfunction(st, "TOTFLUX", 2, 1, n);       // 26 global
    ft::bcaddfunction(st, "AREA", 1, 0, n);          // 27 per cell, a string argument
    ft::bcaddfunction(st, "NEST", 1, 0, n);          // 28 runs a formula inside
    return ft::bcaddfunction(st, "SUMN", -1, 0, n);  // 29 counted arguments
  }
  static int callFn(ft::BcState& st, int number, void* user) {
    Setup& s = *static_cast<Setup*>(user);
    switch (number) {
      case 25:
        ft::bcpush(st, ft::bcpop(st) * 2.0f);
        break;
      case 26: {
        float a, b;
        ft::bcpop2(st, a, b);
        ft::bcpush(st, a - b);
        break;
      }
      case 27: {
        const float k = ft::bcpop(st);
        ft::bcpush(st, static_cast<float>(ft::bcgetstring(st, whole(k)).size()));
        break;
      }
      case 28: {
        const float v = ft::bcpop(st);
        float r = 0;
        if (s.nested != nullptr) ft::bcrun(st, st.i1, st.i2, st.i3, *s.nested, r);
        ft::bcpush(st, v + r);
        break;
      }
      case 29: {
        const int n = whole(ft::bcpop(st));
        float sum = 0;
        for (int k = 1; k < n && k < 8; ++k) sum += ft::bcpop(st);
        ft::bcpush(st, sum);
        break;
      }
      default:
        return 3;
    }
    return 0;
  }

  const ft::TByteCode* nested = nullptr;

  Setup() {
    ft::atCalcDefineMacro(cs, "R", 1, 2.5f);
    ft::atCalcDefineMacro(cs, "N", 2, 3.0f);
    ft::atCalcDefineMacro(cs, "E", 1);
    ft::atCalcDefineMacro(cs, "A", 3);
    ft::atCalcSetMacro(cs, "A", "X+1");
    ft::atCalcDefineMacro(cs, "P", 3);
    ft::atCalcSetMacro(cs, "P", "(%P%)");
    ft::atCalcDefineMacro(cs, "S", 3);
    ft::atCalcSetMacro(cs, "S", "\"p#X\"");
    bs.hooks = ft::BcSolverHooks{this, registerFns, callFn};
    ft::bcinit(bs);
    ft::bcaddscalar(bs, "X", &x);
    ft::bcaddscalar(bs, "Y", &y);
    ft::bcaddfield3d(bs, "T", {field, {1, 1, 1}, {2, 3, 4}}, 1, 7);
    ft::bcaddcellarray8(bs, "V", {cells, 1, 5}, 0, 8);
    ft::bcaddfield3d(bs, "NOTALLOC", {}, 0, 9);
    ft::bcsetorigin(bs, 0, 0, 1);
  }
};

void trap(bool ok) {
  if (!ok) __builtin_trap();
}

// Loads (a fatal input error is allowed only when `mayBeMalformed`), checks, folds, runs at a
// few points, also nested inside itself.
void runRecords(Setup& s, const std::vector<std::string>& recs, bool mayBeMalformed) {
  for (int context : {1, 0}) {
    ft::TByteCode p;
    int code;
    try {
      code = ft::bcload(s.bs, recs, p, context);
    } catch (const ft::StopError&) {
      trap(mayBeMalformed);
      return;
    }
    (void)ft::bcerrortext(s.bs, code);
    if (code != 0) continue;
    (void)ft::bcdumplines(p);
    for (int fold = 0; fold < 2; ++fold) {
      if (fold == 1 && ft::bcfold(s.bs, p) != 0) break;
      const int checked = ft::bccheck(p);  // folding can mend a count argument
      s.nested = &p;
      for (int i = 0; i <= 3; ++i) {
        float r = 0;
        const int rc = ft::bcrun(s.bs, i, 2, 3, p, r);
        trap(s.bs.top == 0 && s.bs.depth == 0);
        if (checked != 0) trap(rc != 0 || p.cmds.empty());
        (void)ft::bcerrortext(s.bs, rc);
      }
      s.nested = nullptr;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup s;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    std::vector<std::string> recs;
    const int code = ft::atCalcCompile(s.cs, text, recs);
    (void)ft::atCalcMessage(s.cs, code);
    float v = 0;
    (void)ft::atCalcMessage(s.cs, ft::atCalcEval(s.cs, text, v));
    if (code == 0) {
      for (const std::string& r : recs) trap(r.size() == ft::calcRecordLen);
      runRecords(s, recs, false);
    } else {
      trap(recs.empty());
    }
    std::string t(text);
    (void)ft::atCalcExpandText(s.cs, t, 64);
  } else {
    std::vector<std::string> recs;
    std::size_t b = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
      if (k == text.size() || text[k] == '\n') {
        recs.emplace_back(text.substr(b, k - b));
        b = k + 1;
      }
    }
    runRecords(s, recs, true);
  }
  return 0;
}
