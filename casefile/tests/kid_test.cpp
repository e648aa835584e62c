// The compiled-case tables read back the golden files of testdata/kid: every line of every
// section is taken by a key of its table, the values are those the K-files give, and writing
// the records again through the same tables gives the same lines.
#include "casefile/kid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "casefile/models.h"
#include "casefile/phivar.h"
#include "casefile/spedat.h"
#include "casefile/uservar.h"
#include "casefile/variant.h"

namespace {

using Lines = std::vector<std::string>;

// A file that cannot be opened gives an empty list and no error. The tests then fail further on,
// when a section is not found.
Lines readlines(const std::string& path) {
  Lines out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// KV_TESTDATA is a macro set by the build, so the golden files are found whatever folder the test
// is run from.
Lines kidfile(const char* name) {
  return readlines(std::string(KV_TESTDATA) + "/kid/" + name);
}

// The lines a writer's items make.
Lines itemlines(const std::vector<cf::KidItem>& items) {
  Lines out;
  // An item with an empty key is a raw line, such as a table point, and goes out as it stands. Its
  // value must hold a string, since std::get throws on another alternative. A keyed item is put
  // together from key, index and value text.
  for (const auto& it : items)
    out.push_back(it.key.empty() ? std::get<std::string>(it.value)
                                 : cf::kidKeyLine(it.key, it.index, cf::kidValueText(it.value)));
  return out;
}

// Reads a section of fixed keys into a fresh record; every line must be one of its keys.
template <class R>
R readrecord(const std::vector<cf::KidSection>& sections, std::string_view name,
             std::span<const cf::KidField<R>> fields) {
  // The record starts from its default values, so a field without a line in the section keeps its
  // default.
  R r{};
  const cf::KidSection* s = cf::findKidSection(sections, name);
  // EXPECT is used with an explicit return because the ASSERT macros return without a value and so
  // do not compile in a function that returns a record.
  EXPECT_NE(s, nullptr) << name;
  if (s == nullptr) return r;
  for (const auto& l : s->lines) {
    cf::KidLine k;
    EXPECT_TRUE(cf::parseKidLine(l, k)) << l;
    // Keys of these sections belong to the one record of the case, so their index is 0. Numbered
    // lines, such as those of the PHI variables, are read by other functions.
    EXPECT_EQ(k.index, 0) << l;
    EXPECT_EQ(cf::readField(fields, k, r), cf::KidRead::Read) << l;
  }
  // written again, the record gives the section's lines
  EXPECT_EQ(itemlines(cf::recordItems(fields, r)), s->lines) << name;
  return r;
}

// What one golden file gives: its sections as raw lines, and beside them the records read from
// those lines. Tests that need a section without a record here look it up in sections themselves.
struct Fixture {
  std::vector<cf::KidSection> sections;
  cf::KidParall parall;
  cf::KidSolver solver;
  cf::KidControl control;
  cf::KidMain main;
  std::vector<cf::PHIVar> phi;
  cf::SpeDatTables spe;
};

// The sections are split first, since each reader below works on them. The checks here are
// EXPECTs, so a fixture is returned even after a failure. A test must therefore assert a list's
// size before it indexes into it.
Fixture readfixture(const char* name) {
  Fixture f;
  const Lines lines = kidfile(name);
  f.sections = cf::splitKidSections(lines);
  f.parall = readrecord<cf::KidParall>(f.sections, cf::kSectionParall, cf::kParallFields);
  f.solver = readrecord<cf::KidSolver>(f.sections, cf::kSectionSolver, cf::kSolverFields);
  f.control = readrecord<cf::KidControl>(f.sections, cf::kSectionControl, cf::kControlFields);
  f.main = readrecord<cf::KidMain>(f.sections, cf::kSectionMain, cf::kMainFields);
  const cf::KidSection* phi = cf::findKidSection(f.sections, cf::kSectionPHI);
  EXPECT_NE(phi, nullptr);
  if (phi != nullptr) {
    EXPECT_TRUE(cf::readPHI(phi->lines, f.phi));
    // The comparison covers order as well as content: the writer must give variables and keys in
    // the order of the file, with the same number format.
    EXPECT_EQ(itemlines(cf::phiItems(f.phi)), phi->lines);
  }
  EXPECT_TRUE(cf::readSpeDat(f.sections, f.spe));
  // The special data may be spread over several sections, so the whole run is compared at once.
  // Headers are put in front of each block's lines, which also checks the names and the order of
  // the blocks.
  Lines spe;
  for (const auto& b : cf::speDatBlocks(f.spe)) {
    spe.push_back(cf::kidHeader(b.section));
    for (const auto& l : itemlines(b.items)) spe.push_back(l);
  }
  Lines want;
  for (const auto& s : f.sections) {
    // Matching on part of the name takes in sections such as REAL SPEDATA whatever word stands in
    // front. If the file has none, want stays empty and the writer must give no block either.
    if (s.name.find("SPEDATA") == std::string::npos) continue;
    want.push_back(cf::kidHeader(s.name));
    want.insert(want.end(), s.lines.begin(), s.lines.end());
  }
  EXPECT_EQ(spe, want);
  return f;
}

// Returns a reference into f.phi, so the fixture must outlive it. The name is compared exactly,
// with case: the tests ask for "MELT", not "Melt".
const cf::PHIVar& phinamed(const Fixture& f, const std::string& name) {
  for (const auto& v : f.phi)
    if (v.name == name) return v;
  // A miss still has to return a reference. The static default record outlives the call, and
  // ADD_FAILURE marks the test as failed while it runs on.
  static const cf::PHIVar none;
  ADD_FAILURE() << "no PHI variable " << name;
  return none;
}

TEST(CaseFileGolden, SteadyCaseReadsBackThroughTheTables) {
  const Fixture f = readfixture("steady.kid");
  // the sections in their order
  Lines names;
  for (const auto& s : f.sections) names.push_back(s.name);
  // The outer parentheses are needed: without them the preprocessor would take the commas inside
  // the braces as separators of macro arguments.
  EXPECT_EQ(names, (Lines{"PARALL", "TIME GRID", "SOLVER", "CONTROL", "PHI VARIABLES",
                          "USER VARIABLES", "REAL SPEDATA", "BOUNDARY CONDITIONS", "SOURCES",
                          "FLOW MATERIALS", "STRUCT MATERIALS", "PROPERTIES", "POROUS MODELS",
                          "TURBULENCE", "User Data", "Internal Sources", "MAIN"}));
  // [Main] of steady.k
  const cf::KidMain& m = f.main;
  EXPECT_EQ(m.VarTitle, "Steady channel");
  EXPECT_EQ(m.NameStart, "Start/old");
  EXPECT_EQ(m.StartMode, 2);
  EXPECT_EQ(m.WayOfSolve, 3);
  EXPECT_EQ(m.TypeMesh, 1);
  EXPECT_TRUE(m.isSteady);
  EXPECT_TRUE(m.IsCycleBCX);
  EXPECT_FALSE(m.IsCycleBCY);
  EXPECT_FALSE(m.IsBinFormat);
  EXPECT_FALSE(m.IsSAveVTKbin);
  EXPECT_TRUE(m.IsSaveVTKRES);
  EXPECT_TRUE(m.IsSaveKVORRES);
  EXPECT_EQ(m.StepOutCP, 50);
  EXPECT_EQ(m.ModelCellToNodes, 2);
  // The counts announced in [Main] agree with the lists read below: 9 PHI variables and 1 real
  // special datum.
  EXPECT_EQ(m.NoPHI, 9);
  EXPECT_EQ(m.NoRSPEDAT, 1);
  EXPECT_EQ(m.NoISPEDAT, 0);
  EXPECT_EQ(m.TypeEndSweep, 3);
  // the structured grid of 4, 2 and 3 inner cells
  EXPECT_EQ(m.NX, 6);
  // Each direction counts two more than its inner cells: 4 + 2 = 6, 2 + 2 = 4 and 3 + 2 = 5.
  EXPECT_EQ(m.NY, 4);
  EXPECT_EQ(m.NZ, 5);
  EXPECT_EQ(m.CycleBC_ID_X, -1);
  // [Solver] and [Control]
  EXPECT_EQ(f.solver.MaxSweep, 250);
  EXPECT_EQ(f.solver.TimeSolution, 10.0f);
  EXPECT_EQ(f.solver.LESSolver, "AMG");
  EXPECT_EQ(f.solver.xpfZERO, 0.5f);
  EXPECT_EQ(f.control.TimeOutSweep, 0.5f);
  // Seven digits are the most the E form of the file holds (1.234567E+06), and 1234567 is below
  // 2^24, so the float is exact.
  EXPECT_EQ(f.control.MonX, 1234567.0f);
  EXPECT_EQ(f.control.NoDialogSweep, 5);
  EXPECT_EQ(f.parall.NoSubDomUS, 1);
  // [PHI Variables]
  ASSERT_EQ(f.phi.size(), 9u);
  const cf::PHIVar& p = phinamed(f, "P");
  // The comparison is exact, so the suffix f matters: the float nearest to 0.3 is not equal to the
  // double 0.3.
  EXPECT_EQ(p.relax, 0.3f);
  EXPECT_EQ(p.maxiter, -5);
  EXPECT_EQ(p.LESSolver, "BiCG");
  EXPECT_EQ(p.typeendsweep, 3);
  EXPECT_EQ(p.PhiINIT.Kind, cf::VariantKind::Const);
  EXPECT_EQ(p.PhiINIT.Value, 0.0f);
  const cf::PHIVar& ugx = phinamed(f, "UGX");
  EXPECT_EQ(ugx.PhiINIT.Value, 0.5f);
  EXPECT_EQ(ugx.FVESheme, 3);
  EXPECT_EQ(ugx.NamDiffX, "Visc");
  EXPECT_TRUE(ugx.WallFixNull);
  EXPECT_EQ(phinamed(f, "UGY").eps, 1.0e-3f);
  EXPECT_EQ(phinamed(f, "UGZ").NamDiffY, "Visc2");
  const cf::PHIVar& tg = phinamed(f, "TG");
  EXPECT_EQ(tg.TypeDiff, 2);
  EXPECT_EQ(tg.NamDiffX, "Pran");
  EXPECT_EQ(tg.PhiINIT.Value, 20.0f);
  const cf::PHIVar& c1 = phinamed(f, "C1");
  EXPECT_FALSE(c1.solved);
  EXPECT_EQ(c1.NamDiffX, "SC.C1");
  EXPECT_EQ(phinamed(f, "KTUR").minvalue, 1.0e-10f);
  EXPECT_EQ(phinamed(f, "MELT").Phase, 5);
  EXPECT_EQ(phinamed(f, "MELT").LESSolver, "*");  // no LESSOLVER line: the default
  // [Special Data]
  ASSERT_EQ(f.spe.r.count(), 1);
  EXPECT_EQ(f.spe.r.names[0], "Speed");
  EXPECT_EQ(f.spe.r.values[0], 0.25f);
}

TEST(CaseFileGolden, FormulasTablesAndRoutinesReadBack) {
  const Fixture f = readfixture("formulas.kid");
  EXPECT_EQ(f.main.VarTitle, "Formulas and tables");
  EXPECT_FALSE(f.main.isSteady);
  ASSERT_EQ(f.phi.size(), 4u);
  const cf::TVariant& p = phinamed(f, "P").PhiINIT;
  EXPECT_EQ(p.Kind, cf::VariantKind::MyForm);
  ASSERT_EQ(p.CharCode.size(), 9u);
  // Formula records keep their trailing blanks. The 5 visible characters, leading blank included,
  // and 27 blanks make 32, and a trimmed record would not compare equal.
  EXPECT_EQ(p.CharCode[5], " p#YP" + std::string(27, ' '));
  const cf::TVariant& tg = phinamed(f, "TG").PhiINIT;
  EXPECT_EQ(tg.Kind, cf::VariantKind::MyTable);
  EXPECT_EQ(tg.TableArg, cf::kTableArgX);
  // Points lie flat in one list, argument before value: (0, 300), (0.5, 350) and (1, 320).
  EXPECT_EQ(tg.Table, (std::vector<float>{0, 300, 0.5f, 350, 1, 320}));
  const cf::TVariant& hg = phinamed(f, "HG").PhiINIT;
  EXPECT_EQ(hg.TableArg, cf::kTableArgTG);
  EXPECT_EQ(hg.Table, (std::vector<float>{0, 1.5f, 100, 2.5f, 200, 3.5f}));  // heat.tab
  // [User Data]: one variant per declared var key
  const cf::KidSection* user = cf::findKidSection(f.sections, "User Data");
  ASSERT_NE(user, nullptr);
  // The rows must stand in the order of the file's key lines, because the loop below walks both
  // together.
  struct Want {
    const char* key;
    cf::VariantKind kind;
    const char* name;
  } const want[] = {
      {"HEAT", cf::VariantKind::Virt, "HeatSrc"},  {"FLUX", cf::VariantKind::Exter, "FluxSub"},
      {"WALL", cf::VariantKind::Exter, "FluxSub"}, {"PUMP", cf::VariantKind::Inter, "PumpCurve"},
      {"DENS", cf::VariantKind::MyTable, ""},      {"SPARE", cf::VariantKind::Const, ""}};
  // The cursor is shared: the loop steps over a variant's key line, and readVariant moves pos past
  // the lines that belong to the variant. The next round then starts on the next key line.
  std::size_t pos = 0;
  Lines again;
  for (const auto& w : want) {
    cf::KidLine k;
    ASSERT_TRUE(cf::parseKidLine(user->lines.at(pos++), k));
    EXPECT_EQ(k.key, w.key);
    // A new variant for each key, so that a name or table of the one before cannot pass for a
    // value just read.
    cf::TVariant v;
    ASSERT_TRUE(cf::readVariant(k, user->lines, pos, v)) << w.key;
    EXPECT_EQ(v.Kind, w.kind) << w.key;
    EXPECT_EQ(v.Name, w.name) << w.key;
    for (const auto& l : itemlines(cf::variantItems(k.key, k.index, v))) again.push_back(l);
  }
  // Nothing may be left over. A key in the file without a row in want would pass the loop
  // unnoticed and be caught here.
  EXPECT_EQ(pos, user->lines.size());
  EXPECT_EQ(again, user->lines);
}

TEST(CaseFileGolden, ModelsAndUserDataReadBack) {
  const Fixture f = readfixture("models.kid");
  // These counts are the sizes of the lists read below: 3 user variables, 1 user scalar, 2 porous
  // models and 2 porous parameters.
  EXPECT_EQ(f.main.NoUSER, 3);
  EXPECT_EQ(f.main.NoUSERSCAL, 1);
  EXPECT_EQ(f.main.NoFSModel, 2);
  EXPECT_EQ(f.main.NoFSParam, 2);
  EXPECT_EQ(f.main.NoL2Model, 1);
  // [USER VARIABLES]: every line taken by the table, written again the same
  const cf::KidSection* uv = cf::findKidSection(f.sections, cf::kSectionUserVars);
  ASSERT_NE(uv, nullptr);
  std::vector<cf::UserVar> vars;
  ASSERT_TRUE(cf::readUserVars(uv->lines, vars));
  ASSERT_EQ(vars.size(), 3u);
  Lines again;
  // The file numbers variables from 1 and the vector from 0, so vars[0] is written with index 1.
  for (std::size_t i = 0; i < vars.size(); ++i)
    for (const auto& l : itemlines(cf::userVarItems(vars[i], static_cast<std::int32_t>(i) + 1)))
      again.push_back(l);
  EXPECT_EQ(again, uv->lines);
  EXPECT_EQ(vars[0].name, "Heat");
  EXPECT_EQ(vars[0].phase, 5);
  EXPECT_EQ(vars[0].entrycalc, 65);
  EXPECT_EQ(vars[0].calc.Kind, cf::VariantKind::MyTable);
  EXPECT_EQ(vars[0].calc.TableArg, 2);  // TG
  EXPECT_FALSE(vars[1].saved);
  EXPECT_EQ(vars[1].entrycalc, 65);  // rcyl: the report and the start
  EXPECT_EQ(vars[1].calc.Kind, cf::VariantKind::NotDef);
  EXPECT_EQ(vars[2].SpeName, "TG");
  EXPECT_EQ(vars[2].entrycalc, 128);
  EXPECT_EQ(vars[2].IPHI, 2);
  // [USER SCALARS]
  const cf::KidSection* us = cf::findKidSection(f.sections, cf::kSectionUserScalars);
  ASSERT_NE(us, nullptr);
  std::vector<cf::UserScalar> scalars;
  ASSERT_TRUE(cf::readUserScalars(us->lines, scalars));
  ASSERT_EQ(scalars.size(), 1u);
  EXPECT_EQ(itemlines(cf::userScalarItems(scalars[0], 1)), us->lines);
  EXPECT_FALSE(scalars[0].restored);
  EXPECT_EQ(scalars[0].entrycalc, 64);
  EXPECT_EQ(scalars[0].calc.Value, 6.0f);
  // [POROUS MODELS]: the parameters first, then the models
  const cf::KidSection* po = cf::findKidSection(f.sections, cf::kSectionPorous);
  ASSERT_NE(po, nullptr);
  std::vector<cf::PorousModel> models;
  std::vector<cf::PorousParam> params;
  ASSERT_TRUE(cf::readPorous(po->lines, models, params));
  ASSERT_EQ(params.size(), 2u);
  ASSERT_EQ(models.size(), 2u);
  // The list still holds the lines of [USER VARIABLES], which would otherwise stand in front of
  // the porous ones.
  again.clear();
  for (std::size_t n = 0; n < params.size(); ++n)
    for (const auto& l :
         itemlines(cf::porousParamItems(params[n], static_cast<std::int32_t>(n) + 1)))
      again.push_back(l);
  // The models are written by one call for the whole list, while each parameter is passed with its
  // own number. Appending them after the parameters gives the order of the section.
  for (const auto& l : itemlines(cf::porousModelItems(models))) again.push_back(l);
  EXPECT_EQ(again, po->lines);
  EXPECT_EQ(params[1].name, "Other.Pitch");
  EXPECT_EQ(params[1].value, 0.25f);
  EXPECT_EQ(models[0].MASSMODE, 3);
  EXPECT_EQ(models[0].L2NAME, "Tubes");
  EXPECT_EQ(models[0].ROTSBODY_Z, 3.0f);
  EXPECT_EQ(models[0].ROTBCENTRE_Z, 4.0f);
  EXPECT_EQ(models[1].NAMEVF, "Mesh");
  // [TURBULENCE]: TKEFUN, then SigmaTur of TG (variable 2), then the declared key
  const cf::KidSection* tu = cf::findKidSection(f.sections, cf::kSectionTurbulence);
  ASSERT_NE(tu, nullptr);
  ASSERT_EQ(tu->lines.size(), 4u);
  cf::KidLine l;
  ASSERT_TRUE(cf::parseKidLine(tu->lines[0], l));
  cf::KidValue v;
  ASSERT_TRUE(cf::kidKeyIs(cf::kTurbTKEFun, l));
  ASSERT_TRUE(cf::readKidKeyValue(cf::kTurbTKEFun, l, v));
  EXPECT_EQ(std::get<std::string>(v), "KStd");
  ASSERT_TRUE(cf::parseKidLine(tu->lines[1], l));
  EXPECT_EQ(l.key, cf::kTurbSigmaTur);
  EXPECT_EQ(l.index, 2);
  std::size_t pos = 2;
  cf::TVariant sigma;
  ASSERT_TRUE(cf::readVariant(l, tu->lines, pos, sigma));
  EXPECT_EQ(sigma.Value, 0.85f);
}

TEST(CaseFileRecords, BadLinesOfTheUserAndPorousSections) {
  // Each case goes through both readers, with the answer expected of each. NAME is a key of both
  // sections, so in the first case it is PHASE that the porous reader refuses.
  const struct {
    Lines lines;
    bool uservars, porous;
  } cases[] = {
      {{"NAME,1,\"a\"", "PHASE,1,5"}, true, false},
      {{"NAME,0,\"a\""}, false, false},   // numbers start at 1
      {{"NAME,512,\"a\""}, false, true},  // 511 user variables at most
      {{"PHASE,1,five"}, false, false},   // a bad value
      {{"COLOUR,1,5"}, false, false},     // no key of either
      {{"CALC,1,7"}, false, false},       // no variant kind 7
      {{"PARAMNAME,1,\"m.x\"", "PARAMVAL,1,2.5"}, false, true},
  };
  for (const auto& c : cases) {
    std::vector<cf::UserVar> vars;
    EXPECT_EQ(cf::readUserVars(c.lines, vars), c.uservars) << c.lines.front();
    std::vector<cf::PorousModel> models;
    std::vector<cf::PorousParam> params;
    EXPECT_EQ(cf::readPorous(c.lines, models, params), c.porous) << c.lines.front();
  }
}

// ---- line forms ---------------------------------------------------------------------------

TEST(CaseFileLines, KeyLinesTakenApart) {
  // A line is cut at its first two commas and the rest is the value, quotes and further commas
  // included. So "K,3," has an empty value, while "K,1" lacks its second comma and is refused.
  struct Case {
    const char* line;
    bool ok;
    const char* key;
    int index;
    const char* value;
  } const cases[] = {
      {"MAXSWEEP,0,250", true, "MAXSWEEP", 0, "250"},
      {"NAME,12,\"  a, b\"", true, "NAME", 12, "\"  a, b\""},
      {"EMPTY,0,\"\"", true, "EMPTY", 0, "\"\""},
      {"K,3,", true, "K", 3, ""},
      {"NOCOMMA", false, "", 0, ""},
      {"K,1", false, "", 0, ""},
      {"K,x,1", false, "", 0, ""},
      {"K,,1", false, "", 0, ""},
      {",0,1", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    cf::KidLine l;
    ASSERT_EQ(cf::parseKidLine(c.line, l), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(l.key, c.key) << c.line;
    EXPECT_EQ(l.index, c.index) << c.line;
    EXPECT_EQ(l.value, c.value) << c.line;
  }
}

TEST(CaseFileLines, ValueTextsBothWays) {
  // Only the outer quotes are taken off a text. Quotes inside stand as they are, neither doubled
  // nor escaped.
  struct Case {
    const char* text;
    cf::KidType type;
    bool ok;
    cf::KidValue value;
  } const cases[] = {
      {"\"a, \"b\"\"", cf::KidType::Text, true, std::string("a, \"b\"")},
      {"\"\"", cf::KidType::Text, true, std::string()},
      {"\"open", cf::KidType::Text, false, {}},
      {"x\"y\"", cf::KidType::Text, false, {}},
      {"-17", cf::KidType::Int, true, std::int32_t{-17}},
      {"12.5", cf::KidType::Int, false, {}},
      {"1.234567E+06", cf::KidType::Real, true, 1234567.0f},
      {"-1.000000E+30", cf::KidType::Real, true, -1.0e30f},
      {"abc", cf::KidType::Real, false, {}},
      {"T", cf::KidType::Log, true, true},
      {"F", cf::KidType::Log, true, false},
      {"Y", cf::KidType::Log, false, {}},
  };
  for (const auto& c : cases) {
    cf::KidValue v;
    ASSERT_EQ(cf::readKidValue(c.text, c.type, v), c.ok) << c.text;
    if (c.ok) {
      // Comparing variants also compares which alternative is held, so an integer read where a
      // real is wanted would fail even with an equal number.
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // the writer's texts
  EXPECT_EQ(cf::kidValueText(cf::KidValue(std::string("  lead  "))), "\"  lead\"");
  EXPECT_EQ(cf::kidValueText(cf::KidValue(0.05f)), "5.000000E-02");
  // The plain form keeps six significant digits, so 123456.7 is rounded to 123457. and the
  // fraction is lost. The E form above keeps seven.
  EXPECT_EQ(cf::kidValueText(cf::KidValue(123456.7f)), "123457.");
  EXPECT_EQ(cf::kidValueText(cf::KidValue(std::int32_t{2147483647})), "2147483647");
  EXPECT_EQ(cf::kidValueText(cf::KidValue(false)), "F");
}

TEST(CaseFileLines, TextsAreCutToTheKeyWidthInCharacters) {
  cf::KidLine l;
  // The name has 20 letters of two bytes each in UTF-8. The width of 16 counts letters, so the
  // last 4 go; counted in bytes, only the first 8 letters would stay.
  ASSERT_TRUE(cf::parseKidLine("NAME,1,\"ДавлениеИТемпература\"", l));
  cf::PHIVar v;
  const cf::KidField<cf::PHIVar> name[] = {cf::kPHIFields[0]};
  // The record type is spelled out because template deduction does not convert an array to the
  // span parameter.
  ASSERT_EQ(cf::readField<cf::PHIVar>(name, l, v), cf::KidRead::Read);
  EXPECT_EQ(v.name, "ДавлениеИТемпера");  // 16 characters, 32 bytes
  // a key of no field leaves the record alone; a bad value is said so
  ASSERT_TRUE(cf::parseKidLine("PHASE,1,x", l));
  EXPECT_EQ(cf::readField<cf::PHIVar>(cf::kPHIFields, l, v), cf::KidRead::BadValue);
  ASSERT_TRUE(cf::parseKidLine("NOSUCHKEY,1,1", l));
  EXPECT_EQ(cf::readField<cf::PHIVar>(cf::kPHIFields, l, v), cf::KidRead::NoKey);
  // 4 is the value a new PHIVar starts with. Neither the bad value nor the unknown key has changed
  // it.
  EXPECT_EQ(v.Phase, 4);
}

TEST(CaseFileLines, MalformedVariantsAreRefused) {
  // Here the key line stands apart from the lines that follow it, so pos starts at 0 of rest,
  // unlike in a section, where it starts after the key line.
  const struct {
    const char* keyline;
    Lines rest;
  } cases[] = {
      {"V,0,7", {}},                          // no such kind
      {"V,0,0", {}},                          // CONST missing
      {"V,0,0", {"NAMESUBR,0,\"x\""}},        // another key
      {"V,0,3", {"NOBYTECODE,0,2", " c#1"}},  // fewer records than announced
      {"V,0,4", {"NOPOINTTABLE,0,1", "NOARGTABLE,0,-1", "1.0;2.0"}},  // no comma
      {"V,0,4", {"NOPOINTTABLE,0,-1", "NOARGTABLE,0,-1"}},
  };
  for (const auto& c : cases) {
    cf::KidLine k;
    ASSERT_TRUE(cf::parseKidLine(c.keyline, k));
    std::size_t pos = 0;
    cf::TVariant v;
    EXPECT_FALSE(cf::readVariant(k, c.rest, pos, v)) << c.keyline;
  }
}

}  // namespace
