#include "core/case/uskBlockCor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acGather.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;

constexpr std::string_view kSwitchPrefix = "IsBlockCorr.";
constexpr std::size_t kNameChars = 16;
constexpr std::size_t kModelTextChars = 256;
constexpr int kMsgNoVariable = 529;
// The pivot below which a plane gets no correction: the single-precision 1e-20 widened.
constexpr double kEps = static_cast<double>(1e-20f);

std::array<cf::Array1<double>*, 10> planeArrays(StkATDMA& p) {
  return {&p.cap,   &p.capos, &p.caneg,  &p.crp, &p.cfcor,
          &p.calfa, &p.cbeta, &p.cgamma, &p.cpp, &p.cqq};
}

bool isBlank(std::string_view s) {
  return ft::trimlen(s) == 0;
}

// The switches of the special data, the listing text and the plane arrays.
void setup(HcContext& c) {
  UskBlockCorState& s = c.blockCorr;
  s.IsBlockCorr.assign(static_cast<std::size_t>(c.cas.PhiINFO.size()), 0);
  s.IsAnyBlockCorr = false;
  if (!c.ugrid.grid.IsNoRefZ) return;
  s.BlockCorrModelText.clear();
  const cf::SpeItems<bool>& l = c.cas.SpeDat.l;
  const ft::OsRule os = c.tools.os;
  for (std::size_t i = 0; i < l.names.size() && i < l.values.size(); ++i) {
    const std::string& n = l.names[i];
    if (!ft::comparestr(n, kSwitchPrefix, static_cast<int>(kSwitchPrefix.size()), os)) continue;
    const std::string name = ft::fixlen(
        n.size() > kSwitchPrefix.size() ? n.substr(kSwitchPrefix.size()) : "", kNameChars);
    const i32 iphi = acFindPhi(c.cas, os, name);
    if (iphi == 0) {
      acError(c, "IsBlockCorr operator", acMsg(c.msg, kMsgNoVariable), ft::trimr(name));
      break;
    }
    const bool on = l.values[i];
    s.IsBlockCorr[static_cast<std::size_t>(iphi - 1)] = on ? 1 : 0;
    s.IsAnyBlockCorr = s.IsAnyBlockCorr || on;
    if (!on) continue;
    s.BlockCorrModelText =
        isBlank(s.BlockCorrModelText) ? name : ft::trimr(s.BlockCorrModelText) + ", " + name;
    s.BlockCorrModelText = acFixChars(s.BlockCorrModelText, kModelTextChars);
  }
  acCheckErrors(c);
  if (!s.IsAnyBlockCorr) return;
  const i32 NFZ = c.ugrid.grid.NFZ;
  int status = 0;
  try {
    for (cf::Array1<double>* a : planeArrays(s.planes)) *a = cf::Array1<double>(NFZ);
  } catch (const std::bad_alloc&) {
    status = 1;
  }
  acCheckAlloc(c, status, "BlockCorr arrays");
  // Every process goes on to the plane sums of the solves only when all have the arrays.
  acCheckErrors(c);
}

void release(UskBlockCorState& s) {
  if (!s.IsAnyBlockCorr || !s.planes.cap.allocated()) return;
  for (cf::Array1<double>* a : planeArrays(s.planes)) a->release();
}

