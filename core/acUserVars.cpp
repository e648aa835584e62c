/*
 * Fills the user-variable and user-scalar tables from the case and recomputes their values
 * whenever the run raises an event. Process 0 parses each section into columns and copies them
 * into the records; broadcasts then give every process the same records, so all of them make the
 * same choices later. An event selects entries by the bits of EntryCalc, computes the variables
 * over the grid first and then the scalars. Variable values live in the F4 column of the
 * variable's number, scalar values in the record itself. The tables must be read before an event
 * is raised or the listing is printed.
 */
#include "core/acUserVars.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "core/acBcast.h"
#include "core/acContext.h"
#include "core/acCore.h"
#include "core/acError.h"
#include "core/acIO.h"
#include "core/acInitFields.h"
#include "core/acKid.h"
#include "core/acPHI.h"
#include "core/acPrint.h"
#include "core/acVariant.h"
#include "core/uskService.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgBadVariant = 102;
constexpr int kMsgNoPatch = 49;
constexpr int kMsgNoUser = 50;
constexpr int kMsgNoSaved = 51;
constexpr int kMsgScalarsTitle = 52;
constexpr int kHeaderWidth = 40;
constexpr std::size_t kNameChars = 16;
// An upper bound only: with all eight bits set and the longest 32-bit PHI number the event text
// has 78 characters.
constexpr std::size_t kEventChars = 100;
// The one TableArg a scalar's table may have; checkscalartables reports the others.
constexpr std::int32_t kTimeArg = -4;
// With this Phase the cells come from the patch named in SpeName instead of from a phase.
constexpr std::int32_t kPhasePatch = 7;

// The columns of a table of records read as arrays by number, scattered into the records after
// the section; a column keeps the record's default where no line sets it.
struct Columns {
  std::vector<std::string> Name, SpeName;
  // A plain array because the logical reader takes a span of bool, which the packed
  // std::vector<bool> cannot provide. Its elements start uninitialised, so the caller must set all
  // n of them before readcolumns runs; the other columns start empty or zero.
  std::unique_ptr<bool[]> flag;  // Saved or Restored
  std::vector<std::int32_t> EntryCalc, IPHI, Phase;
  std::int32_t n;
  explicit Columns(std::int32_t size)
      : Name(size),
        SpeName(size),
        flag(new bool[size]),
        EntryCalc(size),
        IPHI(size),
        Phase(size),
        n(size) {}
};

// Process 0: the lines of the section; the variants go straight into their table.
void readcolumns(HcContext& c, std::string_view section, std::span<TVariant> calc, Columns& k,
                 bool scalars) {
  acKidFindSection(c, section);
  const std::span<bool> flag(k.flag.get(), static_cast<std::size_t>(k.n));
  while (acKidNextLine(c)) {
    const bool isCalc = acKidIsKey(c, "Calc");
    if (acReadVariantArray(c, "Calc", calc)) continue;
    // A Calc line ends here even when the variant reader did not accept it, so it is not offered
    // to the other readers.
    if (isCalc) continue;
    if (acKidGetCharItem(c, "Name", k.Name, k.n, kNameChars)) continue;
    if (acKidGetIntItem(c, "EntryCalc", k.EntryCalc, k.n)) continue;
    // Scalars know no further keys: a SpeName, Saved, IPHI or Phase line in their section has no
    // effect.
    if (scalars) {
      acKidGetLogicalItem(c, "Restored", flag, k.n);
      continue;
    }
    // The readers are tried in turn and the first that takes the line ends the search.
    if (acKidGetCharItem(c, "SpeName", k.SpeName, k.n, kNameChars) ||
        acKidGetLogicalItem(c, "Saved", flag, k.n) || acKidGetIntItem(c, "IPHI", k.IPHI, k.n))
      continue;
    acKidGetIntItem(c, "Phase", k.Phase, k.n);
  }
}

// A scalar is computed with no current CV: a table over anything but the time would read
// outside the grid.
void checkscalartables(HcContext& c) {
  // Runs on process 0 before the broadcast; what it records is picked up by the collective check
  // that follows in readscalars.
  for (const TVariant& v : c.cas.UserScalarForm.e)
    if (v.kind == cf::VariantKind::MyTable && v.TableArg != kTimeArg)
      acError(c, acMsg(c.msg, kMsgBadVariant), "Calc", " ");
}

