// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") for [Porous Models]
// and [Turbulence]: the lines of [POROUS MODELS] and [TURBULENCE], the counts of [MAIN], the
// call lines the models add to the user code, and every finding of the two sections.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftools/tests/casebuild_run.h"

using cbtest::at;
using cbtest::CasebuildLineFindings;
using cbtest::kfile;
using cbtest::mainline;
using cbtest::repeat;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// Two porous models: Bundle, defined by its patch (structure material "*": corner 1, 2, 3,
// sizes 4, 6, 8), and Other, which a patch with a structure material only names.
const std::string kPorousPatches =
    "Box = Domain(10, Water)\n"
    "B1 = PATCH(B1, 9, 1, 2, 3, 4, 6, 8, *, Bundle)\n"
    "B2 = PATCH(B2, 9, 0, 0, 0, 1, 1, 1, Steel, Other)\n";

// The properties of the materials of the porous cases: the domain's water, and the steel of
// the patch that only names its model.
const std::string kWaterProps = "PROP(\"Water.Dens\") = 1000\n";
// Dynamic initialisation runs from top to bottom within one source file, so this must stay below
// kWaterProps, from which it is built, and above kFindings, whose texts are put together from it
// through porous().
const std::string kProps = kWaterProps + "PROP(\"Steel.Dens\") = 7800\n";

// The body of the Virt routines of the cases.
const std::string kVF = "[VF Face]\n  subroutine Face()\n  end subroutine Face\n";

}  // namespace

// Two texts without a porous model must give the same result, a bare header and three zero counts:
// one carries statements for unknown models, the other has no [Porous Models] header at all.
TEST(CasebuildPorous, CaseWithoutPorousPatchesWritesTheHeaderAlone) {
  // statements that would all be errors are not read; the section need not even be there
  const std::string bad =
      "MassMode(\"Nope\") = 9\nParam(\"Nope.x\") = zz\nInterFace(\"X\") = Y(1)\n";
  // The 16 characters erased are the header with its line break: 15 for the bracketed name and 1
  // for the newline. If kfile() stopped writing that header, find would return npos and erase
  // would throw std::out_of_range, so the case cannot go on unnoticed with an unchanged text.
  std::string without = kfile();
  without.erase(without.find("[Porous Models]\n"), 16);
  for (const std::string& text : {kfile({.porous = bad}), without}) {
    Sandbox sb("porous_none");
    sb.file("case.k", text);
    // The runs in these tests end with 2 when the input is accepted and with 8 when there is a
    // finding. ASSERT rather than EXPECT, because the files read next mean nothing after any other
    // code.
    ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    // The section comes back with its header as the first element, so a list of one line stands
    // for an empty section, and the indices used in the tests below count from the header at 0.
    EXPECT_EQ(cbtest::section(kid, "[POROUS MODELS]"), (Lines{"[POROUS MODELS]"}));
    EXPECT_EQ(mainline(kid, "NOFSMODEL"), "NOFSMODEL,0,0");
    EXPECT_EQ(mainline(kid, "NOFSPARAM"), "NOFSPARAM,0,0");
    EXPECT_EQ(mainline(kid, "NOL2MODEL"), "NOL2MODEL,0,0");
  }
}

