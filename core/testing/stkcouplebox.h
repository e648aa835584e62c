// A structured block with a gas temperature TG (PHI 1) and a structure temperature TS (PHI 2),
// ready for the solves of the pair: the assembly box of core/minigrid/tests/stkasmbox.h with
// the work arrays of a temperature pair, conductivity LamdaG of the gas and "Cond", "Dens",
// "CP" of structure material 1, both solved by KIVA to a tight tolerance, the porosity 1 in
// flow CVs and 0 in structure CVs, and the steps of other modules the solves reach bound to
// nothing. The stub porous model answers per stage from a table the test fills; its kind is
// the MassMode of its record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/acSolvers.h"
#include "core/grid/stkGrid.h"
#include "core/testing/stkasmbox.h"

namespace couplebox {

using hc::i32;

// The answers of the stub porous model by stage (the first and the second output; 0 for a
// stage not in the table) and the stages it was asked.
struct StubAnswers {
  std::map<int, std::array<float, 2>> stage;
  std::vector<int> asked;
};
inline StubAnswers stub;

inline void stubModel(hc::HcContext& c, std::int32_t) {
  const int st = c.fscall.Stage;
  stub.asked.push_back(st);
  const auto it = stub.stage.find(st);
  const std::array<float, 2> v = it == stub.stage.end() ? std::array<float, 2>{} : it->second;
  c.fscall.Value = v[0];
  c.fscall.Vec = {v[1], 0.0f, 0.0f};
}

// The solver's steps of a solve without the shift of the temperature reference, with a test's
// step after each structured assembly.
struct NoShift final : hc::AcSolveSteps {
  std::function<void(hc::HcContext&)> afterAssembly;
  void stkShiftTempRef(hc::HcContext&) override {}
  void stkPrepareFVE(hc::HcContext& c) override {
    hc::AcSolveSteps::stkPrepareFVE(c);
    if (afterAssembly) afterAssembly(c);
  }
};

struct PairBox : asmtest::AsmBox {
  NoShift noShift;

  // extra: variables after TG and TS.
  PairBox(const hc::MgStructSpec& spec, const std::vector<std::string>& extra = {},
          const hc::NtRun* run = nullptr)
      : AsmBox(spec, names(extra), run) {
    hc::AcCase& s = c.cas;
    // Room for the special data a test sets.
    s.SpeDat.r.names.assign(8, "");
    s.SpeDat.r.values.assign(8, 0.0f);
    s.SpeDat.l.names.assign(8, "");
    s.SpeDat.l.values.assign(8, false);
    s.PhiIdx.ITG = 1;
    s.PhiIdx.ITS = 2;
    hc::TPhiInfo& tg = var(1);
    tg.Phase = 4;
    tg.LConv = false;
    hc::TPhiInfo& ts = var(2);
    ts.Phase = 5;
    ts.LConv = false;
    ts.NamDiffX = "Cond";
    for (hc::TPhiInfo* p : {&tg, &ts}) {
      p->LESSolver = "KIVA";
      p->MaxIter = 2000;
      p->Eps = 1e-15f;
    }
    rearm();
    c.marr.s.LamdaG = cf::Array3<float>(c.les.IDF, c.les.IDL, 1.0f);
    property("Cond", 1.0f, false);
    property("Dens", 1.0f, false);
    property("CP", 1.0f, false);
    porosityByMaterial();
    c.solve.steps = &noShift;
    c.solver.LESNames = {"KIVA"};
    hc::acRegisterSolvers(c);
    hc::acCheckSolvers(c);
    hc::acSetupSolvers(c, 1);
  }
  ~PairBox() { hc::acSetupSolvers(c, 2); }

  using AsmBox::phi;
  // The value of CV ix of a line (iy = iz = 1).
  double& phi(i32 iphi, i32 ix) { return AsmBox::phi(iphi, ix, 1, 1); }

  static std::vector<std::string> names(const std::vector<std::string>& extra) {
    std::vector<std::string> v{"TG", "TS"};
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  }

  // The user-variable table with n columns.
  void table4(i32 n) { c.fields.F4 = hc::stkTable4<float>(c.les.IDF, c.les.IDL, n); }

  // The work arrays again, now with the needs of a temperature pair.
  void rearm() {
    hc::stkFreeWorkArrays(c.stkWork, c.les);
    hc::StkWorkNeeds& n = c.stkWork.need;
    n.HasTG = n.HasTS = true;
    n.NoFMat = 1;
    n.NoSMat = 1;
    n.NoFSModel = c.cas.Main.NoFSModel;
    n.ConcCount = c.model.ConcCount;
    n.IsConc = c.model.IsConc;
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
  }

  // Structure material 1 also in the flow CVs of box lo..hi (porous CVs), the flag words
  // rebuilt.
  void shareStructure(std::array<i32, 3> lo, std::array<i32, 3> hi) {
    hc::StkGridState& s = c.stk;
    for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
      for (i32 iy = lo[1]; iy <= hi[1]; ++iy)
        for (i32 ix = lo[0]; ix <= hi[0]; ++ix) {
          s.g.MatS(ix, iy, iz) = 1;
          s.g.MatF(ix, iy, iz) = 1;
        }
    s.NoSMat = 1;
    c.cas.Main.NoSMat = 1;
    hc::stkBuildMapCV(s, c.cas.Patches);
    rearm();
  }

  void porosityByMaterial() {
    hc::AcStkModelArrays& m = c.marr.s;
    const std::int32_t* map = c.stk.mapcv.span().data();
    for (std::size_t q = 0; q < m.Porous.span().size(); ++q) {
      const bool solid = (map[q] & (hc::kMapFlow | hc::kMapStruct)) == hc::kMapStruct;
      m.Porous.span()[q] = m.PorousOld.span()[q] = solid ? 0.0f : 1.0f;
    }
  }

