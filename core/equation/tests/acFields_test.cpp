// The field tables, model arrays and unstructured work arrays a case gets (the allocation
// registries), the options settled with them, the phase aliases of the work arrays, the model
// checks and the helpers that read the fields (test catalogue: text N reads "C<N>").
#include "core/equation/acFields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/acModel.h"
#include "core/equation/uskWork.h"
#include "core/run/acMain.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The standard variables' index fields, as the PHI reader sets them.
void setIndexes(AcCase& s) {
  const std::pair<const char*, std::int32_t AcPhiIndex::*> idx[] = {
      {"PF", &AcPhiIndex::IPF},     {"UGX", &AcPhiIndex::IUGX}, {"UGY", &AcPhiIndex::IUGY},
      {"UGZ", &AcPhiIndex::IUGZ},   {"TG", &AcPhiIndex::ITG},   {"TS", &AcPhiIndex::ITS},
      {"WDIS", &AcPhiIndex::IWDIS}, {"VOF", &AcPhiIndex::IVOF}, {"HG", &AcPhiIndex::IHG}};
  s.PhiIdx = AcPhiIndex{};
  for (const auto& [name, member] : idx)
    for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i)
      if (s.PhiINFO(i).Name == name) s.PhiIdx.*member = i;
}

// A property row of flow material 1: a constant, or a formula when no value is given.
struct Prop {
  std::string name;
  std::optional<float> value;
};

const std::vector<Prop> kVofConstants = {
    {"Dens.FLU", 1}, {"Dens.GAS", 1}, {"Visc.FLU", 1}, {"Visc.GAS", 1}};
// What the free surface needs with TG.
const std::vector<Prop> kVofThermal = {
    {"Cond.GAS", 1}, {"Cond.FLU", 1}, {"CP.GAS", 1}, {"CP.FLU", 1}};

// A serial case of the variables, flow material 1 with the property rows, on a structured
// block of NX x NY x NZ CVs held whole (or, unstructured, on the ranges of `usk`).
struct FieldCase {
  HcContext c;
  FieldCase(const Lines& vars, const std::vector<Prop>& props = {},
            std::array<std::int32_t, 3> n = {6, 5, 1}) {
    hctest::setup(c);
    AcCase& s = c.cas;
    s.PhiINFO.e.assign(vars.size(), {});
    s.PhiINFO.allocated = true;
    for (std::size_t i = 0; i < vars.size(); ++i) s.PhiINFO.e[i].Name = vars[i];
    setIndexes(s);
    s.Main.NoPHI = s.PhiINFO.size();
    s.Main.NoFMat = 1;
    s.FlowMat.e = {"Water"};
    for (const Prop& p : props) {
      s.MatPropName.e.push_back(p.name);
      s.MatPropValue.e.emplace_back();
      if (p.value) {
        acInitVariant(s.MatPropValue.e.back(), *p.value);
      } else {
        s.MatPropValue.e.back().kind = cf::VariantKind::MyTable;
      }
      s.MatIndex.e.push_back(1);
      s.PropIndex.e.push_back(static_cast<std::int16_t>(s.MatPropName.size()));
    }
    s.Main.NX = n[0];
    s.Main.NY = n[1];
    s.Main.NZ = n[2];
    c.stk.g.NX = n[0];
    c.stk.g.NY = n[1];
    c.stk.g.NZ = n[2];
    for (int d = 0; d < 3; ++d) {
      c.stk.R[d].IDF = 1;
      c.stk.R[d].IDL = n[d];
      c.stk.R[d].IVF = 1;
      c.stk.R[d].IVL = n[d] + 1;
    }
  }
  void unsteady(TimeScheme scheme = TimeScheme::TTS_IMPLICIT) {
    c.cas.Main.isSteady = false;
    c.model.TemporalSheme = scheme;
  }
  void unstructured(const UskRanges& r) {
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.cas.Main.TypeMesh = 3;
    c.uskr = r;
  }
  Lines modelArrays() {
    acAllocFields(c);
    return c.marr.reg.names;
  }
};

const Lines kStkAlways = {"StkFVEDebug", "Porous", "stAUX", "stWork3D",
                          "Grad_X",      "Grad_Y", "Grad_Z"};

