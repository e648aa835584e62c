/*
 * Sets up an inlet that is fed from a periodic zone of the grid, and answers the inlet values
 * asked for during the run. uskPIGInit finds the two patches, has process 0 read the cell pairs,
 * shares them, marks the periodic faces, stores a pair number per patch face in LinkPIG and binds
 * the inlet conditions to profiles. A bound condition later reaches uskPIGInletValue, which goes
 * from face position to pair number to profile entry. All of this shares c.pig. The set-up
 * contains collective calls, so the processes must pass through them in the same order.
 */
#include "core/grid/uskPIG.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "casefile/kpig.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acVariant.h"
#include "core/grid/uskGeom.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// Numbers of entries in the message table c.msg. kMsgNoFile and kMsgBadKind also serve as the
// status of readPairs, where 0 means success, so neither may be 0.
constexpr int kMsgBadKind = 4;
constexpr int kMsgNoFile = 21;
constexpr int kMsgNoPair = 48;
constexpr int kMsgNoPatch = 49;
constexpr int kMsgStart = 138;
constexpr int kMsgEnd = 139;
constexpr int kMsgNoMemory = 168;
constexpr int kMsgGenerator = 183;
constexpr int kMsgNotBound = 184;
constexpr int kHeaderWidth = 40;
constexpr std::string_view kError = "PIG model:";
constexpr std::string_view kCycle = "CYCLE_BS_Z";

// The coefficient codes of the bound conditions: FixMass for PF, MassOnly for the others.
constexpr float kCoefFixMass = -5e30f;
constexpr float kCoefMassOnly = -3e30f;

std::string msg(const HcContext& c, int n) {
  return ft::trimr(acMsg(c.msg, n));
}

void console(const HcContext& c, int word) {
  if (c.run.MyID == 0) os::writeconsole(msg(c, word) + " " + msg(c, kMsgGenerator));
}

void fail(HcContext& c, int n, std::string_view detail) {
  acError(c, kError, msg(c, n), detail);
}

// The status of process 0's read of <case>.kpig, given to every process: 0 read, else the
// message of the failure.
int readPairs(HcContext& c, const std::string& name, cf::Kpig& k) {
  // The processes other than 0 keep status 0 and an untouched k until the broadcast, which must be
  // reached on every path so that all of them take the same branch afterwards.
  std::int32_t status = 0;
  if (c.run.MyID == 0) {
    if (!ft::isfileexists(name)) {
      status = kMsgNoFile;
    } else if (!cf::readKpig(name, k)) {
      status = kMsgBadKind;
    }
  }
  acBcastInt(c.run, status);
  return status;
}

// The pair of each face of the patch whose cell (cellOf(face), 0 or less for none) the pairs
// hold; false when a face with a cell has no pair (the loop stops there).
template <class CellOf>
bool linkFaces(TPatch& p, const std::vector<std::int32_t>& pairs, CellOf cellOf) {
  // Maps a cell to its pair number. The fill runs from the last pair to the first, so a cell held
  // by several pairs ends with the lowest number: for pairs {5, 8, 5}, cell 5 gets 3 first and
  // then 1.
  std::unordered_map<std::int32_t, std::int32_t> first;
  first.reserve(pairs.size());
  for (std::size_t k = pairs.size(); k-- > 0;) first[pairs[k]] = static_cast<std::int32_t>(k + 1);
  // Starts every face at 0, meaning no pair; faces without a cell keep it, and so do those after
  // the point where a missing pair ends the loop.
  p.LinkPIG.assign(static_cast<std::size_t>(p.NoFaces), 0);
  for (std::int32_t i = 0; i < p.NoFaces; ++i) {
    const std::int32_t f = p.fcLIst[static_cast<std::size_t>(i)];
    // The patch list may hold a face number with a minus sign, while the face records are indexed
    // by its magnitude.
    const std::int32_t cell = cellOf(f < 0 ? -f : f);
    if (cell <= 0) continue;
    const auto at = first.find(cell);
    if (at == first.end()) return false;
    p.LinkPIG[static_cast<std::size_t>(i)] = at->second;
  }
  return true;
}

// Whether some process failed.
bool anyFailed(const HcContext& c, bool failed) {
  // The sum is collective: each process has to call this with its own result, also when it
  // succeeded, and all get the same answer.
  std::int32_t n = failed ? 1 : 0;
  if (c.run.IsParallel) mpSUM_I(n);
  return n != 0;
}