bool defined(const TVariant& v) {
  return v.kind != cf::VariantKind::NotDef;
}

void readvariables(HcContext& c) {
  AcCase& s = c.cas;
  const std::int32_t n = s.UserInfo.size();
  // Every process starts from the defaults, so a repeated read leaves nothing of an earlier one.
  for (std::int32_t i = 1; i <= n; ++i) {
    s.UserInfo(i) = TUserInfo{};
    acInitVariant(s.UserValue(i));
  }
  if (c.run.MyID == 0) {
    Columns k(n);
    // Saved and Phase are primed from the records because the copy back below overwrites all
    // fields: without this, a variable with no Phase line would get 0 instead of the record's
    // default.
    for (std::int32_t i = 1; i <= n; ++i) {
      const TUserInfo& u = s.UserInfo(i);
      k.flag[static_cast<std::size_t>(i - 1)] = u.Saved;
      k.Phase[static_cast<std::size_t>(i - 1)] = u.Phase;
    }
    readcolumns(c, "User Variables", s.UserValue.e, k, false);
    for (std::int32_t i = 1; i <= n; ++i) {
      const auto e = static_cast<std::size_t>(i - 1);
      TUserInfo& u = s.UserInfo(i);
      u.Name = k.Name[e], u.SpeName = k.SpeName[e], u.Saved = k.flag[e];
      u.EntryCalc = k.EntryCalc[e], u.IPHI = k.IPHI[e], u.Phase = k.Phase[e];
    }
  }
  // Collective, hence outside the process 0 branch: errors of the read are dealt with before any
  // process enters the broadcasts.
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) {
    TUserInfo& u = s.UserInfo(i);
    parBCastVariant(c, s.UserValue(i));
    acBcastString(c.run, u.Name);
    acBcastString(c.run, u.SpeName);
    // The flag travels as 0 or 1 in the same integer broadcast as the other numbers.
    std::int32_t saved = u.Saved ? 1 : 0;
    acBcastInt4(c.run, saved, u.EntryCalc, u.IPHI, u.Phase);
    u.Saved = saved == 1;
  }
  acCheckErrors(c);
  // Derived from the broadcast variant rather than sent, so it must come after the loop above.
  for (std::int32_t i = 1; i <= n; ++i) s.UserInfo(i).IsInternal = !defined(s.UserValue(i));
}

void readscalars(HcContext& c) {
  AcCase& s = c.cas;
  const std::int32_t n = s.UserScalar.size();
  for (std::int32_t i = 1; i <= n; ++i) {
    s.UserScalar(i) = TUserScalar{};
    acInitVariant(s.UserScalarForm(i));
  }
  if (c.run.MyID == 0) {
    Columns k(n);
    // A scalar counts as restored unless a Restored line says otherwise.
    for (std::int32_t i = 1; i <= n; ++i) k.flag[static_cast<std::size_t>(i - 1)] = true;
    readcolumns(c, "User Scalars", s.UserScalarForm.e, k, true);
    for (std::int32_t i = 1; i <= n; ++i) {
      const auto e = static_cast<std::size_t>(i - 1);
      TUserScalar& u = s.UserScalar(i);
      u.Name = k.Name[e], u.Restored = k.flag[e], u.EntryCalc = k.EntryCalc[e];
    }
    checkscalartables(c);
  }
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) {
    TUserScalar& u = s.UserScalar(i);
    parBCastVariant(c, s.UserScalarForm(i));
    acBcastString(c.run, u.Name);
    std::int32_t restored = u.Restored ? 1 : 0;
    acBcastInt2(c.run, restored, u.EntryCalc);
    u.Restored = restored == 1;
  }
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) s.UserScalar(i).IsInternal = !defined(s.UserScalarForm(i));
}

// The built-in routines of a name are not part of the solver yet: a variable or scalar that
// would need one stops the run before it starts.
void refusebuiltin(HcContext& c, std::string_view what, const std::string& name, bool internal,
                   std::int32_t mask) {
  // An entry with neither a variant nor an event passes: no event will ever ask for its value.
  if (internal && mask != 0) acStopNotAvailable(c, what, ft::trimr(name));
}

}  // namespace

