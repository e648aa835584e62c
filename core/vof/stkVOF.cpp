/*
 * Repeats the correction passes until an iteration changes nothing or the limit is reached, and
 * prints a chosen window of the fields on the way. The loop does no numerics itself: it calls the
 * steps object held by the state, and the change counts that come back decide when vertex values
 * are renewed and when to stop. Trace settings go from the file through the word splitter into the
 * state, where they stay for later calls, and the formatted blocks go to the debug output.
 */
#include "core/vof/stkVOF.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/equation/acModel.h"
#include "core/vof/uskVOFTsui.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

void StkTsuiSteps::stkCalcVertexVOF(HcContext& c, StkVOFState&, int) {
  acStopNotAvailable(c, "stkCalcVertexVOF", "");
}
void StkTsuiSteps::stkCorrVOF_TSUI(HcContext& c, StkVOFState&, int, std::int32_t&, int) {
  acStopNotAvailable(c, "stkCorrVOF_TSUI", "");
}
// The loop calls this without looking at the flag, so it has to return quietly when corrections
// are not deferred.
void StkTsuiSteps::stkTsuiApplyDeferred(HcContext& c, StkVOFState&) {
  if (c.model.IsDefferedCorrTSUI) acStopNotAvailable(c, "stkTsuiApplyDeferred", "");
}

StkTsuiSteps& stkTsuiSolverSteps() {
  static StkTsuiSteps steps;
  return steps;
}