template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Which arrays a structured case gets, in their order: time levels, flow, heat capacity and
// enthalpy (constant or tabled CP, species), the wall distance, the free surface of a flat case.
TEST(AcAllocModelArrays, StructuredMatrix) {
  struct Case {
    const char* name;
    Lines vars;
    std::vector<Prop> props;
    std::int32_t scheme;  // 0 steady
    Lines model, fields;
  };
  const Lines flow = {"PF", "UGX", "UGY"};
  const Case cases[] = {
      {"steady", flow, {}, 0, kStkAlways + Lines{"RhoG", "NuG", "DDifG"}, {"F8"}},
      {"unsteady",
       flow,
       {},
       1,
       {"StkFVEDebug", "Porous", "PorousOld", "stAUX", "stWork3D", "Grad_X", "Grad_Y", "Grad_Z",
        "RhoG", "RhoGold", "NuG", "DDifG"},
       {"F8", "F8OLD"}},
      {"three-level",
       flow,
       {},
       2,
       {"StkFVEDebug", "Porous", "PorousOld", "PorousOld_2", "stAUX", "stWork3D", "Grad_X",
        "Grad_Y", "Grad_Z", "RhoG", "RhoGold", "RhoGold_2", "NuG", "DDifG"},
       {"F8", "F8OLD", "F8OLD_2"}},
      {"TG, constant CP",
       flow + Lines{"TG"},
       {{"CP", 4180}},
       0,
       kStkAlways + Lines{"RhoG", "NuG", "LamdaG", "DDifG", "CpG"},
       {"F8"}},
      {"TG, tabled CP",
       flow + Lines{"TG"},
       {{"CP", std::nullopt}},
       1,
       {"StkFVEDebug", "Porous", "PorousOld", "stAUX", "stWork3D", "Grad_X", "Grad_Y", "Grad_Z",
        "RhoG", "RhoGold", "NuG", "LamdaG", "DDifG", "CpG", "HHG", "HHGold"},
       {"F8", "F8OLD"}},
      {"TG, no CP at all",
       flow + Lines{"TG"},
       {},
       0,
       kStkAlways + Lines{"RhoG", "NuG", "LamdaG", "DDifG", "CpG", "HHG"},
       {"F8"}},
      {"two species, constant CP",
       flow + Lines{"TG", "C1", "C3"},
       {{"CP.C1", 1000}, {"CP.C3", 2000}},
       1,
       {"StkFVEDebug", "Porous", "PorousOld", "stAUX", "stWork3D", "Grad_X", "Grad_Y", "Grad_Z",
        "RhoG", "RhoGold", "NuG", "LamdaG", "DDifG", "CoCP"},
       {"F8", "F8OLD"}},
      {"two species, one tabled CP",
       flow + Lines{"TG", "C1", "C3"},
       {{"CP.C1", 1000}, {"CP.C3", std::nullopt}},
       1,
       {"StkFVEDebug", "Porous", "PorousOld", "stAUX", "stWork3D", "Grad_X", "Grad_Y", "Grad_Z",
        "RhoG", "RhoGold", "NuG", "LamdaG", "DDifG", "CoCP", "CoHH", "CoHHold"},
       {"F8", "F8OLD"}},
      {"two species, one without CP, one tabled",
       flow + Lines{"TG", "C1", "C3"},
       {{"CP.C3", std::nullopt}},
       0,
       kStkAlways + Lines{"RhoG", "NuG", "LamdaG", "DDifG", "CoCP", "CoHH"},
       {"F8"}},
      {"WDIS without USE_LDIS",
       flow + Lines{"WDIS"},
       {},
       0,
       {"StkFVEDebug", "Porous", "stAUX", "stWork3D", "LDIS", "Grad_X", "Grad_Y", "Grad_Z", "RhoG",
        "NuG", "DDifG"},
       {"F8"}},
      {"no velocities", {"TG"}, {{"CP", 1}}, 0, kStkAlways, {"F8"}},
      {"flat VOF",
       flow + Lines{"VOF"},
       kVofConstants,
       1,
       {"StkFVEDebug", "Porous", "PorousOld", "stAUX", "stWork3D", "Grad_X", "Grad_Y", "Grad_Z",
        "RhoG", "RhoGold", "NuG", "DDifG", "FracVOFX", "FracVOFY", "stVOF_GRADX", "stVOF_GRADY",
        "MapVOFCV"},
       {"F8", "F8OLD"}},
  };
  for (const Case& k : cases) {
    FieldCase t(k.vars, k.props);
    if (k.scheme != 0) t.unsteady(static_cast<TimeScheme>(k.scheme));
    EXPECT_EQ(t.modelArrays(), k.model) << k.name;
    EXPECT_EQ(t.c.fields.reg.names, k.fields) << k.name;

    // Everything is released once; a second release finds nothing.
    acFreeModelArrays(t.c);
    EXPECT_TRUE(t.c.marr.reg.names.empty()) << k.name;
    EXPECT_TRUE(t.c.marr.s.Porous.empty()) << k.name;
    EXPECT_TRUE(t.c.marr.s.stAUX.empty()) << k.name;
    acFreeModelArrays(t.c);
    EXPECT_TRUE(t.c.marr.reg.names.empty()) << k.name;
    acFreeFields(t.c.fields);
    EXPECT_TRUE(t.c.fields.reg.names.empty()) << k.name;
  }

  // The wall-distance array without WDIS only when asked for; user variables get F4.
  FieldCase ldis({"PF", "UGX"});
  ldis.c.cas.SpeDat.l = {{"USE_LDIS"}, {true}};
  ldis.c.cas.Main.NoUSER = 2;
  ldis.modelArrays();
  EXPECT_TRUE(ldis.c.marr.reg.has("LDIS"));
  EXPECT_EQ(ldis.c.fields.reg.names, (Lines{"F8", "F4"}));
  EXPECT_EQ(ldis.c.fields.F4.hi(3), 2);
  EXPECT_EQ(ldis.c.views.F8.n, 2);  // the table variants read the new fields
}