  // Porous model 1 (the stub) in the CVs of box lo..hi.
  void porousModel(std::array<i32, 3> lo, std::array<i32, 3> hi) {
    c.cas.Main.NoFSModel = 1;
    c.cas.IsFSModel = true;
    hctest::userKindModels(c, 1);
    hc::acSetFSModelProc(c, 1, stubModel);
    c.stk.NoFSModel = 1;
    for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
      for (i32 iy = lo[1]; iy <= hi[1]; ++iy)
        for (i32 ix = lo[0]; ix <= hi[0]; ++ix) c.stk.g.ModelFS(ix, iy, iz) = 1;
  }

  // An interface patch (kind 5) on CV box lo..hi with one side word for the patch.
  void interfacePatch(std::array<i32, 3> lo, std::array<i32, 3> hi, std::int16_t side) {
    hc::TPatch p;
    p.Name = "IFACE";
    p.active = 1;
    p.Type = cf::kObjFSFace;
    p.ixF = lo[0];
    p.ixL = hi[0];
    p.iyF = lo[1];
    p.iyL = hi[1];
    p.izF = lo[2];
    p.izL = hi[2];
    p.SideFlags = side;
    c.cas.Patches.e.push_back(p);
    c.cas.Patches.allocated = true;
  }

  // After each assembly of TG (TS), the CVs of its list that this process holds keep their
  // values.
  void holdAfterAssembly(std::vector<std::array<i32, 3>> tg, std::vector<std::array<i32, 3>> ts) {
    noShift.afterAssembly = [this, tg, ts](hc::HcContext& cc) {
      for (const auto& at : cc.solve.iCurPHI == 1 ? tg : ts) {
        bool held = true;
        for (int d = 0; d < 3; ++d) held = held && at[d] >= cc.les.IDF[d] && at[d] <= cc.les.IDL[d];
        if (held) hold(at[0], at[1], at[2]);
      }
    };
  }
};

// ---- a composite wall ---------------------------------------------------------------------------

// A line of nf fluid CVs (conductivity 1) and ns solid CVs (conductivity 4), width 0.25, the
// fluid on the left or on the right; an interface patch on the fluid CV beside the solid flags
// its side toward it; the temperature of the first CV (2) is held at 0 and of the last at 1.
struct WallSpec {
  i32 nf = 4, ns = 4;
  bool fluidLeft = true;
  i32 last() const { return nf + ns + 1; }
  bool fluid(i32 ix) const { return fluidLeft ? ix <= nf + 1 : ix >= ns + 2; }
  double lambda(i32 ix) const { return fluid(ix) ? 1.0 : 4.0; }
};
inline constexpr double kWallDx = 0.25;

inline hc::MgStructSpec wallGrid(const WallSpec& w, std::int32_t ranks = 1) {
  hc::MgStructSpec sp;
  sp.calc = {w.nf + w.ns, 1, 1};
  sp.width = {static_cast<float>(kWallDx), 1.0f, 1.0f};
  if (w.fluidLeft) {
    sp.solid = {{w.nf + 2, 1, 1}, {w.last(), 1, 1}};
  } else {
    sp.solid = {{2, 1, 1}, {w.ns + 1, 1, 1}};
  }
  sp.NoSD = {ranks, 1, 1};
  return sp;
}

// The wall's conductivity, patch (its box clipped to the property CVs, as the grid reader
// leaves it), held ends and a uniform start.
inline void setWall(PairBox& b, const WallSpec& w) {
  hc::acInitVariant(b.c.cas.MatPropValue.e.at(0), 4.0f);  // "Cond"
  const i32 C = w.fluidLeft ? w.nf + 1 : w.ns + 2;
  const hc::StkRange& r = b.c.stk.R[0];
  if (C >= r.IPF && C <= r.IPL) {
    b.interfacePatch({C, 1, 1}, {C, 1, 1}, w.fluidLeft ? 2 : 1);
  } else {
    b.interfacePatch({0, 0, 0}, {0, 0, 0}, w.fluidLeft ? 2 : 1);
    b.c.cas.Patches.e.back().active = 0;
  }
  const i32 tgEnd = 1, tsEnd = 2;
  std::vector<std::array<i32, 3>> tg, ts;
  (w.fluid(2) ? tg : ts).push_back({2, 1, 1});
  (w.fluid(w.last()) ? tg : ts).push_back({w.last(), 1, 1});
  b.holdAfterAssembly(tg, ts);
  for (i32 ix = b.c.les.IDF[0]; ix <= b.c.les.IDL[0]; ++ix)
    b.phi(tgEnd, ix) = b.phi(tsEnd, ix) = 0.5;
  for (const i32 iphi : {tgEnd, tsEnd}) {
    if (2 >= b.c.les.IDF[0]) b.phi(iphi, 2) = 0.0;
    if (w.last() <= b.c.les.IDL[0]) b.phi(iphi, w.last()) = 1.0;
  }
}

// The exact temperature at the centre of CV ix: one heat flux through the resistances between
// the centres, half a CV of each side's material per step.
inline double wallExact(const WallSpec& w, i32 ix) {
  const auto R = [&](i32 to) {
    double r = 0;
    for (i32 j = 2; j < to; ++j) r += 0.5 * kWallDx / w.lambda(j) + 0.5 * kWallDx / w.lambda(j + 1);
    return r;
  };
  return R(ix) / R(w.last());
}

// The temperature of CV ix: TG in fluid CVs, TS in solid CVs.
inline double wallTemp(PairBox& b, const WallSpec& w, i32 ix) {
  return b.phi(w.fluid(ix) ? 1 : 2, ix);
}

}  // namespace couplebox