namespace {

// The values of a list-directed record: blanks, commas and slashes separate them.
std::vector<std::string> fields(std::istream& in) {
  // A run of separators gives no empty word, so "1, 2//3" yields three values. Line ends count as
  // blanks too, so the settings may span several lines.
  std::vector<std::string> out;
  std::string word;
  char ch;
  while (in.get(ch)) {
    if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',' || ch == '/') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// The whole word must be used up: "12x" fails, though v has already become 12 by then, so callers
// should not rely on v after a false.
bool wholeNumber(const std::string& s, std::int32_t& v) {
  std::size_t used = 0;
  try {
    const long x = std::stol(s, &used);
    v = static_cast<std::int32_t>(x);
  } catch (...) {
    return false;
  }
  return used == s.size();
}

// T, F, .TRUE., .FALSE. (any case, what follows the letter ignored, as a list-directed read).
bool logical(std::string s, bool& v) {
  if (!s.empty() && s[0] == '.') s.erase(0, 1);
  if (s.empty()) return false;
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (k != 'T' && k != 'F') return false;
  v = k == 'T';
  return true;
}

}  // namespace

bool stkTsuiReadTrace(const std::string& path, StkTsuiTrace& t) {
  std::ifstream in(path);
  if (!in) return false;
  const std::vector<std::string> v = fields(in);
  // Values are parsed into a copy, so a bad word halfway leaves the caller's settings intact.
  StkTsuiTrace r = t;
  // 3 step numbers, 1 logical, 10 list values and 4 window bounds make 18; further words are
  // ignored.
  if (v.size() < 18) return false;
  std::size_t i = 0;
  for (std::int32_t* x : {&r.iTime, &r.iSweep, &r.iter})
    if (!wholeNumber(v[i++], *x)) return false;
  if (!logical(v[i++], r.flag)) return false;
  for (std::int32_t& x : r.list)
    if (!wholeNumber(v[i++], x)) return false;
  for (std::int32_t& x : r.window)
    if (!wholeNumber(v[i++], x)) return false;
  r.read = t.read;
  r.on = t.on;
  t = r;
  return true;
}

namespace {

template <class T>
std::vector<std::string> dumpWindow(const StkTsuiTrace& t, const StkTsuiDumpAt& at,
                                    std::string_view title, const StkTable4<T>& a,
                                    std::int32_t last) {
  std::vector<std::string> out;
  if (!t.on || at.iTime != t.iTime || at.iSweep != t.iSweep ||
      (at.iteration != 0 && at.iteration != t.iter) || a.empty())
    return out;
  out.push_back(ft::fwrite("(a,a,a,3i6)", {" VOF_TSUI: ", std::string(title),
                                           "  iTime, iSweep, iter=", std::int64_t{at.iTime},
                                           std::int64_t{at.iSweep}, std::int64_t{at.iteration}}));
  // The window is clipped to the table, whose bounds differ between cells and vertices: IX 2 to 9
  // on a table of 1 to 3 prints 2 and 3. A window wholly outside in IY leaves just the title line.
  const std::int32_t i1 = std::max(t.window[0], a.lo(0)), i2 = std::min(t.window[1], a.hi(0));
  const std::int32_t j1 = std::max(t.window[2], a.lo(1)), j2 = std::min(t.window[3], a.hi(1));
  for (std::int32_t iz = a.lo(2); iz <= a.hi(2); ++iz)
    for (std::int32_t iy = j1; iy <= j2; ++iy) {
      std::string line =
          ft::fwrite("(a,2i5,a)", {"  IY, IZ=", std::int64_t{iy}, std::int64_t{iz}, " :"});
      for (std::int32_t ix = i1; ix <= i2; ++ix)
        line += ft::fwrite("(1x,1pg12.5)", {static_cast<double>(a(ix, iy, iz, last))});
      out.push_back(std::move(line));
    }
  return out;
}

}  // namespace

std::vector<std::string> stkTsuiTraceDump(const StkTsuiTrace& t, const StkTsuiDumpAt& at,
                                          std::string_view title, const StkTable4<double>& a,
                                          std::int32_t last) {
  return dumpWindow(t, at, title, a, last);
}
std::vector<std::string> stkTsuiTraceDump(const StkTsuiTrace& t, const StkTsuiDumpAt& at,
                                          std::string_view title, const StkTable4R4& a,
                                          std::int32_t last) {
  return dumpWindow(t, at, title, a, last);
}

void stkCalcVOFFlux(HcContext& c, StkVOFState& s) {
  StkTsuiTrace& tr = s.trace;
  if (c.run.IsParallel) {
    tr.on = false;
  } else if (!tr.read) {
    // Set before the attempt, so a missing file is not looked for again at the next call.
    tr.read = true;
    tr.on = stkTsuiReadTrace("VOF_TSUI.ideb", tr);
  }
  const std::string name = ft::trimr(c.cas.PhiINFO(c.cas.PhiIdx.IVOF).Name);
  if (const std::int32_t u = acFindUserVar(c.cas, c.tools.os, "VOF_iGO");
      u != 0 && !c.fields.F4.empty() && u <= c.fields.F4.hi(3)) {
    const auto col = c.fields.F4.view().column(u);
    std::fill_n(col.data, col.size(), 0.0f);
  }
  std::int32_t& NoCorIter = c.loop.set.VofCorIter;
  NoCorIter = 0;
  const bool deferred = c.model.IsDefferedCorrTSUI;
  // Leftovers of an earlier call would otherwise be added to the field by the first deferred sum.
  if (deferred) std::ranges::fill(s.a->stVOF_A2V.span(), 0.0f);
  StkTsuiSteps& p = *s.steps;
  // The trace block of the title after iteration it: the field, or the vertex values.
  const auto dump = [&](std::string_view title, int it, bool vertex) {
    if (!tr.on) return;
    const StkTsuiDumpAt at{c.loop.iTime, c.loop.iSweep, it};
    const std::vector<std::string> lines =
        vertex ? stkTsuiTraceDump(tr, at, title, s.a->VertexF8, 1)
               : stkTsuiTraceDump(tr, at, title, c.fields.F8, c.cas.PhiIdx.IVOF);
    for (const std::string& line : lines) acWriteDebug(c, line);
  };
  p.stkCalcVertexVOF(c, s, 2);
  dump("BEGIN", 0, false);
  const auto vertices = [&](int iteration) {
    AcSweepProfTimer t(c, "After_Cell2Vert::", name, 2);
    p.stkCalcVertexVOF(c, s, 2);
    dump("stVertex", iteration, true);
  };
  // A pass under its profiler label and its trace title.
  const auto pass = [&](std::string_view label, int pass, std::string_view title, int it) {
    AcSweepProfTimer t(c, label, name, 2);
    // A step that leaves n alone counts as having changed nothing.
    std::int32_t n = 0;
    p.stkCorrVOF_TSUI(c, s, pass, n, it);
    if (n != 0) dump(title, it, false);
    return n;
  };
  const std::int32_t most = c.model.MAX_VOFCOR_ITER;
  for (int it = 1; it <= most; ++it) {
    // The counts of these two passes are dropped: their changes neither renew the vertex values
    // nor keep the loop going.
    pass("After_NoZERO/NoONE::", kTsuiNoZERO, "STEP 0 (After ZERO)", it);
    pass("After_NoZERO/NoONE::", kTsuiNoONE, "STEP 0 (Set Unit)", it);
    const std::int32_t c1 = pass("After_NoOvFI::", kTsuiNoOvFI, "STEP I (F > 1)", it);
    p.stkTsuiApplyDeferred(c, s);
    const std::int32_t c2 = pass("After_NoOvDe::", kTsuiNoOvDe, "STEP II (F < 0)", it);
    p.stkTsuiApplyDeferred(c, s);
    if (c1 != 0 || c2 != 0) vertices(it);
    const std::int32_t c3 = pass("After_UnFi::", kTsuiUnFi, "Step III (FV > 0.5)", it);
    // Without deferral pass 3 has already altered the field, so pass 4 needs new vertex values;
    // with deferral the field is still the same here.
    if (c3 != 0 && !deferred) vertices(it);
    const std::int32_t c4 = pass("After_UnDe::", kTsuiUnDe, "Step IV (FV < 0.5)", it);
    if (c4 != 0 && !deferred) vertices(it);
    p.stkTsuiApplyDeferred(c, s);
    if (deferred) vertices(it);
    // Leaving before the increment keeps the final, unchanged iteration out of the count: changes
    // in iteration 1 alone give 1. The count equals the limit just when the loop never settled, or
    // when the limit is 0.
    if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) break;
    ++NoCorIter;
  }
  acTsuiLoopEnd(c.run, most, NoCorIter);
}

}  // namespace hc