// Shapes and contents right after the allocation: tables over the held CVs with their column
// count, zero-filled mark arrays; of the free-surface model's own arrays the vertex table over
// the vertex ranges, released once.
TEST(AcAllocModelArrays, StructuredShapes) {
  FieldCase t({"PF", "UGX", "UGY", "TG", "VOF", "C1", "C2"},
              kVofConstants + kVofThermal + std::vector<Prop>{{"CP.C1", 1}, {"CP.C2", 1}});
  t.unsteady();
  // The model check refuses VOF with species; the allocation itself does not.
  t.modelArrays();
  const AcStkModelArrays& a = t.c.marr.s;
  EXPECT_EQ(a.stAUX.hi(3), 11);
  EXPECT_EQ(a.stAUX.size(), 6 * 5 * 1 * 11);
  EXPECT_EQ(a.CoCP.hi(3), 2);
  EXPECT_EQ(a.StkFVEDebug.size(), 7u);
  for (const std::int32_t v : a.MapVOFCV.span()) EXPECT_EQ(v, 0);
  AcVOFArrays vof;
  acAllocVOFArrays(t.c, vof);
  EXPECT_EQ(vof.reg.names, (Lines{"VertexF8", "stVOF_A2V", "stVOF_SMO", "stVOF_CURV", "stVOF_NORMX",
                                  "stVOF_NORMY", "MapFacetVOF"}));
  EXPECT_EQ(vof.VertexF8.size(), 7 * 6 * 2 * 2);
  EXPECT_EQ(vof.VertexF8.upper(), (std::array<std::int32_t, 4>{7, 6, 2, 2}));
  for (const std::int32_t v : vof.MapFacetVOF.span()) EXPECT_EQ(v, 0);
  acFreeVOFArrays(vof);
  EXPECT_TRUE(vof.reg.names.empty());
  EXPECT_TRUE(vof.VertexF8.empty());
  acFreeVOFArrays(vof);
  EXPECT_TRUE(vof.reg.names.empty());
  EXPECT_TRUE(a.FracVOF[2].empty());
  EXPECT_FALSE(a.FracVOF[1].empty());
  const StkModelArrays views = acStkModelViews(t.c.marr.s);
  EXPECT_EQ(views.Porous.hi, (std::array<std::int32_t, 3>{6, 5, 1}));
  EXPECT_EQ(views.FracVOFZ.data, nullptr);
}

// The unstructured arrays follow from the ranges alone: cells IpCVF..IpCVL, faces 1..M + 1, the
// global L2 arrays over the whole grid on the holding process, a direction of one background
// column without its L2 arrays.
TEST(AcAllocModelArrays, UnstructuredFromRanges) {
  UskRanges r;
  r.IpCVF = 3;
  r.IpCVL = 12;
  r.IFXYZ_P = 20;
  r.IFBS_L = 25;
  r.NoCells = 40;
  r.NoNodes = 30;
  r.NFX = 4;
  r.NFY = 3;
  r.NFZ = 1;
  FieldCase t({"PF", "UGX", "UGY", "VOF", "TG"},
              kVofConstants + kVofThermal + std::vector<Prop>{{"VOF_TSAT", 373}, {"VOF_DHSAT", 1}});
  t.unstructured(r);
  t.unsteady();
  t.c.cas.Main.NoL2Model = 1;
  t.c.usk.NoFaceFS = 4;
  EXPECT_EQ(t.modelArrays(),
            (Lines{"UskFVEDebug", "UskFVEInfoIter", "Porous",    "PorousOld", "clAUX",
                   "clWork3D",    "clInt3D",        "RhoG",      "NuG",       "DDifG",
                   "RhoGold",     "LamdaG",         "AlfaL2",    "TL2",       "TL2_X",
                   "AlfaL2_X",    "TL2_Y",          "AlfaL2_Y",  "CpG",       "HHG",
                   "HHGold",      "fcFracVOF",      "clMapVOFCV"}));
  EXPECT_EQ(t.c.fields.reg.names, (Lines{"usF8", "usF8OLD", "usFBV", "usTG_FS", "clGrad",
                                         "clgradcor", "clVEC?", "clVEC?", "clVEC?"}));
  const AcUskModelArrays& a = t.c.marr.u;
  EXPECT_EQ(a.Porous.lo(0), 3);
  EXPECT_EQ(a.Porous.size(), 10);
  EXPECT_EQ(a.clAUX.size(), 110);
  EXPECT_EQ(a.clInt3D.size(), 30);
  EXPECT_EQ(a.fcFracVOF.hi(0), 26);
  EXPECT_EQ(a.TL2.lo(0), 1);
  EXPECT_EQ(a.TL2.hi(0), 40);
  // The free-surface model's own arrays, with the phase-change sums of TG with VOF_TSAT.
  AcVOFArrays vof;
  acAllocVOFArrays(t.c, vof);
  EXPECT_EQ(vof.reg.names,
            (Lines{"clVOF_SMO", "clVOF_A2V", "clVOF_CURV", "clVOF_GRAD", "clVOF_QSUM_CV",
                   "clVOF_MASS_CV", "clVOF_QSUM_PRE_CV", "clMapFacetVOF", "ndVOF"}));
  EXPECT_EQ(vof.ndVOF.size(), 30);
  EXPECT_EQ(vof.clVOF_GRAD.size(), 30);
  EXPECT_EQ(a.UskFVEInfoIter.at(0).CellID.size(), 2000u);
  const AcFields& f = t.c.fields;
  EXPECT_EQ(f.usF8.size(), 10 * 5);
  EXPECT_EQ(f.usFBV.hi(0), 26);
  EXPECT_EQ(f.clgrad.size(), 3 * 10 * 5);

  // On another process the global arrays cover its own cells; NFZ 1 keeps out the Z arrays.
  FieldCase other({"PF", "UGX"});
  r.IsGlobalHolder = false;
  other.unstructured(r);
  other.c.cas.Main.NoL2Model = 1;
  other.modelArrays();
  EXPECT_EQ(other.c.marr.u.TL2.lo(0), 3);
  EXPECT_EQ(other.c.marr.u.TL2.hi(0), 12);
  EXPECT_FALSE(other.c.marr.reg.has("TL2_Z"));
  acFreeModelArrays(other.c);
  EXPECT_TRUE(other.c.marr.reg.names.empty());
  EXPECT_FALSE(other.c.marr.u.clInt3D.allocated());
}