// Step 10: the Z-periodic faces of the zone; the candidate IzLastPIG of this process.
std::int32_t markPeriodicFaces(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  const float S = c.pig.SizePIG;
  const std::int32_t id = c.cas.Main.CycleBC_ID_Z;
  std::int32_t last = 0;
  for (std::int32_t f = 1; f <= g.IFXYZ_P; ++f) {
    UskFaceXYZ& r = g.facexyz(f);
    if (r.ObjID != id) continue;
    const UskCell& P = g.cells(g.posCell(f));
    const UskCell& N = g.cells(g.negCell(f));
    UskVec3 d1, d2;
    // d1 leads from the face to the POS cell and d2 from the NEG cell to the face. The NEG cell
    // lies at the far end of the zone, so d2 is off by one period in z until S is added. With S =
    // 4, a face at z = 0 and centres at z = 0.5 (POS) and 3.7 (NEG), d2 becomes -3.7 + 4 = 0.3.
    for (std::size_t a = 0; a < 3; ++a) {
      d1[a] = P.Centre[a] - r.Centre[a];
      d2[a] = r.Centre[a] - N.Centre[a];
    }
    d2[2] += S;
    r.CycFlags |= kUskCycPIG;
    const float a1 = std::abs(ft::dotproduct(d1.data(), r.Normal.data()));
    const float a2 = std::abs(ft::dotproduct(d2.data(), r.Normal.data()));
    // The POS cell's share of the distance along the normal: 0.5 and 0.3 give 0.5 / 0.8 = 0.625.
    r.Weight = a1 / (a1 + a2);
    last = std::max(last, std::int32_t{N.iz});
  }
  return last;
}

// Step 16: the listing block.
void listing(HcContext& c) {
  if (c.run.MyID != 0) return;
  const UskPIGState& s = c.pig;
  const UskGrid& g = c.ugrid.grid;
  acPrintHeader(c, kHeaderWidth, "PIG Model");
  acPrintItemReal(c, "SizePIG", ' ', s.SizePIG, "");
  acPrintItemInt(c, "IzLastPIG", s.IzLastPIG);
  // Prints 0 when IzLastPIG is outside the index range of uszl.
  acPrintItemReal(c, "ZL(IzLastPIG)", ' ', g.uszl.holds(s.IzLastPIG) ? g.uszl(s.IzLastPIG) : 0.0f,
                  "");
}

// Ties a profile to its variable. The member pointer lets one loop look up each variable's index
// in c.cas.PhiIdx, and name serves both as the variant's name and as the label of an allocation
// failure.
struct Binding {
  PigVar var;
  std::int32_t AcPhiIndex::*index;
  const char* name;
  VariantFn routine;
};

// The order of the binding.
const Binding kBindings[] = {
    {PigVar::UGX, &AcPhiIndex::IUGX, "pig_ugx", uskPIGValueUGX},
    {PigVar::UGY, &AcPhiIndex::IUGY, "pig_ugy", uskPIGValueUGY},
    {PigVar::UGZ, &AcPhiIndex::IUGZ, "pig_ugz", uskPIGValueUGZ},
    {PigVar::PF, &AcPhiIndex::IPF, "pig_pf", uskPIGValuePF},
    {PigVar::TG, &AcPhiIndex::ITG, "pig_tg", uskPIGValueTG},
    {PigVar::KTUR, &AcPhiIndex::IKTUR, "pig_ktur", uskPIGValueKTUR},
    {PigVar::EPSTUR, &AcPhiIndex::IEPSTUR, "pig_epstur", uskPIGValueEPSTUR},
    {PigVar::OMTUR, &AcPhiIndex::IOMTUR, "pig_omtur", uskPIGValueOMTUR},
    {PigVar::HG, &AcPhiIndex::IHG, "pig_hg", uskPIGValueHG},
    {PigVar::KSGS, &AcPhiIndex::IKSGS, "pig_ksgs", uskPIGValueKSGS},
};

}  // namespace

bool uskPIGIsValueCode(float v) {
  // Scales and rounds before comparing, since a float holds the code only approximately: -1.76e22
  // becomes about -176 and matches, while -1.75e22 becomes -175 and does not.
  return std::nearbyint(double{v} * double{1e-20f}) == -176.0;
}

