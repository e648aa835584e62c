// The PHI variables of the case model: reading [PHI Variables] and the SigmaTur statements of
// [Turbulence], writing the used lines, the settings and the statements no reader took, the
// turbulence variables of each model, the list operations, and the PHI sections of the K-file
// manual written back (hand-checked goldens, and compiled by casebuild as the manual's own).
#include "gui/preproc/model/TAPHI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ftools/tests/casebuild_run.h"
#include "model_test.h"

namespace {

using cwtest::Lines;

// The variables of the K-file text read as the loader reads them under the model.
struct Phis {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  // Members are built in declaration order, and this one takes the state, the macros and the
  // address of vf, so it must stay last.
  cw::TAPHIS phis{m.State, m.Macros, &vf};
  // The model is set before the section is read, which puts its variables ahead of those in the
  // used line. The macros are loaded first because setting texts may name them, and SigmaTur comes
  // last, when the list already holds the variables it refers to. The false argument keeps this
  // set-up from counting as a change by the user.
  explicit Phis(const std::string& text, int model = cw::trLAMINAR) {
    m.Open(text);
    phis.SetTurbulenceModel(model, false);
    phis.Read(m.File);
    phis.ReadTurbulence(m.File);
  }
  Lines Names() const {
    Lines n;
    for (const cw::TPHIEntry& e : phis.VarNames) n.push_back(e.Name);
    return n;
  }
  Lines Written() {
    Lines out;
    phis.WriteTo(out);
    return out;
  }
  Lines Turbulence() {
    Lines out;
    phis.WriteTurbulence(out);
    return out;
  }
};

// Each case reads a text under one turbulence model and compares the list with both written
// sections. The variables a model brings are left out of the used line, KSGS excepted, but still
// get their Relax lines. A setting at its default is left out, except Relax and an Eps or SigmaTur
// that the file stated. Statements that no variable takes follow the marker in their original
// wording.
TEST(TAPHIS, ReadsAndWritesTheSection) {
  const struct {
    const char* name;
    int model;
    // Keywords and quoted names may be in any letter case; a setting is written back with the
    // spelling its variable has in the list, so FVESheme("p") returns as FVESheme("P").
    std::string text;
    Lines names;
    // Settings are grouped by variable in a fixed order, whatever the order of the input. For TG
    // the file gives FVESheme, Init, MinValue, and the output is MinValue, Relax, Init, FVESheme,
    // with code 1 turned into FVES_UPWIND. A code with no identifier, such as 12, is written as
    // read.
    Lines written;
    // Empty unless the text states SigmaTur; a model's own defaults are not written here.
    Lines turbulence;
  } cases[] = {
      {"the model's variables first, relaxed by 0.8",
       cw::trKEWall,
       "[PHI Variables]\nused(P,UGX)\n",
       {"kTUR", "epsTUR", "P", "UGX"},
       {"used(P,UGX)", "Relax(\"kTUR\") = 0.8", "Relax(\"epsTUR\") = 0.8", "Relax(\"P\") = 1",
        "Relax(\"UGX\") = 1"},
       {}},
      {"a default is not written, Relax always",
       cw::trLAMINAR,
       "[PHI Variables]\nUsed(P)\nMaxIter(\"P\") = 20\nRelax(\"P\") = 1\n",
       {"P"},
       {"used(P)", "Relax(\"P\") = 1"},
       {}},
      {"a name twice is two variables",
       cw::trLAMINAR,
       "[PHI Variables]\nused(P,P)\n",
       {"P", "P"},
       {"used(P,P)", "Relax(\"P\") = 1", "Relax(\"P\") = 1"},
       {}},
      {"statements no reader takes are kept",
       cw::trLAMINAR,
       "[PHI Variables]\nUsed(P)\nRelax(\"XX\") = 0.5\nSolved(\"P\") = F\n"
       "TypeDiff(\"P\") = 1\nPhase(\"p\") = 4\n",
       {"P"},
       {"used(P)", "Relax(\"P\") = 1", "!--- Расширенные операторы ---", "Relax(\"XX\") = 0.5",
        "Solved(\"P\") = F", "TypeDiff(\"P\") = 1", "Phase(\"p\") = 4"},
       {}},
      {"turbulence variables no model declares stay in the used line",
       cw::trLAMINAR,
       "[PHI Variables]\nUsed(PF, KTUR)\n",
       {"PF", "KTUR"},
       {"used(PF,KTUR)", "Relax(\"PF\") = 1", "Relax(\"KTUR\") = 1"},
       {}},
      {"Eps and SigmaTur stated at their defaults are written",
       cw::trKEWall,
       "[PHI Variables]\nUsed(P)\nEps(\"P\") = 1e-5\n[Solver]\nEps = 1e-6\n[Turbulence]\n"
       "SigmaTur(\"kTUR\") = 1\nSigmaTur(\"epsTUR\") = 1.3\n",
       {"kTUR", "epsTUR", "P"},
       {"used(P)", "Relax(\"kTUR\") = 0.8", "Relax(\"epsTUR\") = 0.8", "Relax(\"P\") = 1",
        "Eps(\"P\") = 1e-5"},
       {"SigmaTur(\"kTUR\") = 1", "SigmaTur(\"epsTUR\") = 1.3"}},
      {"schemes and solvers by identifier or code, texts as read",
       cw::trLAMINAR,
       "[Macro Variables]\nmacro(T0)\nT0 = 300\n[PHI Variables]\nUsed(TG, P)\n"
       "FVESheme(\"TG\") = 1\nInit(\"TG\") = myForm(20+x*0.1)\nMinValue(\"TG\") = T0 - 300\n"
       "LESSolver(\"P\") = \"SPKT.GMRES\"\nFVESheme(\"p\") = FVES_TrueCD\nMaxIter(\"P\") = -5\n",
       {"TG", "P"},
       {"used(TG,P)", "MinValue(\"TG\") = T0 - 300", "Relax(\"TG\") = 1",
        "Init(\"TG\") = myForm(20+x*0.1)", "FVESheme(\"TG\") = FVES_UPWIND", "Relax(\"P\") = 1",
        "MaxIter(\"P\") = -5", "LESSolver(\"P\") = SPKT.GMRES", "FVESheme(\"P\") = FVES_TrueCD"},
       {}},
      {"texts that fail are kept",
       cw::trLAMINAR,
       "[PHI Variables]\nUsed(P)\nRelax(\"P\") = 2\nFVESheme(\"P\") = 12\n"
       "LESSolver(\"P\") = MYSOLVER\nInit(\"P\") = Spline(1, 2)\n",
       {"P"},
       {"used(P)", "Relax(\"P\") = 2", "Init(\"P\") = Spline(1, 2)", "LESSolver(\"P\") = MYSOLVER",
        "FVESheme(\"P\") = 12"},
       {}},
      {"six names of ten characters to a line",
       cw::trLAMINAR,
       "[PHI Variables]\nUsed(VARIABLE01, VARIABLE02, VARIABLE03, VARIABLE04, VARIABLE05, "
       "VARIABLE06, VARIABLE07)\n",
       {"VARIABLE01", "VARIABLE02", "VARIABLE03", "VARIABLE04", "VARIABLE05", "VARIABLE06",
        "VARIABLE07"},
       {"used(VARIABLE01,VARIABLE02,VARIABLE03,VARIABLE04,VARIABLE05,VARIABLE06)",
        "used(VARIABLE07)", "Relax(\"VARIABLE01\") = 1", "Relax(\"VARIABLE02\") = 1",
        "Relax(\"VARIABLE03\") = 1", "Relax(\"VARIABLE04\") = 1", "Relax(\"VARIABLE05\") = 1",
        "Relax(\"VARIABLE06\") = 1", "Relax(\"VARIABLE07\") = 1"},
       {}},
      {"KSGS stands in the used line",
       cw::trSgsKDES,
       "[PHI Variables]\nUsed(P)\n",
       {"KSGS", "P"},
       {"used(KSGS,P)", "Relax(\"KSGS\") = 1", "Relax(\"P\") = 1"},
       {}},
  };
  for (const auto& c : cases) {
    Phis p(c.text, c.model);
    EXPECT_EQ(p.Names(), c.names) << c.name;
    EXPECT_EQ(p.Written(), c.written) << c.name;
    EXPECT_EQ(p.Turbulence(), c.turbulence) << c.name;
    // Texts that cannot be evaluated, such as a Relax of 2, are kept silently and raise no
    // message.
    EXPECT_TRUE(p.m.Notifier.Errors.empty()) << c.name;
    // Reading must leave the flag clear, or opening a case would already make it look edited.
    EXPECT_FALSE(p.m.State.ProjectChanged) << c.name;
  }
}

// Setting texts are expressions that may use the case's macros. Relax gives 2*(0.25+0.1) = 0.7,
// and FVESheme gives 2*(0.25+0.75) = 2, which is then looked up as a scheme code. The remaining
// checks are the defaults of settings the text does not state.
TEST(TAPHIS, ReadValues) {
  Phis p(
      "[Macro Variables]\nmacro(a)\na = 0.25\n[PHI Variables]\nUsed(P)\n"
      "Relax(\"P\") = 2*(a+0.1)\nFVESheme(\"P\") = 2*(a+0.75)\n");
  const cw::TAPHI& phi = p.phis.GetPHI(0);
  // the whole value text, as casebuild reads numbers
  EXPECT_FLOAT_EQ(phi.Relax.Value, 0.7f);
  EXPECT_EQ(phi.FVESheme.GetIdent(), "FVES_POWER");
  EXPECT_EQ(phi.Eps.Value, 1e-5f);
  EXPECT_EQ(phi.MaxIter.Value, 20);
  EXPECT_EQ(phi.SigmaTur.Text, "1");
  EXPECT_EQ(phi.Init.Text, "0.0");
}

// Changing the model adds the variables it lacks at the end of the list and drops kTUR, epsTUR or
// omTUR when the new model has no use for them. Variables shared by both models keep their place,
// and P is not touched.
TEST(TAPHIS, TurbulenceModelsEnsureAndDropTheirVariables) {
  Phis p("[PHI Variables]\nUsed(P)\n", cw::trSgsKDES);
  EXPECT_EQ(p.Names(), (Lines{"KSGS", "P"}));
  p.phis.SetTurbulenceModel(cw::trKOM, true);
  // KSGS stays although the new model adds its own pair; it also survives each of the later
  // changes.
  EXPECT_EQ(p.Names(), (Lines{"KSGS", "P", "kTUR", "omTUR"}));
  EXPECT_TRUE(p.m.State.ProjectChanged);
  EXPECT_EQ(p.phis.GetPHI(3).Relax.Text, "0.8");
  p.phis.SetTurbulenceModel(cw::trKEAKN, true);
  // kTUR serves both models and stays, while omTUR goes and epsTUR takes its place at the end.
  EXPECT_EQ(p.Names(), (Lines{"KSGS", "P", "kTUR", "epsTUR"}));
  p.phis.SetTurbulenceModel(cw::trSgsLES, true);
  EXPECT_EQ(p.Names(), (Lines{"KSGS", "P"}));
  // a variable already in the list, in any letter case, is not added again
  Phis q("[PHI Variables]\nUsed(KTUR, P)\n", cw::trLAMINAR);
  // KTUR counts as the model's kTUR and keeps its own spelling, so only omTUR is appended.
  q.phis.SetTurbulenceModel(cw::trSST, true);
  EXPECT_EQ(q.Names(), (Lines{"KTUR", "P", "omTUR"}));
}

TEST(TAPHIS, ListOperations) {
  Phis p(
      "[PHI Variables]\nUsed(P, UGX)\nRelax(\"P\") = 0.3\nEps(\"P\") = 1e-4\n"
      "LESSolver(\"P\") = KIVA\nFVESheme(\"P\") = FVES_QUICK\nInit(\"P\") = 1e5\n");
  cw::testing::FakeList view;
  p.phis.SetGrid(&view);
  EXPECT_EQ(view.Captions(), (Lines{"P", "UGX"}));
  // Cells show the setting texts as read, so 1e-4 stays in that form; settings the file does not
  // state show their defaults, such as 20 iterations.
  EXPECT_EQ(view.Rows[0].SubItems,
            (Lines{"0.3", "1e-4", "20", "1e5", "-1e+30", "1e+30", "KIVA", "FVES_QUICK"}));
  // the dialog adds under "?": the row appended and selected
  EXPECT_EQ(p.phis.AddPHI("?", true), 2);
  EXPECT_TRUE(p.m.State.ProjectChanged);
  EXPECT_EQ(view.Captions(), (Lines{"P", "UGX", "?"}));
  EXPECT_EQ(view.SelectedIndex(), 2);
  // a rename in letter case alone changes nothing
  p.m.State.ProjectChanged = false;
  // Names are compared without letter case, so this is the same name and even the spelling stays
  // "P".
  p.phis.Rename(0, "p");
  EXPECT_EQ(p.phis.GetName(0), "P");
  EXPECT_FALSE(p.m.State.ProjectChanged);
  p.phis.Rename(2, "TG");
  EXPECT_EQ(p.phis.GetName(2), "TG");
  EXPECT_TRUE(p.m.State.ProjectChanged);
  // The caption is checked after this call, which brings the row in line with the renamed
  // variable.
  p.phis.UpdateRow(2);
  EXPECT_EQ(view.Rows[2].Caption, "TG");
  // delete acts on exactly one selected row
  view.Selected = {true, false, true};
  // Rows 0 and 2 are both selected, so nothing is deleted and the count stays 3.
  p.phis.DeleteSelected();
  EXPECT_EQ(p.phis.Count(), 3);
  view.Select(1);
  p.phis.DeleteSelected();
  EXPECT_EQ(p.Names(), (Lines{"P", "TG"}));
  EXPECT_EQ(view.Captions(), (Lines{"P", "TG"}));
  // remove leaves the view alone
  p.phis.Remove("tg");
  // Remove matched "tg" to TG by name; the view still has its two rows, so a caller showing the
  // list has to refresh it.
  EXPECT_EQ(p.Names(), Lines{"P"});
  EXPECT_EQ(view.Rows.size(), 2u);
}

TEST(TAPHIS, AMissingSectionLeavesTheListAsItWas) {
  Phis p("[Main]\n", cw::trKEWall);
  EXPECT_EQ(p.Names(), (Lines{"kTUR", "epsTUR"}));
  // With only the model's own variables in the list there is no used line at all, just their Relax
  // lines.
  EXPECT_EQ(p.Written(), (Lines{"Relax(\"kTUR\") = 0.8", "Relax(\"epsTUR\") = 0.8"}));
}

// --- the manual's PHI sections ---

std::string FileText(const std::string& path) {
  // Binary mode keeps line ends as they are, so a golden is compared byte for byte. A file that
  // cannot be opened gives an empty string rather than an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fenced K-file block of the manual that contains the text.
std::string ManualBlock(const std::string& inside) {
  // The text looked for must occur in the manual, inside a block that opens with the k fence,
  // because the positions below are all measured from it.
  const std::string doc = FileText(std::string(KV_SOURCE) + "/docs/kfile.md");
  const std::size_t at = doc.find(inside);
  // Searches backwards for the nearest opening fence; 5 is the length of that fence with its line
  // end, so the block starts on the line after it.
  const std::size_t begin = doc.rfind("```k\n", at) + 5;
  // The first fence after the text closes the block, and its position less the start gives the
  // length.
  return doc.substr(begin, doc.find("```", at) - begin);
}

// Ends the last line with a newline too, which the goldens must have as well.
std::string Joined(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

TEST(TAPHIS, TheManualsFirstCaseIsWrittenAsItsGolden) {
  Phis p(ManualBlock("Channel with a square block at Re 30."));
  EXPECT_EQ(Joined(p.Written()),
            FileText(std::string(KV_MODEL_TESTDATA) + "/kfile_first_case_phi.golden"));
}

TEST(TAPHIS, TheManualsPHISectionIsWrittenAsItsGoldenAndCompilesTheSame) {
  const std::string used = "Used(PF, UGX, UGY, TG)\n";
  const std::string fragment = ManualBlock("FVESheme(\"TG\") = 1");
  // The first line of the manual's fragment is dropped and the used line above takes its place, so
  // the variables are fixed here.
  const std::string section = used + fragment.substr(fragment.find('\n') + 1);
  const std::string macros = "macro(Uin)\nUin = 0.003\n";
  Phis p("[Macro Variables]\n" + macros + "[PHI Variables]\n" + section);
  const std::string written = Joined(p.Written());
  EXPECT_EQ(written, FileText(std::string(KV_MODEL_TESTDATA) + "/kfile_phi_section.golden"));
  // casebuild compiles the written section to the variables of the manual's own
  cbtest::Sandbox sb("cw_phi_manual");
  // Builds a whole K-file around the given PHI text, with the same macros each time, and returns
  // only the compiled variables, so a difference can come only from the PHI text.
  const auto kid = [&](const std::string& phi) {
    return cbtest::section(cbtest::compileok(sb, cbtest::kfile({.macros = macros, .phi = phi})),
                           "[PHI VARIABLES]");
  };
  const Lines manual = kid(section);
  // Guards the comparison below: two empty or cut-off results would also be equal.
  EXPECT_GT(manual.size(), 10u);
  EXPECT_EQ(kid(written), manual);
}

}  // namespace