// The allocator family: an unwanted array stays unallocated; an empty range still allocates;
// the releasers leave an unallocated array alone.
TEST(UskAllocators, FamilyRules) {
  HcContext c;
  hctest::setup(c);
  StkRegistry reg;
  UskRanges r;  // no cells, no faces
  cf::Array<double, 2> a;
  EXPECT_FALSE(uskAllocCellArrayR8(c, reg, r, "clA", a, false));
  EXPECT_FALSE(a.allocated());
  EXPECT_TRUE(uskAllocCellArrayR8(c, reg, r, "clA", a, true));
  EXPECT_TRUE(a.allocated());  // over no cells, and allocated all the same
  EXPECT_EQ(a.size(), 0);
  cf::Array<float, 2> t;
  r.IpCVL = 4;
  r.IFBS_L = 2;
  EXPECT_TRUE(uskAllocFaceTableR4(c, reg, r, "fcT", t, 3, true));
  EXPECT_EQ(t.hi(0), 3);
  EXPECT_EQ(t.hi(1), 3);
  t(3, 2) = 5;
  EXPECT_EQ(t.data()[2 + 3], 5.0f);
  EXPECT_EQ(reg.names, (Lines{"clA", "fcT"}));
  uskFreeCellArrayR8(reg, "clA", a);
  uskFreeCellArrayR8(reg, "clA", a);
  uskFreeCellTableR4(reg, "fcT", t);
  EXPECT_TRUE(reg.names.empty());
}

// Options settled with the tables.
TEST(AcAllocFields, Options) {
  UskRanges r;
  r.IpCVL = 4;
  struct Grad {
    std::optional<std::string> text;
    std::int32_t method;
  };
  for (const Grad& g : {Grad{"lsm", 2}, Grad{" LSM ", 2}, Grad{"GG", 1}, Grad{std::nullopt, 2}}) {
    FieldCase t({"PF"});
    t.unstructured(r);
    if (g.text) t.c.cas.SpeDat.c = {{"ModelCALC_GRAD"}, {*g.text}};
    acAllocFields(t.c);
    EXPECT_EQ(t.c.fields.ModelCALC_GRAD, g.method) << g.text.value_or("absent");
  }

  // Coupled TG/TS: flow and structure materials, no porous model; the special datum can
  // switch it off; on the unstructured grid only when TG or TS is solved by HYPRE or KIVA.
  struct Coupled {
    const char* name;
    bool unstructured;
    std::int32_t NoSMat, NoFSModel;
    std::optional<bool> datum;
    const char* solverTS;
    bool coupled;
  };
  for (const Coupled& k : {
           Coupled{"structured", false, 1, 0, std::nullopt, "*", true},
           Coupled{"no structure", false, 0, 0, std::nullopt, "*", false},
           Coupled{"porous model", false, 1, 1, std::nullopt, "*", false},
           Coupled{"switched off", false, 1, 0, false, "*", false},
           Coupled{"unstructured, default solver", true, 1, 0, std::nullopt, "*", false},
           Coupled{"unstructured, KIVA", true, 1, 0, std::nullopt, "KIVA  ", true},
           Coupled{"unstructured, kiva", true, 1, 0, std::nullopt, "kiva", false},
           Coupled{"unstructured, HYPRE switched off", true, 1, 0, false, "HYPRE", false},
       }) {
    FieldCase t({"TG", "TS"});
    if (k.unstructured) t.unstructured(r);
    t.c.cas.Main.NoSMat = k.NoSMat;
    t.c.cas.Main.NoFSModel = k.NoFSModel;
    t.c.cas.PhiINFO(2).LESSolver = k.solverTS;
    if (k.datum) t.c.cas.SpeDat.l = {{"IsCoupledSolveTGS"}, {*k.datum}};
    acAllocFields(t.c);
    EXPECT_EQ(t.c.fields.IsCoupledSolveTGS, k.coupled) << k.name;
  }

  // The contact-resistance flag: a source of a structure variable on a patch of kind 7.
  FieldCase cr({"TG", "TS"});
  cr.c.cas.PhiINFO(2).Phase = 5;
  cr.c.cas.Patches.e.resize(2);
  cr.c.cas.Patches(2).Type = 7;
  cr.c.cas.Main.NoSource = 2;
  cr.c.cas.VSource.e = {{2, 1, {}, {}}, {1, 2, {}, {}}};
  acAllocFields(cr.c);
  EXPECT_FALSE(cr.c.fields.IsContRes);
  cr.c.cas.VSource(2).IPATCH = 2;
  acFreeFields(cr.c.fields);
  acFreeModelArrays(cr.c);
  acAllocFields(cr.c);
  EXPECT_TRUE(cr.c.fields.IsContRes);
}