void acReadUserVariables(HcContext& c) {
  AcCase& s = c.cas;
  // A table that was not allocated is skipped with its broadcasts, so all processes must agree on
  // which tables are allocated.
  if (s.UserInfo.allocated) readvariables(c);
  if (s.UserScalar.allocated) readscalars(c);
  for (const TUserInfo& u : s.UserInfo.e)
    refusebuiltin(c, "User Variables", u.Name, u.IsInternal, u.EntryCalc);
  for (const TUserScalar& u : s.UserScalar.e)
    refusebuiltin(c, "User Scalars", u.Name, u.IsInternal, u.EntryCalc);
}

// For example, mask 33 has bits 0 and 5 and gives "(Init,Save)"; mask 128 with PHI number 3 gives
// "(FVE:3)" for a variable and "()" for a scalar.
std::string acUserEventText(std::int32_t mask, std::int32_t iphi, bool withFVE) {
  static constexpr std::string_view kWords[] = {
      "Init", "BeforeSweep", "AfterSweep", "BeforeTime", "AfterTime", "Save", "Report"};
  std::string t = "(";
  // The words are indexed by bit number, so their order must stay that of AcUserEvent up to
  // kEvReport.
  for (int k = 0; k <= kEvReport; ++k)
    if (mask & (1 << k)) t += std::string(kWords[k]) + ",";
  if (withFVE && (mask & (1 << kEvFVE))) t += "FVE:" + std::to_string(iphi) + ",";
  if (t.back() == ',')
    t.back() = ')';
  else
    t += ")";
  return t.substr(0, kEventChars);
}

// Variables are computed in table order, so the values of variable 1 are in place when variable 2
// is evaluated, and those of all selected variables when the scalars are. The check after each
// variable is collective, which works because masks and PHI numbers were broadcast and every
// process walks the same sequence.
void acCalcUserEvent(HcContext& c, int k, std::int32_t curPhi) {
  const AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
    const TUserInfo& u = s.UserInfo(i);
    if (!(u.EntryCalc & (1 << k))) continue;
    if (k == kEvFVE && u.IPHI != curPhi) continue;
    CalcUser(c, i);
    acCheckErrors(c);
  }
  if (k != kEvFVE) acCalcUserScalars(c, k);
}

namespace {

// Structured: the value of the variant at every CV of the patch's box (z outermost), skipping
// the CVs its mask marks 0.
void stkCalcOnPatch(HcContext& c, const TPatch& p, const TVariant& v, const StkArray3<float>& f) {
  if (!p.active) return;
  std::size_t q = 0;
  for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
    for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
      for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
        // The mask holds one element per CV of the box in loop order, so q must advance for
        // skipped CVs too; in a box 3 CVs wide in X, the first CV of the second row reads element
        // 3. Without a mask q stays 0 and every CV is computed.
        if (p.IsMapCV && p.PatchMapCV.at(q++) == 0) continue;
        f(ix, iy, iz) = acGetVariantValue(c, v, CvPos{ix, iy, iz, c.stk.held(ix, iy, iz)});
      }
}

// The patch a Phase 7 user variable names; nullptr, with message 49 recorded, when the case has
// no patch of that name.
const TPatch* userPatch(HcContext& c, const TUserInfo& u) {
  // Patch numbers start at 1; 0 means the name was not found.
  const std::int32_t p = acFindPatch(c.cas, c.tools.os, u.SpeName);
  if (p != 0) return &c.cas.Patches(p);
  acError(c, acMsg(c.msg, kMsgNoPatch), u.SpeName, "subroutine CalcUser");
  return nullptr;
}

void stkCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  const StkArray3<float> f = c.views.F4.column(i);
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    // A patch may lie on the boundary layers: they keep what the patch gave them.
    stkCalcOnPatch(c, *p, s.UserValue(i), f);
  } else {
    const StkGridState& g = c.stk;
    const std::int32_t mask = stkPhaseMask(u.Phase);
    for (std::int32_t iz = g.R[2].ISF; iz <= g.R[2].ISL; ++iz)
      for (std::int32_t iy = g.R[1].ISF; iy <= g.R[1].ISL; ++iy)
        for (std::int32_t ix = g.R[0].ISF; ix <= g.R[0].ISL; ++ix) {
          const std::int32_t m = g.mapcv(ix, iy, iz);
          // Bit 0 of the map excludes a CV whatever the phase; otherwise one bit in common with
          // the phase mask is enough. Skipped CVs keep their earlier value.
          if ((m & 1) || !(m & mask)) continue;
          f(ix, iy, iz) =
              acGetVariantValue(c, s.UserValue(i), CvPos{ix, iy, iz, g.held(ix, iy, iz)});
        }
    stkSetUserVarBounds(c, i);
  }
  // The exchange comes last so that it works on the final values, end layers included.
  if (c.run.IsParallel) stkExchangeUserVar(c.split, c.views.F4, i);
}

// Unstructured: the value of the variant in each cell of the patch's list (when the patch is in
// use here) or in each own cell of the phase's list, then the halo exchange of the column.
void uskCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  UskTable<float>& f = c.fields.usF4;
  const TVariant& v = s.UserValue(i);
  const auto calc = [&](std::int32_t cell) { f(cell, i) = acGetVariantValue(c, v, cell); };
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    if (p->active) {
      // The shorter of the list and NoCells limits the walk, and a negative count becomes 0 before
      // the unsigned conversion: a list of 3 with NoCells 5 gives 3 cells.
      const std::size_t n =
          std::min(p->clLIst.size(), static_cast<std::size_t>(std::max(p->NoCells, 0)));
      for (std::size_t k = 0; k < n; ++k) calc(p->clLIst[k]);
    }
  } else {
    uskForOwnCells(uskPhaseCellList(c.ugrid, u.Phase), c.ugrid.grid.IsCVL, calc);
  }
  // Outside the test for an active patch, so a process without cells of the patch still takes part
  // in the exchange.
  if (c.run.IsParallel) uskReal4Exchange(c.ugrid.grid, f.column(i));
}

}  // namespace

void CalcUser(HcContext& c, std::int32_t i) {
  if (c.cas.IsUnstructured)
    uskCalcUser(c, i);
  else
    stkCalcUser(c, i);
}

void stkSetUserVarBounds(HcContext& c, std::int32_t i) {
  const StkGridState& g = c.stk;
  const StkArray3<float> f = c.views.F4.column(i);
  // The two face weights per axis: at face n-1, fa multiplies the CV before the face and fb the
  // one after it.
  const cf::Array1<float>* fa[3] = {&g.cxp, &g.cyp, &g.czp};
  const cf::Array1<float>* fb[3] = {&g.cxe, &g.cyn, &g.czh};
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = g.N(d);
    // A single layer has no neighbour to copy from.
    if (n <= 1) continue;
    // The two other axes in cyclic order: for d = 1 (Y), a is 2 (Z) and b is 0 (X).
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    const StkRange& r = g.R[static_cast<std::size_t>(d)];
    // The CV at position k along d, the others at (ja, jb).
    const auto at = [&](std::int32_t k, std::int32_t ja, std::int32_t jb) -> float& {
      std::array<std::int32_t, 3> x{};
      x[static_cast<std::size_t>(d)] = k, x[static_cast<std::size_t>(a)] = ja,
      x[static_cast<std::size_t>(b)] = jb;
      return f(x[0], x[1], x[2]);
    };
    for (std::int32_t jb = g.R[static_cast<std::size_t>(b)].IPF;
         jb <= g.R[static_cast<std::size_t>(b)].IPL; ++jb)
      for (std::int32_t ja = g.R[static_cast<std::size_t>(a)].IPF;
           ja <= g.R[static_cast<std::size_t>(a)].IPL; ++ja) {
        // With n = 10, layers 1 and 10 both get f(9) * fa(9) + f(2) * fb(9), since layer 2 follows
        // layer 9 across the period. Both inner layers are read whatever IDF and IDL are, so this
        // process must hold both ends of a periodic axis.
        if (g.IsCycleBC[static_cast<std::size_t>(d)]) {
          const float v = at(n - 1, ja, jb) * (*fa[d])(n - 1) + at(2, ja, jb) * (*fb[d])(n - 1);
          at(1, ja, jb) = v;
          at(n, ja, jb) = v;
          continue;
        }
        // Only the process whose range reaches the end of the whole axis fills that layer.
        if (r.IDF == 1) at(1, ja, jb) = at(2, ja, jb);
        if (r.IDL == n) at(n, ja, jb) = at(n - 1, ja, jb);
      }
  }
}