void uskPIGBindInletBC(HcContext& c, std::int32_t iphi, PigProfile& profile, std::string_view name,
                       VariantFn routine, std::int32_t& bound) {
  if (iphi == 0) return;
  AcCase& s = c.cas;
  TSourceEntry* e = nullptr;
  // Only the first condition with this patch and variable counts; if it lacks the code, later ones
  // are not tried.
  for (std::int32_t i = 1; i <= s.Main.NoBound && i <= s.VBound.size(); ++i) {
    TSourceEntry& b = s.VBound(i);
    if (b.IPATCH == c.pig.PatchIN && b.IPHI == iphi) {
      e = &b;
      break;
    }
  }
  if (e == nullptr || e->Value.kind != cf::VariantKind::Const || !uskPIGIsValueCode(e->Value.value))
    return;
  try {
    // Zeros make the inlet value 0 until the profile is filled.
    profile.v.assign(static_cast<std::size_t>(c.pig.NoPIGCells), 0.0);
  } catch (const std::bad_alloc&) {
    acCheckAlloc(c, 1, name);
    return;
  }
  profile.allocated = true;
  ++bound;
  acSetVariantConst(e->Coef, iphi == s.PhiIdx.IPF ? kCoefFixMass : kCoefMassOnly);
  // The old value is released before its fields are reused. As the kind is then no longer Const, a
  // second call would leave this condition alone.
  acFreeVariant(e->Value);
  e->Value.kind = cf::VariantKind::Virt;
  e->Value.name = acFixChars(name, 32);
  e->Value.fn = routine;
}

void uskPIGInit(HcContext& c) {
  UskPIGState& s = c.pig;
  // 1, 2.
  s.IsPIG = false;
  s.SizePIG = kUskNoPIGSize;
  std::string inlet;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, "PIG.INLET", inlet)) return;
  // 3.
  s.PatchIN = acFindPatch(c.cas, c.tools.os, inlet);
  s.PatchCYCLE = acFindPatch(c.cas, c.tools.os, kCycle);
  if (s.PatchIN == 0 || s.PatchCYCLE == 0) {
    fail(c, kMsgNoPatch, ft::trimr(inlet) + " or " + std::string(kCycle));
    // Zero patch numbers mark the generator as not set up; uskPIGInletValue and uskPIGPrintPairs
    // test for them.
    s.PatchIN = s.PatchCYCLE = 0;
    return;
  }
  // 4-8: process 0 reads the file whole.
  const std::string name = ft::trimr(c.main.CaseBase) + ".kpig";
  cf::Kpig k;
  if (const int status = readPairs(c, name, k); status != 0) {
    fail(c, status, ": " + name);
    s.PatchIN = s.PatchCYCLE = 0;
    return;
  }
  // Right only on process 0, the one that filled k; the broadcast below gives the others the
  // count, which they need to size their arrays.
  s.NoPIGCells = static_cast<std::int32_t>(k.cellnegid_in.size());
  s.SizePIG = k.SizePIG;
  acBcastInt(c.run, s.NoPIGCells);
  acBcastReal(c.run, s.SizePIG);
  try {
    s.pigCellID_CYCLE = std::move(k.cellnegid_in);
    s.pigCellID_IN = std::move(k.cellposid_in);
    // Makes room on the receiving processes, whose vectors are still empty, before the array
    // broadcasts.
    s.pigCellID_CYCLE.resize(static_cast<std::size_t>(s.NoPIGCells));
    s.pigCellID_IN.resize(static_cast<std::size_t>(s.NoPIGCells));
  } catch (const std::bad_alloc&) {
    fail(c, kMsgNoMemory, ": pigCellID_IN");
    return;
  }
  // 9.
  acBcastIntArr(c.run, s.pigCellID_CYCLE, s.NoPIGCells);
  acBcastIntArr(c.run, s.pigCellID_IN, s.NoPIGCells);
  s.IsPIG = true;
  console(c, kMsgStart);
  // 10: the largest Z index over this process's faces, then over the processes.
  s.IzLastPIG = markPeriodicFaces(c);
  if (c.run.IsParallel) mpMAX_I(s.IzLastPIG);
  // 11, 12.
  const UskGrid& g = c.ugrid.grid;
  // Takes NEG straight from the record, because the pairs hold global cell numbers. A halo cell is
  // negative there, so linkFaces skips it and its face stays without a pair.
  const bool cycle = linkFaces(c.cas.Patches(s.PatchCYCLE), s.pigCellID_CYCLE,
                               [&](std::int32_t f) { return g.facexyz(f).NEG; });
  if (anyFailed(c, !cycle)) fail(c, kMsgNoPair, ": CYCLE%LinkPIG = 0!");
  const bool in = linkFaces(c.cas.Patches(s.PatchIN), s.pigCellID_IN,
                            [&](std::int32_t f) { return g.facebs(f).Cell; });
  if (anyFailed(c, !in)) fail(c, kMsgNoPair, ": In%LinkPIG = 0!");
  // 13.
  std::int32_t bound = 0;
  for (const Binding& b : kBindings)
    uskPIGBindInletBC(c, c.cas.PhiIdx.*b.index, s.profile(b.var), b.name, b.routine, bound);
  // 14, 15.
  try {
    s.clWorkPIG.assign(static_cast<std::size_t>(s.NoPIGCells), 0.0);
  } catch (const std::bad_alloc&) {
    acCheckAlloc(c, 1, "clWorkPIG");
  }
  if (bound == 0) fail(c, kMsgNotBound, " ");
  // Gathers the errors raised since the linking before the listing is printed.
  acCheckErrors(c);
  // 16.
  listing(c);
  console(c, kMsgEnd);
}