// The PF options of the initial state: InclFacePF only with cut cells; IsUPCoefFVE true when
// absent.
TEST(AcInitState, PressureOptions) {
  for (const bool cut : {false, true}) {
    FieldCase t({}, {}, {1, 1, 1});
    t.c.cas.Main.IsCUTCELL = cut;
    t.c.cas.SpeDat.l = {{"InclFacePF", "ComprsPF"}, {true, true}};
    t.c.cas.SpeDat.r = {{"AlfaPF_CDS"}, {0.25f}};
    acAllocFields(t.c);
    acInitState(t.c);
    EXPECT_EQ(t.c.fields.InclFacePF, cut);
    EXPECT_TRUE(t.c.fields.ComprsPF);
    EXPECT_EQ(t.c.fields.AlfaPF_CDS, 0.25f);
    EXPECT_TRUE(t.c.fields.IsUPCoefFVE);
  }
}

TEST(AcCellPhaseFraction, ClippedValue) {
  UskRanges r;
  r.IpCVL = 5;
  FieldCase t({"PF", "VOF"}, kVofConstants);
  t.unstructured(r);
  acAllocFields(t.c);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {nan, -0.2, 1.3, 0.4, 0.0};
  for (std::int32_t i = 1; i <= 5; ++i) t.c.fields.usF8(i, 2) = values[i - 1];
  EXPECT_EQ(acCellPhaseFraction(t.c, 1), 0.0);
  EXPECT_EQ(acCellPhaseFraction(t.c, 2), 0.0);
  EXPECT_EQ(acCellPhaseFraction(t.c, 3), 1.0);
  EXPECT_EQ(acCellPhaseFraction(t.c, 4), 0.4);
  EXPECT_EQ(acCellPhaseFraction(t.c, 5), 0.0);
}

TEST(AcPhiUsesHypre, SolverCellsAndCoupling) {
  FieldCase t({"TG", "TS"});
  t.c.cas.PhiINFO(1).LESSolver = "HYPRE ";
  t.c.cas.PhiINFO(2).LESSolver = "hypre";
  EXPECT_FALSE(acPhiUsesHypre(t.c, 1));  // no cell on this process
  t.c.stk.VolStruct = 1;
  EXPECT_TRUE(acPhiUsesHypre(t.c, 1));
  EXPECT_FALSE(acPhiUsesHypre(t.c, 2));
  EXPECT_FALSE(acPhiUsesHypre(t.c, 0));
  t.c.fields.IsCoupledSolveTGS = true;
  EXPECT_FALSE(acPhiUsesHypre(t.c, 1));
}

// ---- model checks ---------------------------------------------------------------------------

struct Check {
  const char* name;
  Lines vars;
  std::array<std::int32_t, 3> n;
  std::int32_t scheme;  // 0 steady
  std::int32_t NoFMat;
  bool termo;
  Lines console;  // empty: passes
};