void acCalcUserScalars(HcContext& c, int k) {
  AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i) {
    TUserScalar& u = s.UserScalar(i);
    // An internal scalar has no variant to evaluate, so its Value is left alone.
    if (!(u.EntryCalc & (1 << k)) || u.IsInternal) continue;
    // A scalar has no position: CV (0, 0, 0), or cell 0.
    const TVariant& v = s.UserScalarForm(i);
    const std::string name = ft::trimr(u.Name);
    u.Value = s.IsUnstructured ? acGetVariantValue(c, v, std::int32_t{0}, name)
                               : acGetVariantValue(c, v, CvPos{0, 0, 0, 0}, name);
  }
  // One check covers the whole table, and it is made even when no scalar belongs to the event.
  if (s.UserScalar.allocated) acCheckErrors(c);
}

namespace {

// Phases 4 to 6 stand for groups of cells and get fixed texts; a patch is shown by its name, and
// other values by their phase word.
std::string celltext(const TUserInfo& u) {
  switch (u.Phase) {
    case 4:
      return "All FLOW";
    case 5:
      return "All STRUCT";
    case 6:
      return "All Cells";
    case kPhasePatch:
      return "Патч:" + ft::trimr(u.SpeName);
    default:
      return std::string(acPhaseWord(u.Phase));
  }
}

}  // namespace

// Each table is printed only when it has entries.
void acListUserVariables(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  os::Unit& out = c.units[kLuListing].file;
  const AcCase& s = c.cas;
  if (s.UserInfo.size() > 0) {
    std::int32_t saved = 0;
    for (const TUserInfo& u : s.UserInfo.e) saved += u.Saved ? 1 : 0;
    acPrintHeader(c, kHeaderWidth, "USER Variables");
    acPrintItemInt(c, acMsg(c.msg, kMsgNoUser), s.UserInfo.size());
    acPrintItemInt(c, acMsg(c.msg, kMsgNoSaved), saved);
    out.write_line("");
    out.write_line("  #   Name            Saved Calculate     " + acQuoted("Select Cells") +
                   "            Calc. " + acQuoted("Points"));
    out.write_line(
        " --- ---------------- ----- -------------- ---------------------     ----------------");
    for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
      const TUserInfo& u = s.UserInfo(i);
      // Internal entries computed by an event were refused at start-up, so a row marked Internal
      // shows "()" as its points.
      const std::string calc = u.IsInternal ? "Internal" : acVariantToStr(s.UserValue(i));
      // Texts are brought to fixed widths so that the columns stay aligned under the header; only
      // the event text, being last, may vary in length.
      out.write_line(ft::fwrite(
          "(1x,i3,1x,a,1x,l5,1x,a,1x,a,1x,a)",
          {std::int64_t{i}, acFixChars(u.Name, kNameChars), u.Saved, acFixChars(calc, 21),
           acFixChars(celltext(u), 20), acUserEventText(u.EntryCalc, u.IPHI, true)}));
    }
  }
  if (s.UserScalar.size() > 0) {
    acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgScalarsTitle));
    out.write_line("  #   Name            Restored Calculate      Calc. " + acQuoted("Points"));
    out.write_line(" --- ---------------- -------- -------------- ----------------");
    for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i) {
      const TUserScalar& u = s.UserScalar(i);
      const std::string calc = u.IsInternal ? "Internal" : acVariantToStr(s.UserScalarForm(i));
      // The PHI number is passed as 0 because it is not printed when withFVE is false.
      out.write_line(ft::fwrite("(1x,i3,1x,a,1x,l8,1x,1x,a,1x,a)",
                                {std::int64_t{i}, acFixChars(u.Name, kNameChars), u.Restored,
                                 acFixChars(calc, 21), acUserEventText(u.EntryCalc, 0, false)}));
    }
  }
}

}  // namespace hc