// The correction of the current variable.
void solve(HcContext& c) {
  UskBlockCorState& s = c.blockCorr;
  const i32 iphi = c.solve.iCurPHI;
  if (iphi < 1 || static_cast<std::size_t>(iphi) > s.IsBlockCorr.size() ||
      s.IsBlockCorr[static_cast<std::size_t>(iphi - 1)] == 0 || !s.planes.cap.allocated())
    return;
  StkATDMA& p = s.planes;
  const UskGridService& gs = c.ugrid;
  const UskGrid& g = gs.grid;
  const UskLES& L = c.ules;
  const i32 NFZ = g.NFZ;
  for (cf::Array1<double>* a : {&p.cap, &p.capos, &p.caneg, &p.crp, &p.cfcor})
    std::fill(a->begin(), a->end(), 0.0);
  const auto at = [&](i32 cell) { return static_cast<std::size_t>(cell - g.IpCVF); };
  const auto iz = [&](i32 cell) { return i32{g.cells(cell).iz}; };

  // The cell sums over the own cells of the list.
  const UskListView& cells = gs.PhaseCells;
  for (i32 k = 1; k <= cells.size(); ++k) {
    i32 cell = 0;
    if (uskGetPhaseCell(gs, k, false, cell)) break;
    p.cap(iz(cell)) += L.clAp[at(cell)];
    p.crp(iz(cell)) += L.clRp[at(cell)];
  }
  // The face sums: a link inside a plane leaves the plane diagonal, a link across a Z face
  // couples the planes. POS lies on the high-Z side of a Z face, so its link goes to the lower
  // plane and NEG's to the upper one; a halo side is counted by the process that owns it.
  const UskListView& faces = gs.PhaseFaces;
  for (i32 k = 1; k <= faces.size(); ++k) {
    const i32 f = uskGetFCFace(gs, k);
    const UskFaceXYZ& r = g.facexyz(f);
    const bool alongZ = (r.flags & kUskFaceZ) != 0;
    const std::size_t fi = static_cast<std::size_t>(f - 1);
    if (r.POS > 0) {
      if (alongZ)
        p.caneg(iz(r.POS)) += L.fcApos[fi];
      else
        p.cap(iz(r.POS)) -= L.fcApos[fi];
    }
    if (r.NEG > 0) {
      if (alongZ)
        p.capos(iz(r.NEG)) += L.fcAneg[fi];
      else
        p.cap(iz(r.NEG)) -= L.fcAneg[fi];
    }
  }
  for (cf::Array1<double>* a : {&p.cap, &p.capos, &p.caneg, &p.crp})
    acSumAcrossProcs(c.run, a->data(), NFZ);

  if (c.run.MyID == 0) {
    if (c.cas.Main.IsCycleBCZ) {
      uskBlockCorrTDMA(s, 1, NFZ, true);
    } else if (c.pig.IsPIG) {
      // The recycling section is periodic, the rest of the domain open.
      const i32 last = std::min(c.pig.IzLastPIG, NFZ);
      uskBlockCorrTDMA(s, 1, last, true);
      uskBlockCorrTDMA(s, last + 1, NFZ, false);
    } else {
      uskBlockCorrTDMA(s, 1, NFZ, false);
    }
    uskBlockCorrDump(c);
  }
  if (c.run.IsParallel) ntBcastR8(p.cfcor.data(), NFZ, 0);

  for (i32 k = 1; k <= cells.size(); ++k) {
    i32 cell = 0;
    uskGetPhaseCell(gs, k, true, cell);
    c.ules.clFCOR[at(cell)] = p.cfcor(iz(cell));
  }
}

// A name that can only name a file in the case's folder.
bool isPlainName(std::string_view name) {
  return name.find_first_of("/\\") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

}  // namespace

void uskBlockCorr(HcContext& c, int mode) {
  switch (mode) {
    case kBlockCorrSetup:
      setup(c);
      break;
    case kBlockCorrRelease:
      release(c.blockCorr);
      break;
    case kBlockCorrListing:
      if (c.blockCorr.IsAnyBlockCorr)
        acPrintItemText(c, "Block Corr Model", c.blockCorr.BlockCorrModelText);
      break;
    default:
      solve(c);
  }
}

void uskBlockCorrTDMA(UskBlockCorState& s, std::int32_t a, std::int32_t b, bool cyclic) {
  if (a <= b) stkATDMALine(s.planes, a, b, cyclic, kEps);
}

void uskBlockCorrDump(HcContext& c) {
  const cf::SpeDatTables& t = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  std::int32_t sweep = 0, step = 0;
  if (!acGetISpeDat(t, os, "BlockCorr.ISWEEP", sweep) || sweep != c.loop.iSweep) return;
  if (!c.cas.Main.isSteady &&
      (!acGetISpeDat(t, os, "BlockCorr.ITIME", step) || step != c.loop.iTime))
    return;
  const TPhiInfo* phi = c.solve.CurPHI;
  const std::string name = phi ? ft::trimr(phi->Name) : "";
  if (!isPlainName(name) || c.units.isOpen(kLuTextOut)) return;
  acOpenUnitChecked(c, kLuTextOut, ft::trimr(c.main.CaseBase) + "_blockcorr_" + name + ".dat");
  if (!c.units.isOpen(kLuTextOut)) return;
  const StkATDMA& p = c.blockCorr.planes;
  acWriteUnitChar(c, kLuTextOut, "iZ   AP  AH  AL  RP  FCOR");
  const ft::FFormat f("(i5,5(1x,1pg12.5))");
  for (i32 iz = 1; iz <= p.cap.size(); ++iz) {
    const ft::FArg row[] = {std::int64_t{iz}, p.cap(iz), p.capos(iz),
                            p.caneg(iz),      p.crp(iz), p.cfcor(iz)};
    acWriteUnitChar(c, kLuTextOut, ft::fwrite(f, row));
  }
  acCloseUnitChecked(c, kLuTextOut);
}

}  // namespace hc