TEST(AcCheckModel, ForbiddenCombinations) {
  const Lines vof = {"PF", "UGX", "UGY", "VOF"};
  const auto named = [](const char* text) {
    return Lines{"C1", "C19", std::string(":") + text, "!!!"};
  };
  const Check cases[] = {
      {"VOF steady first",
       vof + Lines{"C1"},
       {5, 5, 1},
       0,
       1,
       false,
       named("VOF and IsSteady = .TRUE.")},
      {"VOF three-level",
       vof,
       {5, 5, 1},
       2,
       1,
       false,
       named("VOF and TemporalSheme == TTS_3LEVEL")},
      {"VOF with species",
       vof + Lines{"C1"},
       {5, 5, 1},
       1,
       1,
       false,
       named("VOF and NoUseConc /= 0")},
      {"VOF unsteady", vof, {5, 5, 1}, 1, 1, false, {}},
      {"species three-level", {"PF", "UGX", "UGY", "C1"}, {5, 5, 1}, 2, 1, false, {}},
      {"thermo-diffusion, two species, one material",
       {"PF", "UGX", "UGY", "C1", "C2"},
       {5, 5, 1},
       0,
       1,
       true,
       {}},
      {"thermo-diffusion, two flow materials",
       {"PF", "UGX", "UGY", "C1", "C2"},
       {5, 5, 1},
       0,
       2,
       true,
       named("Thermo(baro)diffusion: NoUseConc <> 2 or NoFMAT <> 1")},
      {"thermo-diffusion, one species",
       {"PF", "UGX", "UGY", "C1"},
       {5, 5, 1},
       0,
       1,
       true,
       named("Thermo(baro)diffusion: NoUseConc <> 2 or NoFMAT <> 1")},
      {"flow in x and z without UGX, UGZ",
       {"PF", "UGY"},
       {5, 1, 5},
       0,
       1,
       false,
       {"C1", "C123 \"UgZ\""}},
      {"flat x-y without UGZ", {"PF", "UGX", "UGY"}, {5, 5, 1}, 0, 1, false, {}},
      {"no flow, no velocities", {"TG"}, {5, 5, 5}, 0, 1, false, {}},
  };
  for (const Check& k : cases) {
    FieldCase t(k.vars, kVofConstants, k.n);
    if (k.scheme != 0) t.unsteady(static_cast<TimeScheme>(k.scheme));
    t.c.cas.Main.NoFMat = k.NoFMat;
    t.c.cas.SpeDat.l = {{"IsSrcConc_TERMO"}, {k.termo}};
    acReadModel(t.c);
    const hctest::Ended e = hctest::run([&] { acCheckModel(t.c); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// Step 1 on the unstructured grid counts the background columns.
TEST(AcCheckModel, UnstructuredColumns) {
  FieldCase t({"PF", "UGX", "UGY"}, {}, {1, 1, 1});
  t.unstructured(UskRanges{});
  t.c.cas.Main.NFZ = 3;
  acReadModel(t.c);
  const hctest::Ended e = hctest::run([&] { acCheckModel(t.c); });
  EXPECT_EQ(e.console, (Lines{"C1", "C123 \"UgZ\""}));
}

// The pressure correction's relaxation: 0 and NaN pass, -0.5 is refused with the name; WDIS is
// solved apart with 500 iterations whatever the case gave.
TEST(AcCheckModel, RelaxationAndWallDistance) {
  for (const float relax : {0.0f, std::nanf(""), -0.5f}) {
    FieldCase t({"PF", "UGX", "WDIS"}, {}, {5, 1, 1});
    t.c.cas.PhiINFO(1).Relax = relax;
    t.c.cas.PhiINFO(3).MaxIter = 20;
    acReadModel(t.c);
    const hctest::Ended e = hctest::run([&] { acCheckModel(t.c); });
    EXPECT_EQ(e.console, relax < 0 ? (Lines{"C1", "C151", "PF"}) : Lines{}) << relax;
    if (relax < 0) continue;  // the stop released the case tables
    const TPhiInfo& w = t.c.cas.PhiINFO(3);
    EXPECT_EQ(w.MaxIter, 500);
    EXPECT_EQ(w.Phase, 4);
    EXPECT_EQ(w.TypeDiff, 1);
    EXPECT_FALSE(w.LConv || w.LTrans || w.LTurb);
    EXPECT_TRUE(w.IsSolvedApart);
  }

  // The streamwise-periodic temperature mode needs TG and the periodic flow.
  FieldCase d({"PF", "UGX"}, {}, {5, 1, 1});
  d.c.cas.Src.DEV_MODE = 1;
  d.c.cas.Src.DEV_TG_MODE = 2;
  acCheckModel(d.c);
  EXPECT_EQ(d.c.cas.Src.DEV_TG_MODE, 0);
}

// ---- the work arrays of the unstructured equations -----------------------------------------

// Ranges of a flat grid: 20 cells, 30 inner and 18 boundary faces, 4 x 5 x 1 finest columns.
UskRanges flatRanges() {
  UskRanges r;
  r.IpCVL = 20;
  r.IFXYZ_P = 30;
  r.IFBS_L = 18;
  r.NoCells = 20;
  r.NoNodes = 42;
  r.NFX = 4;
  r.NFY = 5;
  r.NFZ = 1;
  return r;
}

const Lines kUskModelBase = {"UskFVEDebug", "UskFVEInfoIter", "Porous",
                             "clAUX",       "clWork3D",       "clInt3D"};
const Lines kUskFields = {"usF8", "usFBV", "clGrad", "clgradcor", "clVEC?", "clVEC?", "clVEC?"};
// The coefficient arrays every case gets (no pair), before the flow's.
const Lines kWorkAlways = {"fcDwork1", "fcDwork2", "fcDwork3",  "clApG",     "clApS",  "clRpG",
                           "clRpS",    "clFCOR",   "clCoef12G", "clCoef12S", "clGamG", "clGamSX",
                           "clGamSY",  "fcAposG",  "fcAnegG",   "fcAposS",   "fcAnegS"};
const Lines kWorkFlow = {"fcMflow",  "fcARG",           "clAPUXYZ",
                         "clMassCV", "clSourceMINUS_X", "clSourceMINUS_Y"};

// The three registries after the field set-up and the work arrays of the start-up, by case:
// time levels, PISO, no velocity, species, the free surface, contact resistance and the pair.
TEST(UskInitWorkArrays, RegistriesByCase) {
  struct Case {
    const char* name;
    Lines vars;
    std::vector<Prop> props;
    std::int32_t scheme;  // 0 steady
    Lines work, model, fields;
  };
  const Lines flow = {"PF", "UGX", "UGY"};
  const Lines flowModel = kUskModelBase + Lines{"RhoG", "NuG", "DDifG"};
  const Case cases[] = {
      {"2-D steady cavity", flow, {}, 0, kWorkAlways + kWorkFlow, flowModel, kUskFields},
      {"three-level",
       flow,
       {},
       2,
       kWorkAlways + Lines{"fcMflow", "clDrho_dtau", "fcARG", "clAPUXYZ", "clMassCV",
                           "clSourceMINUS_X", "clSourceMINUS_Y"},
       {"UskFVEDebug", "UskFVEInfoIter", "Porous", "PorousOld", "PorousOld_2", "clAUX", "clWork3D",
        "clInt3D", "RhoG", "NuG", "DDifG", "RhoGold", "RhoGold_2"},
       {"usF8", "usF8OLD", "usF8OLD_2", "usFBV", "clGrad", "clgradcor", "clVEC?", "clVEC?",
        "clVEC?"}},
      {"PISO",
       flow,
       {},
       0,
       kWorkAlways + kWorkFlow +
           Lines{"fcApos_UXYZ", "fcAneg_UXYZ", "clH_VECX", "clH_VECY", "clCorr_UGX", "clCorr_UGY"},
       flowModel,
       kUskFields},
      {"no velocity", {"TG"}, {{"CP", 1}}, 0, kWorkAlways, kUskModelBase, kUskFields},
      {"two species",
       flow + Lines{"TG", "C1", "C3"},
       {{"CP.C1", 1000}, {"CP.C3", 2000}},
       0,
       kWorkAlways + kWorkFlow + Lines{"fcCoFlux", "bsCoFlux"},
       flowModel + Lines{"LamdaG", "CoCP"},
       kUskFields},
      {"VOF",
       flow + Lines{"VOF"},
       kVofConstants,
       1,
       kWorkAlways + Lines{"fcMflow", "fcVolflow", "clDrho_dtau", "fcVolARG", "fcVolFlowBV",
                           "fcARG", "clAPUXYZ", "clMassCV", "clSourceMINUS_X", "clSourceMINUS_Y"},
       {"UskFVEDebug", "UskFVEInfoIter", "Porous", "PorousOld", "clAUX", "clWork3D", "clInt3D",
        "RhoG", "NuG", "DDifG", "RhoGold", "fcFracVOF", "clMapVOFCV"},
       {"usF8", "usF8OLD", "usFBV", "clGrad", "clgradcor", "clVEC?", "clVEC?", "clVEC?"}},
      {"contact resistance",
       {"TS"},
       {},
       0,
       kWorkAlways + Lines{"fcContRes"},
       kUskModelBase,
       kUskFields},
      {"pair",
       flow + Lines{"TG", "TS"},
       {{"CP", 1}},
       0,
       Lines{"fcDwork1", "fcDwork2", "fcDwork3", "clApG", "clApS", "clApZZ", "clRpG", "clRpS",
             "clRpZZ", "clFCOR", "clCoef12G", "clCoef12S", "clGamG", "clGamSX", "clGamSY",
             "fcAposG", "fcAnegG", "fcAposS", "fcAnegS"} +
           kWorkFlow,
       flowModel + Lines{"LamdaG", "CpG"},
       kUskFields},
  };
  for (const Case& k : cases) {
    FieldCase t(k.vars, k.props);
    t.unstructured(flatRanges());
    if (k.scheme != 0) t.unsteady(static_cast<TimeScheme>(k.scheme));
    AcCase& s = t.c.cas;
    s.IsPISO = std::string(k.name) == "PISO";
    if (std::string(k.name) == "contact resistance") {
      // A volume source of the structure temperature on a patch of type 7.
      s.PhiINFO(1).Phase = 5;
      s.Patches.e.assign(1, {});
      s.Patches(1).Type = 7;
      s.VSource.e.assign(1, {});
      s.VSource(1).IPATCH = 1;
      s.VSource(1).IPHI = 1;
      s.Main.NoSource = 1;
    }
    acAllocFields(t.c);
    uskInitWorkArrays(t.c);
    const UskWorkArrays& w = t.c.uskWork;
    EXPECT_EQ(w.reg.names, k.work) << k.name;
    EXPECT_EQ(t.c.marr.reg.names, k.model) << k.name;
    EXPECT_EQ(t.c.fields.reg.names, k.fields) << k.name;
    // Cells over IpCVF..IpCVL, faces over 1..M + 1, boundary faces over 1..IFBS_L + 1 with a
    // column per species; every value starts at 0.
    EXPECT_EQ(w.G.clAp.size(), 20) << k.name;
    EXPECT_EQ(w.G.fcApos.hi(0), 31) << k.name;
    if (w.fcVolFlowBV.allocated()) {
      EXPECT_EQ(w.fcVolFlowBV.hi(0), 19) << k.name;
    }
    if (w.bsCoFlux.allocated()) {
      EXPECT_EQ(w.bsCoFlux.size(), 19 * 2) << k.name;
      EXPECT_EQ(w.fcCoFlux.size(), 31 * 2) << k.name;
    }
    const std::pair<const char*, const cf::Array<float, 2>*> r4[] = {
        {"clGamG", &w.clGamG},
        {"fcVolFlowBV", &w.fcVolFlowBV},
        {"bsCoFlux", &w.bsCoFlux},
        {"fcContRes", &w.fcContRes}};
    for (const auto& [name, a] : r4)
      for (float v : a->span()) ASSERT_EQ(v, 0.0f) << k.name << " " << name;
    // The system starts on the flow set, the correction its own array.
    EXPECT_EQ(t.c.ules.clAp.data(), w.G.clAp.data()) << k.name;
    EXPECT_EQ(t.c.ules.clFCOR.data(), w.clFCOR.data()) << k.name;

    uskFreeWorkArrays(t.c);
    EXPECT_TRUE(t.c.uskWork.reg.names.empty()) << k.name;
    EXPECT_TRUE(t.c.ules.clAp.empty()) << k.name;
    uskFreeWorkArrays(t.c);  // a second release finds nothing
  }
}

// A direction of one finest-grid column borrows the structure diffusion array of another, and
// the release frees only the owners.
TEST(UskInitWorkArrays, BorrowedDiffusionArrays) {
  struct Case {
    std::array<std::int32_t, 3> NF;
    Lines own;
    std::array<int, 3> from;  // the direction whose array X, Y, Z use
  };
  const Case cases[] = {
      {{4, 5, 1}, {"clGamSX", "clGamSY"}, {0, 1, 0}},
      {{1, 5, 3}, {"clGamSY", "clGamSZ"}, {1, 1, 2}},
      {{1, 1, 3}, {"clGamSZ"}, {2, 2, 2}},
      {{4, 1, 3}, {"clGamSX", "clGamSZ"}, {0, 0, 2}},
  };
  for (const Case& k : cases) {
    HcContext c;
    hctest::setup(c);
    UskRanges r = flatRanges();
    r.NFX = k.NF[0];
    r.NFY = k.NF[1];
    r.NFZ = k.NF[2];
    UskWorkArrays w;
    w.need.NF = k.NF;
    UskLES L;
    uskInitWorkArrays(c, r, w, L);
    Lines gam;
    for (const std::string& n : w.reg.names)
      if (n.starts_with("clGamS")) gam.push_back(n);
    EXPECT_EQ(gam, k.own) << k.NF[0] << k.NF[1] << k.NF[2];
    for (int d = 0; d < 3; ++d) {
      EXPECT_EQ(w.clGamS(d).data(), w.clGamSXYZ[static_cast<std::size_t>(k.from[d])].data()) << d;
      EXPECT_TRUE(w.clGamS(d).allocated()) << d;
    }
    uskFreeWorkArrays(w, L);
    EXPECT_TRUE(w.reg.names.empty());
  }
}

// The arrays of the body-force model and the face-velocity time term, which the case model does
// not switch on yet, by their own conditions; a velocity component absent keeps its arrays out.
TEST(UskInitWorkArrays, BodyForceArrays) {
  HcContext c;
  hctest::setup(c);
  UskWorkArrays w;
  UskWorkNeeds& n = w.need;
  n.IsFlow = true;
  n.IsTimeRHIE_CHOW = n.ModelRHIE_CHOW = true;
  n.ThreeLevel = true;
  n.HasUG = {true, false, true};
  n.NF = {4, 5, 1};
  UskLES L;
  uskInitWorkArrays(c, flatRanges(), w, L);
  const Lines body =
      kWorkAlways +
      Lines{"fcMflow",          "fcVelFOLD_2",       "fcVelFTime",      "fcARG",
            "clAPUXYZ",         "clMassCV",          "clSourceMINUS_X", "clSourceMINUS_Z",
            "clForceMINUS_X",   "clForceMINUS_Z",    "clForcePLUS_X",   "clForcePLUS_Z",
            "fcForcePLUS_FACE", "fcForceMINUS_FACE", "clForceBAL"};
  EXPECT_EQ(w.reg.names, body);
  EXPECT_FALSE(w.clSourceMINUS[1].allocated());
  n.IsTimeRHIE_CHOW = false;  // the second time level of the face velocity needs the time term
  uskFreeWorkArrays(w, L);
  uskInitWorkArrays(c, flatRanges(), w, L);
  EXPECT_FALSE(w.reg.has("fcVelFOLD_2"));
  EXPECT_FALSE(w.reg.has("fcVelFTime"));
}

// The phase kinds point the aliases and the system at their set: 1 structure, 3 (and any other
// kind) flow, 4 and 5 the pair's diagonal with the flow or the structure faces, the second
// coefficient kept; 2 has none and stops with 507.
TEST(UskSetPhaseArrays, KindsPointAtTheirSets) {
  HcContext c;
  hctest::setup(c);
  UskWorkArrays w;
  w.need.IsPair = true;
  UskLES L;
  uskInitWorkArrays(c, flatRanges(), w, L);
  struct Ptrs {
    const double *Ap, *Rp, *Coef12, *Apos, *Aneg;
  };
  const auto now = [&] {
    return Ptrs{w.clApCur.data(), w.clRpCur.data(), w.clCoef12Cur.data(), w.fcAposCur.data(),
                w.fcAnegCur.data()};
  };
  const auto set = [](const UskCoefSet& s, const cf::Array<double, 2>& Coef12) {
    return Ptrs{s.clAp.data(), s.clRp.data(), Coef12.data(), s.fcApos.data(), s.fcAneg.data()};
  };
  struct Case {
    int kind;
    Ptrs want;
  };
  const Case cases[] = {
      {1, set(w.S, w.S.clCoef12)},
      {4,
       {w.ZZ.clAp.data(), w.ZZ.clRp.data(), w.S.clCoef12.data(), w.G.fcApos.data(),
        w.G.fcAneg.data()}},
      {3, set(w.G, w.G.clCoef12)},
      {5,
       {w.ZZ.clAp.data(), w.ZZ.clRp.data(), w.G.clCoef12.data(), w.S.fcApos.data(),
        w.S.fcAneg.data()}},
      {1, set(w.S, w.S.clCoef12)},
      {7, set(w.G, w.G.clCoef12)},
  };
  for (const Case& k : cases) {
    uskSetPhaseArrays(c, w, L, static_cast<hc::AcCoefSet>(k.kind));
    const Ptrs p = now();
    EXPECT_EQ(p.Ap, k.want.Ap) << k.kind;
    EXPECT_EQ(p.Rp, k.want.Rp) << k.kind;
    EXPECT_EQ(p.Coef12, k.want.Coef12) << k.kind;
    EXPECT_EQ(p.Apos, k.want.Apos) << k.kind;
    EXPECT_EQ(p.Aneg, k.want.Aneg) << k.kind;
    EXPECT_EQ(L.clAp.data(), p.Ap) << k.kind;
    EXPECT_EQ(L.clRp.data(), p.Rp) << k.kind;
    EXPECT_EQ(L.fcApos.data(), p.Apos) << k.kind;
    EXPECT_EQ(L.fcAneg.data(), p.Aneg) << k.kind;
    EXPECT_EQ(L.clAp.size(), 20u) << k.kind;
  }
  const hctest::Ended e = hctest::run([&] { uskSetPhaseArrays(c, w, L, hc::AcCoefSet::NoArrays); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C507", "Kind=2"}));
}

}  // namespace
