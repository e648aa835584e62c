// Text forms of the case tables for the tests and the test programs: one line per PHI record
// and one per variant, every field that a reader or a broadcast sets, so two processes (or a
// table and its expected copy) hold the same values exactly when their lines are equal.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/case/acCase.h"
#include "core/equation/acModel.h"

namespace hctest {

// A real with nine significant digits (a 32-bit real reads back the same).
inline std::string num(double v) {
  // The longest finite result, such as -1.23456789e-308, has 16 characters and fits with its
  // terminator. Doubles that differ only beyond the ninth digit print alike.
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// The fixed fields are written for every kind of variant, so a leftover name or value shows even
// where the kind does not use it. The records and the table follow only when the variant holds
// them.
inline std::string variantLine(const hc::TVariant& v) {
  std::string s = "kind=" + std::to_string(static_cast<int>(v.kind)) + " value=" + num(v.value) +
                  " name=[" + v.name + "] arg=" + std::to_string(v.TableArg) +
                  " points=" + std::to_string(v.TablePoints);
  // A list that is present but empty still writes its label, which keeps it distinct from an
  // absent one.
  if (v.CharCode) {
    s += " records=";
    // The brackets keep record borders and trailing blanks visible: [ab][c] and [a][bc] stay
    // different.
    for (const std::string& r : *v.CharCode) s += "[" + r + "]";
  }
  if (v.Table) {
    // The semicolon after each number separates 1;23; from 12;3;, which would otherwise read the
    // same.
    s += " table=";
    for (const float x : *v.Table) s += num(x) + ";";
  }
  return s;
}

// The eight flags form one unlabelled run, read by position: TFTTTTFF means solved, not restored,
// convection and all three diffusion flags on, LTrans and LTurb off. Adding or moving a flag
// shifts the letters behind it.
inline std::string phiLine(const hc::TPhiInfo& p) {
  const auto b = [](bool x) { return std::string(x ? "T" : "F"); };
  return "[" + p.Name + "][" + p.NamDiffX + "][" + p.NamDiffY + "][" + p.NamDiffZ + "][" +
         p.LESSolver + "] " + b(p.Solved) + b(p.Restored) + b(p.LConv) + b(p.LDifX) + b(p.LDifY) +
         b(p.LDifZ) + b(p.LTrans) + b(p.LTurb) + " Ppoint=" + std::to_string(p.Ppoint) +
         " Phase=" + std::to_string(p.Phase) + " TypeDiff=" + std::to_string(p.TypeDiff) +
         " MaxIter=" + std::to_string(p.MaxIter) +
         " TypeEndSweep=" + std::to_string(p.TypeEndSweep) +
         " FVESheme=" + std::to_string(p.FVESheme) + " MinValue=" + num(p.MinValue) +
         " MaxValue=" + num(p.MaxValue) + " Relax=" + num(p.Relax) + " Eps=" + num(p.Eps);
}

// The PHI table: per variable its record and its initial value, then the standard variables'
// numbers.
inline std::vector<std::string> phiLines(const hc::AcCase& s) {
  std::vector<std::string> out;
  // Indices are 1-based, and PhiINIT is read at each index of PhiINFO, so it needs at least as
  // many rows.
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    out.push_back(std::to_string(i) + " " + phiLine(s.PhiINFO(i)));
    out.push_back(std::to_string(i) + " Init " + variantLine(s.PhiINIT(i)));
  }
  // A number of 0 stands for a variable the case does not have, and it is printed too, so a
  // variable present on one side only shows up as a difference.
  const hc::AcPhiIndex& x = s.PhiIdx;
  out.push_back("IPF=" + std::to_string(x.IPF) + " IUGX=" + std::to_string(x.IUGX) +
                " IUGY=" + std::to_string(x.IUGY) + " ITG=" + std::to_string(x.ITG) +
                " IHG=" + std::to_string(x.IHG) + " IVOF=" + std::to_string(x.IVOF));
  return out;
}

// The special data of each kind (every row, spare ones included) and the user data.
inline std::vector<std::string> speLines(const hc::AcCase& s) {
  std::vector<std::string> out;
  // Works for every kind of table through the text function passed in. The names set the number of
  // rows and the values are read at the same index, so both lists must match in length. A second
  // real named Gap with 0.5 gives "R2 [Gap] 0.5".
  const auto rows = [&out](const char* kind, const auto& items, auto text) {
    for (std::size_t i = 0; i < items.names.size(); ++i)
      out.push_back(std::string(kind) + std::to_string(i + 1) + " [" + items.names[i] + "] " +
                    text(items.values[i]));
  };
  const cf::SpeDatTables& d = s.SpeDat;
  rows("R", d.r, [](float v) { return num(v); });
  rows("I", d.i, [](std::int32_t v) { return std::to_string(v); });
  rows("L", d.l, [](bool v) { return std::string(v ? "T" : "F"); });
  rows("C", d.c, [](const std::string& v) { return std::string("[") + v + "]"; });
  rows("V", d.v, [](const cf::SpeVec& v) { return num(v.x) + " " + num(v.y) + " " + num(v.z); });
  const hc::AcUserData& u = s.UserData;
  // IUDat sets the count; RUDat and CUDat are read in parallel and must be at least as long.
  for (std::size_t i = 0; i < u.IUDat.size(); ++i)
    out.push_back(std::string("U") + std::to_string(i + 1) + " " + std::to_string(u.IUDat[i]) +
                  " " + num(u.RUDat[i]) + " [" + u.CUDat[i] + "]");
  return out;
}

// The materials: names, case-wide values, property rows and enthalpy rows.
inline std::vector<std::string> materialLines(const hc::AcCase& s) {
  std::vector<std::string> out;
  // The leading letter tells the three name lists apart. The rows carry no number, so their order
  // in the output is what shows their place in the table.
  for (const std::string& n : s.FlowMat.e) out.push_back(std::string("F [") + n + "]");
  for (const std::string& n : s.StructMat.e) out.push_back(std::string("S [") + n + "]");
  for (const std::string& n : s.MatPropName.e) out.push_back(std::string("N [") + n + "]");
  out.push_back(std::string("P0=") + num(s.P0) + " T0=" + num(s.T0) + " DELTMIN=" + num(s.DELTMIN) +
                std::string(" IsCompressible=") + std::to_string(s.IsCompressible));
  for (const float h : s.H0G) out.push_back(std::string("H0G ") + num(h));
  // MatIndex and PropIndex are read beside MatPropValue, row by row, so one line ties a value to
  // its material and property; both need at least as many rows as the values.
  for (std::int32_t i = 1; i <= s.MatPropValue.size(); ++i)
    out.push_back(std::to_string(s.MatIndex(i)) + " " + std::to_string(s.PropIndex(i)) + " " +
                  variantLine(s.MatPropValue(i)));
  // Each row gets its own line with all its numbers, so a change in the number of rows shows as
  // well as a changed entry.
  for (const auto& h : s.HgId.e) {
    std::string l = "HgId";
    for (const std::int32_t r : h) l += std::string(" ") + std::to_string(r);
    out.push_back(l);
  }
  return out;
}

// The model settings.
inline std::vector<std::string> modelLines(const hc::AcModel& m) {
  std::vector<std::string> out;
  // Every slot up to kMaxConc is written whatever ConcCount says, so a leftover in an unused slot
  // makes the lines differ.
  for (int k = 0; k < hc::kMaxConc; ++k)
    out.push_back(std::string("C [") + m.ConcName[k] + "] " + std::to_string(m.ConcPhi[k]) + " " +
                  std::to_string(m.ConcNo[k]) + " " + num(m.ConcMolW[k]));
  const auto b = [](bool x) { return std::string(x ? "T" : "F"); };
  // Fifteen flags follow without labels and are told apart by position; the seventh letter, for
  // example, is IsVOFModel.
  out.push_back(std::to_string(m.ConcModel) + " [" + m.PropConcModel + "] " + b(m.IsWILKE_PABS) +
                b(m.IsConc) + b(m.IsFlow) + b(m.IsGALA) + b(m.IsSrcConc_TERMO) +
                b(m.IsSrcConc_BARO) + b(m.IsVOFModel) + b(m.IsVOFMassTransf) + b(m.IsSMO_VOFPROP) +
                b(m.IsCorrOutFlux) + b(m.IsDefferedCorrTSUI) + b(m.IsUseBetaF_UBbink) +
                b(m.IsCompressTerm) + b(m.IsUseRattnerZONE) + b(m.IsGlobalCourant));
  out.push_back(std::string("[") + m.SweepVOFModelID + "][" + m.ModelMassTransfVOF + "][" +
                m.VofForFMassID + std::string("][") + m.ModelVOF + "][" + m.ModelCurvVOF + "] " +
                std::to_string(m.NoSMO_VOF) + std::string(" ") + std::to_string(m.MAX_VOFCOR_ITER));
  // These values have no label either, one to a line: the tenth is CPGAS. The braced list needs
  // all its members to be of one type, so a double added here would not compile.
  for (const float v :
       {m.CriCourant, m.DensFLU, m.DensGAS, m.ViscFLU, m.ViscGAS, m.SigmaFG, m.CondFLU, m.CondGAS,
        m.CPFLU, m.CPGAS, m.VOF_TSAT, m.VOF_DHSAT, m.CenterVOFGravCX, m.CenterVOFGravCY,
        m.CenterVOFGravCZ, m.CoefVOF_MT_LEE, m.CoefCompressVOF, m.KgammaCICSAM, m.RelaxKLEINER})
    out.push_back(num(v));
  return out;
}

// The source and boundary tables with their DH rows, the internal sources and the porous
// models.
inline std::vector<std::string> sourceLines(const hc::AcCase& s) {
  std::vector<std::string> out;
  // Writes three lines per row: the patch, variable and DH values, then the two variants. The loop
  // follows the table's own length, not a count such as Main.NoBound, and reads DH at each index,
  // so DH needs at least as many rows.
  const auto table = [&](const char* name, const hc::CaseTable<hc::TSourceEntry>& t,
                         const hc::CaseTable<std::array<float, 8>>& DH) {
    for (std::int32_t i = 1; i <= t.size(); ++i) {
      std::string l = std::string(name) + " " + std::to_string(i) +
                      " IPATCH=" + std::to_string(t(i).IPATCH) +
                      " IPHI=" + std::to_string(t(i).IPHI) + " DH=";
      for (const float d : DH(i)) l += num(d) + ";";
      out.push_back(l);
      out.push_back("  Coef " + variantLine(t(i).Coef));
      out.push_back("  Value " + variantLine(t(i).Value));
    }
  };
  table("Source", s.VSource, s.DH_SRC);
  table("Bound", s.VBound, s.DH_BC);
  const hc::AcIntSources& r = s.Src;
  // The labels are shorter than the member names: PF and NU are the switches IsSrcTG_PF and
  // IsSrcTG_NU, and Cur is DevDPDZCur.
  out.push_back("Arx=" + std::to_string(r.ArxForce) + " g=" + num(r.AGravX) + "," + num(r.AGravY) +
                "," + num(r.AGravZ) + " DensArx=" + num(r.DensArx) + " TArx=" + num(r.TArx) +
                " PF=" + std::to_string(r.IsSrcTG_PF) + " NU=" + std::to_string(r.IsSrcTG_NU) +
                " DEV_MODE=" + std::to_string(r.DEV_MODE) + " DPDZ=" + num(r.DEV_DPDZ) +
                " TG_MODE=" + std::to_string(r.DEV_TG_MODE) + " MassRateID=" +
                std::to_string(r.ModelMassRateID) + " StepDPDZ=" + std::to_string(r.StepDPDZ) +
                " TZERO=" + std::to_string(r.WhatTZEROID) + " Cur=" + num(r.DevDPDZCur));
  out.push_back("MassRateZ " + variantLine(s.MassRateZ));
  for (std::int32_t i = 1; i <= s.FSmodel.size(); ++i) {
    const hc::TFSModel& f = s.FSmodel(i);
    // The cosine and sine are written beside the angle, so a copy that has the angle but other
    // values for these two is still told apart.
    out.push_back("FS " + std::to_string(i) + " [" + f.Name + "][" + f.NameVF + "][" + f.L2Name +
                  "] " + std::to_string(f.MassMode) + " " + std::to_string(f.RotDir) + " " +
                  num(f.RotAngle) + " " + num(f.RotSBody[0]) + "," + num(f.RotSBody[1]) + "," +
                  num(f.RotSBody[2]) + " " + num(f.ROTBCENTRE[0]) + "," + num(f.ROTBCENTRE[1]) +
                  "," + num(f.ROTBCENTRE[2]) + " " + num(f.CosRot) + " " + num(f.SinRot));
  }
  // The names set the count, and FSParamVal is read at the same index.
  for (std::int32_t i = 1; i <= s.FSParamName.size(); ++i)
    out.push_back("Param [" + s.FSParamName(i) + "] " + num(s.FSParamVal(i)));
  return out;
}

}  // namespace hctest