void uskPIGInletValue(const VariantAt& at, PigVar v, float& value) {
  // Set first, so that every early return below yields 0.
  value = 0.0f;
  if (at.ctx == nullptr) return;
  const HcContext& c = *at.ctx;
  const UskPIGState& s = c.pig;
  const PigProfile& p = s.profile(v);
  if (!s.IsPIG || !p.allocated || s.PatchIN == 0 || at.patch != s.PatchIN) return;
  const std::vector<std::int32_t>& link = c.cas.Patches(s.PatchIN).LinkPIG;
  const std::int32_t pos = at.pos;
  if (pos < 1 || static_cast<std::size_t>(pos) > link.size()) return;
  // pos counts the patch's faces from 1 and k the pairs from 1, with 0 for no pair. For pos = 3
  // and link[2] = 7 the value is p.v[6].
  const std::int32_t k = link[static_cast<std::size_t>(pos - 1)];
  if (k >= 1 && static_cast<std::size_t>(k) <= p.v.size())
    value = static_cast<float>(p.v[static_cast<std::size_t>(k - 1)]);
}

void uskPIGPrintPairs(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  os::Unit& u = c.units[kLuDebug].file;
  const UskPIGState& s = c.pig;
  const UskGrid& g = c.ugrid.grid;
  const auto row = [&u](std::initializer_list<ft::FArg> v) {
    u.write_line(ft::fwrite("(6(1x,i9))", v));
  };
  u.write_line(" PIG pairs: i, pigCellID_CYCLE, pigCellID_IN");
  for (std::int32_t k = 1; k <= s.NoPIGCells; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    row({k, s.pigCellID_CYCLE[i], s.pigCellID_IN[i]});
  }
  // Gives 0 for a face without a pair, so its row is still printed.
  const auto pairOf = [](const std::vector<std::int32_t>& cells, std::int32_t k) {
    return k >= 1 && static_cast<std::size_t>(k) <= cells.size()
               ? cells[static_cast<std::size_t>(k - 1)]
               : 0;
  };
  if (s.PatchCYCLE != 0) {
    const TPatch& p = c.cas.Patches(s.PatchCYCLE);
    u.write_line(" CYCLE_BS_Z: i, face, POS, NEG, pair, pigCellID_CYCLE");
    // LinkPIG is empty until linkFaces has run for the patch, and then no rows follow the heading.
    for (std::size_t i = 0; i < p.LinkPIG.size(); ++i) {
      const std::int32_t f = p.fcLIst[i], k = p.LinkPIG[i];
      const UskFaceXYZ& r = g.facexyz(f < 0 ? -f : f);
      row({static_cast<std::int32_t>(i + 1), f, r.POS, r.NEG, k, pairOf(s.pigCellID_CYCLE, k)});
    }
  }
  if (s.PatchIN != 0) {
    const TPatch& p = c.cas.Patches(s.PatchIN);
    u.write_line(" Inlet: i, face, cell, pair, pigCellID_IN");
    for (std::size_t i = 0; i < p.LinkPIG.size(); ++i) {
      const std::int32_t f = p.fcLIst[i], k = p.LinkPIG[i];
      row({static_cast<std::int32_t>(i + 1), f, g.facebs(f < 0 ? -f : f).Cell, k,
           pairOf(s.pigCellID_IN, k)});
    }
  }
}

}  // namespace hc