TEST(CasebuildPorous, ParametersComeFirstThenTheModels) {
  Sandbox sb("porous_lines");
  // statement names matched by their leading characters (MassModeX, Interf, ParamZ), model
  // names without regard to letter case; Other's L2 model is written but not counted
  sb.file("case.k", kfile({.tail = kVF,
                           .patches = kPorousPatches,
                           .properties = kProps,
                           .porous = "Param(\"Bundle.LRow\") = 2 * 0.5\n"
                                     "MassMode(\"Bundle\") = 2.5\n"
                                     "MassModeX(\"Other\") = -0.4\n"
                                     "L2Model(\"Bundle\") = Tubes\n"
                                     "L2Model(\"other\") = Plates\n"
                                     "InterFace(\"Bundle\") = Internal(First)\n"
                                     "InterFace(\"BUNDLE\") = Virt(Face)\n"
                                     "Interf(\"Other\") = Internal(Mesh)\n"
                                     "ParamZ(\"Other.Pitch\") = MAX(1, 3)\n"
                                     "Unknown(\"Other\") = 5\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  // each model's lines as checked by hand: NAMEVF "$$VF" for the Virt routine that replaced
  // the first interface, ROTSBODY the corner and ROTBCENTRE half the sizes of Bundle's patch
  EXPECT_EQ(cbtest::section(kid, "[POROUS MODELS]"), (Lines{"[POROUS MODELS]",
                                                            "PARAMNAME,1,\"Bundle.LRow\"",
                                                            "PARAMVAL,1,1.00000",
                                                            "PARAMNAME,2,\"Other.Pitch\"",
                                                            "PARAMVAL,2,3.00000",
                                                            "NAME,1,\"Bundle\"",
                                                            "MASSMODE,1,3",
                                                            "NAMEVF,1,\"$$VF\"",
                                                            "L2NAME,1,\"Tubes\"",
                                                            "ROTANGLE,1,0.00000",
                                                            "ROTDIR,1,0",
                                                            "ROTSBODY.X,1,1.00000",
                                                            "ROTSBODY.Y,1,2.00000",
                                                            "ROTSBODY.Z,1,3.00000",
                                                            "ROTBCENTRE.X,1,2.00000",
                                                            "ROTBCENTRE.Y,1,3.00000",
                                                            "ROTBCENTRE.Z,1,4.00000",
                                                            "NAME,2,\"Other\"",
                                                            "MASSMODE,2,0",
                                                            "NAMEVF,2,\"Mesh\"",
                                                            "L2NAME,2,\"Plates\"",
                                                            "ROTANGLE,2,0.00000",
                                                            "ROTDIR,2,0",
                                                            "ROTSBODY.X,2,0.00000",
                                                            "ROTSBODY.Y,2,0.00000",
                                                            "ROTSBODY.Z,2,0.00000",
                                                            "ROTBCENTRE.X,2,0.00000",
                                                            "ROTBCENTRE.Y,2,0.00000",
                                                            "ROTBCENTRE.Z,2,0.00000"}));
  // The last field is the count. Both models and both parameters are counted, but of the two
  // L2NAME lines above only that of Bundle, the model its patch defines with the material "*".
  EXPECT_EQ(mainline(kid, "NOFSMODEL"), "NOFSMODEL,0,2");
  EXPECT_EQ(mainline(kid, "NOFSPARAM"), "NOFSPARAM,0,2");
  EXPECT_EQ(mainline(kid, "NOL2MODEL"), "NOL2MODEL,0,1");
  const Lines src = cbtest::readlines(sb.work() / "exezz" / "atempzz1.f90");
  // Exactly one call is wanted although Bundle has two InterFace statements: the replaced
  // Internal(First) must leave nothing behind. The model number is written three characters wide,
  // hence the two blanks before the 1.
  EXPECT_EQ(std::count(src.begin(), src.end(), "   CALL acSetFSmodelVirtual(  1,Face)"), 1);
}

// The numbers after the sizes in ROTPATCH, 3 and 30, come out as ROTDIR 3 and ROTANGLE 30. The
// centre is half of the sizes 2, 4, 6, which is 1, 2, 3, measured from the corner: the corner 1,
// 1, 1 is not added to it, and the rotation does not change it.
TEST(CasebuildPorous, RotatedPatchGivesAngleAndAxis) {
  Sandbox sb("porous_rot");
  sb.file("case.k",
          kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n",
                 .patches = "Box = Domain(10, Water)\n"
                            "R = ROTPATCH(R, 9, 1, 1, 1, 2, 4, 6, 3, 30, *, Turned)\n",
                 .properties = kWaterProps,
                 .porous = "InterFace(\"Turned\") = Exter(Ext)\nL2Model(\"Turned\") = L\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const Lines porous = cbtest::section(kid, "[POROUS MODELS]");
  // 13 lines are the header, the four lines NAME, MASSMODE, NAMEVF and L2NAME, and eight of
  // geometry. MASSMODE is there although the case has no MassMode statement. The check has to stop
  // the test, since the iterator and the index below would otherwise run past a shorter list.
  ASSERT_EQ(porous.size(), 13u);
  EXPECT_EQ(Lines(porous.begin() + 5, porous.end()),
            (Lines{"ROTANGLE,1,30.0000", "ROTDIR,1,3", "ROTSBODY.X,1,1.00000",
                   "ROTSBODY.Y,1,1.00000", "ROTSBODY.Z,1,1.00000", "ROTBCENTRE.X,1,1.00000",
                   "ROTBCENTRE.Y,1,2.00000", "ROTBCENTRE.Z,1,3.00000"}));
  // An Exter routine leaves the same "$$VF" mark as a Virt one; its own name, Ext, is looked for
  // in the generated source only.
  EXPECT_EQ(porous[3], "NAMEVF,1,\"$$VF\"");
  // an Exter interface: its call line and its declaration
  const Lines src = cbtest::readlines(sb.work() / "exezz" / "atempzz1.f90");
  EXPECT_NE(std::find(src.begin(), src.end(), "   CALL acSetFSmodelVirtual(  1,Ext)"), src.end());
  EXPECT_NE(std::find(src.begin(), src.end(), " EXTERNAL Ext"), src.end());
}

// A model name longer than 16 characters is kept to 16 by its patch; the statements that name
// it in full find it all the same.
TEST(CasebuildPorous, LongModelNamesFindTheirModel) {
  // TubeBundleOfBoiler has 18 characters, so the patch keeps TubeBundleOfBoil. A lookup that
  // compared the full name of a statement with the kept one would find no model and end in a
  // finding instead of code 2.
  Sandbox sb("porous_long");
  sb.file("case.k", kfile({.patches = "Box = Domain(10, Water)\n"
                                      "B = PATCH(B, 9, 0, 0, 0, 1, 1, 1, *, TubeBundleOfBoiler)\n",
                           .properties = kWaterProps,
                           .porous = "InterFace(\"TubeBundleOfBoiler\") = Internal(M)\n"
                                     "L2Model(\"TubeBundleOfBoiler\") = L\n"
                                     "Param(\"TubeBundleOfBoiler.Pitch\") = 2\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines porous = cbtest::section(cbtest::readlines(sb.work() / "t.kid"), "[POROUS MODELS]");
  // 15 lines: the header, two for the parameter, then the twelve of the single model, which
  // therefore starts at index 3.
  ASSERT_EQ(porous.size(), 15u);
  // The parameter keeps the model name as the statement spells it, in full; the cut to 16
  // characters shows in the NAME line only.
  EXPECT_EQ(porous[1], "PARAMNAME,1,\"TubeBundleOfBoiler.Pitch\"");
  EXPECT_EQ(porous[3], "NAME,1,\"TubeBundleOfBoil\"");
  EXPECT_EQ(porous[5], "NAMEVF,1,\"M\"");
  EXPECT_EQ(porous[6], "L2NAME,1,\"L\"");
}

// Lines come out in the order of the statements, with the key in capitals and the argument as
// second field, 0 when there is none. UGX is the second name in Used, hence SIGMATUR,2. Unlike a
// repeated InterFace, a second SigmaTur does not replace the first. The declared type decides the
// form of a value: the int Order turns 2.6 into 3, the log Wall turns Yes into T, and the quoted
// Model keeps its comma. The formula 1 + P is written with both operands before the operator.
TEST(CasebuildTurbulence, RoutinesSigmaTurAndDeclaredKeys) {
  Sandbox sb("turbulence_lines");
  sb.file("case.k",
          kfile({.phi = "Used(P, UGX)\n",
                 .tail = kVF,
                 .turbulence = "real(Cmu)\nint(Order)\nlog(Wall)\ncha(Model)\nvar(Ce)\n"
                               "TKEFun = nil\nTKEFun = NIL\n"
                               "SigmaTur(\"ugx\") = 0.9\nSigmaTur(\"UGX\") = MyForm(1 + P)\n"
                               "Cmu = 0.09\nOrder(2) = 2.6\nWall = Yes\nModel = \"k, eps\"\n"
                               "Ce = Virt(Face)\nTKEFun = Internal(KStd)\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  // nil writes nothing; the two SigmaTur statements address variable 2, each with its lines
  EXPECT_EQ(
      cbtest::section(kid, "[TURBULENCE]"),
      (Lines{"[TURBULENCE]", "SIGMATUR,2,0", "CONST,0,0.900000", "SIGMATUR,2,3", "NOBYTECODE,0,5",
             "           5                    ", "           0                    ",
             " c#1                            ", " p#P                            ",
             " o#+                            ", "CMU,0,9.000000E-02", "ORDER,2,3", "WALL,0,T",
             "MODEL,0,\"k, eps\"", "CE,0,1", "NAMESUBR,0,\"Face\"", "TKEFUN,0,\"KStd\""}));
}

// Both kinds of user routine must give the same line in the .kid and differ in the source alone:
// each is assigned to FTKEFUN by its name, and the Exter one needs an EXTERNAL declaration as
// well.
TEST(CasebuildTurbulence, UserRoutinesOfTKEFun) {
  const struct {
    const char* value;
    Lines calls;
    Lines decls;
  } cases[] = {
      {"Virt(Face)", {"   FTKEFUN => Face"}, {}},
      {"Exter(Kinetic)", {"   FTKEFUN => Kinetic"}, {" EXTERNAL Kinetic"}},
  };
  for (const auto& k : cases) {
    Sandbox sb("turbulence_routine");
    sb.file("case.k",
            kfile({.tail = kVF, .turbulence = std::string("TKEFun = ") + k.value + "\n"}));
    ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2) << k.value;
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    // Here the .kid holds only the "$$VF" mark, whereas the declared key Ce of the test above,
    // also set to Virt(Face), writes the routine's name in a NAMESUBR line.
    EXPECT_EQ(cbtest::section(kid, "[TURBULENCE]"), (Lines{"[TURBULENCE]", "TKEFUN,0,\"$$VF\""}));
    const Lines src = cbtest::readlines(sb.work() / "exezz" / "atempzz1.f90");
    for (const auto& l : k.calls) EXPECT_NE(std::find(src.begin(), src.end(), l), src.end()) << l;
    for (const auto& l : k.decls) EXPECT_NE(std::find(src.begin(), src.end(), l), src.end()) << l;
  }
}

// ---- findings ------------------------------------------------------------------------------

namespace {

// The rest of the case is complete, with both models, their materials and the routine Face, so
// that the statements passed in are the only source of a finding.
std::string porous(const std::string& statements) {
  return kfile(
      {.tail = kVF, .patches = kPorousPatches, .properties = kProps, .porous = statements});
}

// The default declares P alone, which is what makes SigmaTur("UGX") fail in the table below; a
// case that needs UGX has to pass its own phi.
std::string turbulence(const std::string& statements, const std::string& phi = "Used(P)\n") {
  return kfile({.phi = phi, .tail = kVF, .turbulence = statements});
}

// 254 call lines from the PHI variables, before the models add theirs.
const std::string k254 = "Used(P)\n" + repeat("Init(\"P\") = Exter(E)\n", 254);

// Each entry holds the sandbox name, the case text, the text that marks the reported line, and the
// rest of the message. The MassMode limits apply after rounding: 3.5 would be 4 and -0.5 would be
// -1, while 2.5 and -0.4 pass in the test above. The entries named 255th add one Exter to the 254
// calls of k254. In no_l2model neither model has an L2Model, yet only Bundle is reported. The last
// entry looks for "Cmu(" because "Cmu" alone also occurs in the declaration before it.
const cbtest::LineFinding kFindings[] = {
    {"massmode_model", porous("MassMode(\"Nope\") = 1\n"), "MassMode",
     "{Porous Models}: C70 \"Nope\""},
    {"l2model_model", porous("L2Model(\"Nope\") = L\n"), "L2Model",
     "{Porous Models}: C70 \"Nope\""},
    {"param_model", porous("Param(\"Nope.x\") = 1\n"), "Param", "{Porous Models}: C71 \"Nope\""},
    {"interface_model", porous("InterFace(\"Nope\") = Internal(M)\n"), "InterFace",
     "{Porous Models}: C71 \"Nope\""},
    {"massmode_range", porous("MassMode(\"Bundle\") = 3.5\n"), "MassMode",
     "{Porous Models}: C72 MassMode"},
    {"massmode_negative", porous("MassMode(\"Bundle\") = -0.5\n"), "MassMode",
     "{Porous Models}: C72 MassMode"},
    {"massmode_formula", porous("MassMode(\"Bundle\") = zz\n"), "MassMode", "{Porous Models}: C74"},
    {"param_formula", porous("Param(\"Bundle.x\") = 1 +\n"), "Param", "{Porous Models}: C74"},
    {"interface_qualifier", porous("InterFace(\"Bundle\") = Mesh(M)\n"), "InterFace",
     "{Porous Models}: C56 FS models"},
    {"interface_novf", porous("InterFace(\"Bundle\") = Virt(Nobody)\n"), "InterFace",
     "{Porous Models}: C54 \"Nobody\""},
    {"interface_255th",
     kfile({.phi = k254,
            .patches = kPorousPatches,
            .properties = kProps,
            .porous = "InterFace(\"Bundle\") = Exter(F)\n"}),
     "InterFace", "{Porous Models}: C55"},
    // found after the section: the line is the next header's, no section is named
    {"no_interface", porous("InterFace(\"Bundle\") = Internal(M)\nL2Model(\"Bundle\") = L\n"),
     "[Turbulence]", "C70 \"Other\""},
    {"no_l2model",
     porous("InterFace(\"Bundle\") = Internal(M)\nInterFace(\"Other\") = Internal(M)\n"),
     "[Turbulence]", "C162 \"Bundle\""},
    {"tkefun_qualifier", turbulence("TKEFun = Routine(R)\n"), "TKEFun",
     "{TURBULENCE}: C72 TKEFun !"},
    {"tkefun_novf", turbulence("TKEFun = Virt(Nobody)\n"), "TKEFun",
     "{TURBULENCE}: C54 \"Nobody\""},
    {"tkefun_255th", kfile({.phi = k254, .turbulence = "TKEFun = Exter(F)\n"}), "TKEFun",
     "{TURBULENCE}: C55"},
    {"sigmatur_variable", turbulence("SigmaTur(\"UGX\") = 1\n"), "SigmaTur",
     "{TURBULENCE}: SIGMATUR: PHI-variable \"UGX\" not found!"},
    {"sigmatur_variant", turbulence("SigmaTur(\"P\") = Table(1)\n"), "SigmaTur",
     "{TURBULENCE}: C72 Variant !"},
    {"undeclared", turbulence("Cmu = 0.09\n"), "Cmu", "{TURBULENCE}: C50 \"CMU\""},
    {"quoted_argument", turbulence("real(Cmu)\nCmu(\"a\") = 0.09\n"), "Cmu(",
     "{TURBULENCE}: C69 \"CMU\""},
};

}  // namespace

// One run for each entry of kFindings. The fixture comes from the shared header, and the entry's
// name also names the sandbox, so names should stay unique and fit for a folder.
TEST_P(CasebuildLineFindings, DiagnosticLines) {
  const cbtest::LineFinding& f = GetParam();
  Sandbox sb(f.name);
  sb.file("case.k", f.text);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  // The whole console output is compared, so exactly one error may appear. Many porous entries
  // also lack the interfaces and the L2 model; the equality shows that nothing is reported about
  // those once a statement has failed.
  EXPECT_EQ(r.out, sb.console({cbtest::error(at(f.text, f.line, f.rest))}));
}

// The entry name becomes the end of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants no duplicates, which limits what a new entry may be called.
INSTANTIATE_TEST_SUITE_P(Models, CasebuildLineFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

// The limits themselves: 254 call lines with those of the models.
TEST(CasebuildModelLimits, CallLine254IsAccepted) {
  // The limit is shared by the sections: 252 calls from Init, one from InterFace Exter(F) and one
  // from TKEFun Exter(T) make 254. Internal(M) must add no call, or the total would be 255 and the
  // run would end with C55. Other may go without an L2Model, since only Bundle needs one.
  Sandbox sb("models_254");
  const std::string phi = "Used(P)\n" + repeat("Init(\"P\") = Exter(E)\n", 252);
  sb.file("case.k", kfile({.phi = phi,
                           .patches = kPorousPatches,
                           .properties = kProps,
                           .porous = "InterFace(\"Bundle\") = Exter(F)\nL2Model(\"Bundle\") = L\n"
                                     "InterFace(\"Other\") = Internal(M)\n",
                           .turbulence = "TKEFun = Exter(T)\n"}));
  EXPECT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
}
