// The case project: the values a loaded case takes and writes, the domain and the picking of
// the scene, and the load and save of whole K-files with what they keep and what they lose.
#include "gui/preproc/model/TAProject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "casefile/kfilecodes.h"
#include "ftools/tests/casebuild_run.h"
#include "model_test.h"

namespace {

namespace fs = std::filesystem;
using cwtest::Lines;

// A folder of its own, the context over the staged install tree and a fixed clock.
struct ProjectFixture {
  // The path depends on the process id alone, so the fixtures of one run share it one after
  // another. It is emptied first because some checks count or read what the folder holds.
  ProjectFixture() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    install.InstallDir = QString::fromStdString(cwtest::StageDir());
    context = std::make_unique<cw::CaseContext>(notifier, install);
    context->Clock = [] { return QDateTime(QDate(2026, 12, 28), QTime(10, 48, 16)); };
  }
  ~ProjectFixture() { fs::remove_all(dir); }

  // A project loaded from the text, saved as the file's own name.
  cw::TAProject& Load(const std::string& text, const std::string& name = "case.k") {
    cbtest::writefile(dir / name, text);
    // A second Load replaces the project, so the reference returned by an earlier one no longer
    // holds.
    project = cw::TAProject::Create(*context);
    EXPECT_NE(project, nullptr);
    EXPECT_TRUE(project->LoadFromFile((dir / name).string()));
    return *project;
  }
  std::string Saved(const std::string& name = "saved.k") {
    EXPECT_TRUE(project->SaveToFile((dir / name).string()));
    return cbtest::readbytes(dir / name);
  }
  // The body of a section of the saved lines, without its frame lines.
  Lines Section(const std::string& title) {
    // Collects from the project's own lines, not from a file on disk. The title is matched in its
    // exact letter case, bodies of sections with equal titles are joined, and an absent section
    // gives the same empty list as an empty one.
    Lines out;
    bool in = false;
    for (const std::string& l : project->SavedLines()) {
      if (!l.empty() && l[0] == '[') {
        in = l == "[" + title + "]";
        continue;
      }
      // Tests the start of the line alone: a line beginning with "!!===" is dropped, while the
      // marker "!--- Расширенные операторы ---" stays in the result.
      if (in && l.rfind("!!===", 0) != 0) out.push_back(l);
    }
    return out;
  }

  fs::path dir = fs::temp_directory_path() / ("cw_project_" + std::to_string(::getpid()));
  cw::testing::RecordingNotifier notifier;
  gui::KvInstall install;
  // Members are destroyed in reverse order, so the project goes before the context it was created
  // on, and the context before the notifier and the install record.
  std::unique_ptr<cw::CaseContext> context;
  std::unique_ptr<cw::TAProject> project;
};

// A cylindrical or Cartesian case of the axes: RIN 1 and XR length 2, YFI of the length, ZZ 4.
std::string Axes(const std::string& mesh, const std::string& yfi) {
  // The first argument of a zone is its length along the axis. RIN 1 and the XR length 2 give the
  // outer radius 3 that the cylindrical sizes below are built from.
  return "[Main]\nTypeMesh = " + mesh +
         "\n[XR Grid]\nRIN = 1\nzone(2,4,1,ASYM)\n[YFI Grid]\nzone(" + yfi +
         ",4,1,ASYM)\n[ZZ Grid]\nzone(4,4,1,ASYM)\n";
}

// A vector lets EXPECT_EQ compare all four coordinates at once and print them on failure; the
// comparison is exact, without a tolerance.
std::vector<float> XYZW(const cw::TAPoint4& p) {
  return {p.x, p.y, p.z, p.w};
}

TEST(TAProject, ValuesDomainAndPicking) {
  const struct {
    const char* name;
    std::string text;
    std::function<void(ProjectFixture&, cw::TAProject&)> check;
  } cases[] = {
      {"only IsSteady: the written values and the model", "[Main]\nIsSteady = .True.\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         // The stated IsSteady does not come back, while five keys the text lacks are written with
         // their defaults.
         EXPECT_EQ(
             f.Section("Main"),
             (Lines{"VariantTitle = \"Kvor7qt Calculation\"", "PrefixResFiles = \"data\\Test\"",
                    "TypeMesh = TM_UnCartes", "WayOfSolve = WS_SIMPLE", "IsSaveVTKRES = .False."}));
         EXPECT_EQ(f.Section("Macro SUB"), Lines{"modeltur(trLAMINAR)"});
         // casebuild's values for absent keys, none of them written
         EXPECT_EQ(p.MaxSweep.Value, 100);
         EXPECT_EQ(p.TimeOutSweep.Value, 2.0f);
         EXPECT_EQ(p.AlgoSFC.GetIdent(), "SFC_NONE");
         EXPECT_EQ(
             f.Section("Unstructed Cartesian Grid"),
             (Lines{"MaxLevel = 3", "NoLayers = 2", "IsCUTCELL = .False.", "AlgoSFC = SFC_NONE"}));
         // MaxSweep is written with its default although the text has no [Solver] section.
         EXPECT_EQ(f.Section("Solver"), Lines{"MaxSweep = 100"});
         EXPECT_EQ(f.Section("Turbulence"), Lines{});
         EXPECT_TRUE(f.notifier.Errors.empty());
       }},
      {"MaxLevel 17 and NoLayers 0 keep the defaults and their texts; BS levels follow",
       "[Unstructed Cartesian Grid]\nMaxLevel = 17\nNoLayers = 0\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         // For a refused number the value and the text part: Value stays at the default 3, but the
         // text remains 17 and is what a save writes. Each of the two keys raises one error.
         EXPECT_EQ(p.MaxLevel.Value, 3);
         EXPECT_EQ(p.NoLayers.Value, 2);
         EXPECT_EQ(f.notifier.Errors.size(), 2u);
         EXPECT_EQ(
             f.Section("Unstructed Cartesian Grid"),
             (Lines{"MaxLevel = 17", "NoLayers = 0", "IsCUTCELL = .False.", "AlgoSFC = SFC_NONE"}));
       }},
      {"an absent BSLevel takes MaxLevel's value and is not written",
       "[Unstructed Cartesian Grid]\nMaxLevel = 5\nBSWallLevel = 5\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         EXPECT_EQ(p.BSLevel.Value, 5);
         // BSWallLevel equals MaxLevel just as BSLevel does, yet it is written because the text
         // states it. What decides is the statement, not the value.
         EXPECT_EQ(f.Section("Unstructed Cartesian Grid"),
                   (Lines{"MaxLevel = 5", "NoLayers = 2", "BSWallLevel = 5", "IsCUTCELL = .False.",
                          "AlgoSFC = SFC_NONE"}));
       }},
      {"keys of [Turbulence] and [Internal Sources] are written when stated",
       "[Turbulence]\nLinearKEPS = lkeDEFAULT\nSWeepBeforeKE = 100\n[Internal Sources]\n"
       "ArxForce = 1\nDEV_MassRateZ = 0.0\n",
       [](ProjectFixture& f, cw::TAProject&) {
         // The written order is the model's own: the text gives LinearKEPS first, the section puts
         // it second.
         EXPECT_EQ(f.Section("Turbulence"),
                   (Lines{"SWeepBeforeKE = 100", "LinearKEPS = lkeDEFAULT"}));
         // The number 1 comes back as the identifier ARX_User, whereas DEV_MassRateZ keeps its
         // text 0.0 and is written even though it is zero.
         EXPECT_EQ(f.Section("Internal Sources"),
                   (Lines{"ArxForce = ARX_User", "DEV_MassRateZ = 0.0"}));
       }},
      {"cylindrical, YFI of π/2: a quarter", Axes("TM_CYLIND", "1.5707963267948966"),
       [](ProjectFixture& f, cw::TAProject& p) {
         // DomainSize is the box around the sector: the outer radius 3 in x and y for a quarter,
         // and 4 in z. The axis then lies in the corner (0, 0).
         EXPECT_EQ(p.DomainSize, (std::array<float, 3>{3, 3, 4}));
         EXPECT_EQ(p.AxisCentre, (std::array<float, 2>{0, 0}));
         // DomainBox stays in the mesh's own coordinates: the start at radius RIN 1, then the axis
         // lengths, so its fourth number is XR's length 2 and not the outer radius 3.
         EXPECT_EQ(f.context->State.DomainBox,
                   (std::array<float, 6>{1, 0, 0, 2, 1.5707963267948966f, 4}));
       }},
      {"cylindrical, YFI of 2: a half", Axes("TM_UnCylind", "2"),
       [](ProjectFixture&, cw::TAProject& p) {
         // An angle of 2 lies between π/2 and π, so x needs the whole diameter 6 and y one radius,
         // with the axis halfway along x.
         EXPECT_EQ(p.DomainSize, (std::array<float, 3>{6, 3, 4}));
         EXPECT_EQ(p.AxisCentre, (std::array<float, 2>{3, 0}));
       }},
      {"cylindrical, YFI of 3.2: the whole circle; picking", Axes("TM_CYLIND", "3.2"),
       [](ProjectFixture&, cw::TAProject& p) {
         // 3.2 is just above π, so both directions take the diameter 6 and the axis moves to the
         // middle, (3, 3).
         EXPECT_EQ(p.DomainSize, (std::array<float, 3>{6, 6, 4}));
         EXPECT_EQ(p.AxisCentre, (std::array<float, 2>{3, 3}));
         // PickGridNode takes the ray's direction (w 0), a point on the ray (w 1) and the plane's
         // number. This start point, RIN with zeros, is the answer when the pick yields no hit.
         const cw::TAPoint4 start{1, 0, 0, 1};
         // Plane 1 of a cylindrical case, and a ray parallel to the plane
         EXPECT_EQ(XYZW(p.PickGridNode({0, 0, 1, 0}, {3, 3, 0, 1}, 1)), XYZW(start));
         EXPECT_EQ(XYZW(p.PickGridNode({1, 0, 0, 0}, {0, 0, 1, 1}, 3)), XYZW(start));
         // Plane 3 (z = 2) hit at the radius 1.5 on the angle π/2 from the axis (3, 3)
         const cw::TAPoint4 h = p.PickGridNode({0, 0, -1, 0}, {3, 4.5f, 10, 1}, 3);
         // The ray goes down from (3, 4.5, 10), so its offset from the axis is (0, 1.5). The
         // result is radius, angle and z, not the x and y of the scene.
         EXPECT_FLOAT_EQ(h.x, 1.5f);
         EXPECT_FLOAT_EQ(h.y, 1.5707964f);
         EXPECT_FLOAT_EQ(h.z, 2);
         // Plane 2 (the half-plane of the angle 1.6) hit by a ray along y through x = 3 + 1.2
         // cos 1.6; the angle beyond YFI's length and the radius beyond XR's are clamped
         const cw::TAPoint4 q =
             p.PickGridNode({0, 1, 0, 0}, {3 + 1.2f * std::cos(1.6f), 0, 1, 1}, 2);
         // The cosine of 1.6 is about -0.03, so the ray runs almost along the half-plane and a
         // rounding error in x grows some thirty times in the hit. Hence the tolerance instead of
         // an exact comparison.
         EXPECT_NEAR(q.x, 1.2f, 1e-4);
         EXPECT_NEAR(q.y, 1.6f, 1e-4);
         EXPECT_FLOAT_EQ(q.z, 1);
         // The offset from the axis is (10, -0.1), an angle of about -0.01. It has to be counted
         // as almost 2π before clamping, which gives 3.2; clamped as a negative angle it would
         // give 0.
         const cw::TAPoint4 far = p.PickGridNode({0, 0, -1, 0}, {3 + 10, 3 - 0.1f, 10, 1}, 3);
         EXPECT_FLOAT_EQ(far.x, 2);
         EXPECT_FLOAT_EQ(far.y, 3.2f);
       }},
      {"Cartesian picking: the three planes, clamped per coordinate", Axes("TM_CARTES", "3"),
       [](ProjectFixture&, cw::TAProject& p) {
         // A Cartesian size is the three lengths as they stand; RIN is not added to the 2 of XR.
         EXPECT_EQ(p.DomainSize, (std::array<float, 3>{2, 3, 4}));
         // plane 1 is x = L1 / 2 + RIN = 2
         EXPECT_EQ(XYZW(p.PickGridNode({1, 0, 0, 0}, {-5, 1, 2, 1}, 1)),
                   (std::vector<float>{2, 1, 2, 1}));
         // Plane 2 halves the YFI length, y = 1.5. The ray starts at y = -7, and its x and z pass
         // through unchanged.
         EXPECT_EQ(XYZW(p.PickGridNode({0, 1, 0, 0}, {0.5f, -7, 3, 1}, 2)),
                   (std::vector<float>{0.5f, 1.5f, 3, 1}));
         // The hit on z = 2 lies outside the domain in both other coordinates: x 9 is cut to 2 and
         // y -1 to 0.
         EXPECT_EQ(XYZW(p.PickGridNode({0, 0, 1, 0}, {9, -1, 0, 1}, 3)),
                   (std::vector<float>{2, 0, 2, 1}));
         EXPECT_EQ(XYZW(p.PickGridNode({0, 1, 0, 0}, {1, 0, 0, 1}, 1)),
                   (std::vector<float>{1, 0, 0, 1}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectFixture f;
    c.check(f, f.Load(c.text));
    // Holds after the check as well as after the load, so asking for the saved lines or picking a
    // node must not mark the case as changed.
    EXPECT_FALSE(f.context->State.ProjectChanged);
  }
}

// The lines of the saved text.
Lines SavedLines(const std::string& text) {
  // Works on the bytes read back from the saved file, unlike the fixture's Section, which asks the
  // project for its lines.
  return cwtest::SplitLines(text);
}

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(TAProject, LoadAndSave) {
  std::string longValue = "123456";  // 25 numbers: a statement of 209 characters
  // The 25 numbers of six digits and 24 separators of two characters make 198 characters, and
  // "MyList = " brings the statement to 207.
  for (int i = 1; i < 25; ++i) longValue += ", 123456";
  const struct {
    const char* name;
    std::string text;
    std::function<void(ProjectFixture&, cw::TAProject&)> check;
  } cases[] = {
      {"the mark is kept and the header dated by the context's clock",
       "!$CODE_UTF8\n[Main]\nVariantTitle = \"Течение\"\n",
       [](ProjectFixture& f, cw::TAProject&) {
         const Lines l = SavedLines(f.Saved());
         // Stops the row here when the file is shorter, since begin() + 5 below would otherwise
         // run past the end.
         ASSERT_GE(l.size(), 5u);
         EXPECT_EQ(Lines(l.begin(), l.begin() + 5),
                   (Lines{"!$CODE_UTF8", "!" + std::string(47, '='),
                          "! Создан casewright : 28.12.2026 10:48:16", "!" + std::string(47, '='),
                          "[Description]"}));
         EXPECT_TRUE(Contains(l, "VariantTitle = \"Течение\""));
       }},
      {"an unmarked file is written without the mark", "[Main]\nVariantTitle = \"Flow\"\n",
       [](ProjectFixture& f, cw::TAProject&) {
         EXPECT_EQ(SavedLines(f.Saved()).front(), "!" + std::string(47, '='));
       }},
      {"a file of the Windows code page comes back in UTF-8 without the mark",
       "[Description]\n\xD2\xE5\xF7\xE5\xED\xE8\xE5\n[Main]\n",
       [](ProjectFixture& f, cw::TAProject&) {
         const Lines l = SavedLines(f.Saved());
         EXPECT_EQ(l.front(), "!" + std::string(47, '='));
         EXPECT_TRUE(Contains(l, "Течение"));
       }},
      {"a comment, a blank line and a bad statement are listed; the rest is read",
       "[Main]\n! a note\n\nX = f(1\nVariantTitle = \"T\" ! trailing\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         EXPECT_EQ(p.VariantTitle.Text, "T");
         // The three are the note, the blank line and the remark after VariantTitle; that
         // statement itself is still read.
         EXPECT_EQ(p.LoadReport.LostComments, 3);
         EXPECT_EQ(p.LoadReport.BadStatements, Lines{"X = f(1"});
         EXPECT_EQ(p.LoadReport.Text(),
                   "При сохранении будут потеряны:\nкомментарии и пустые строки: 3\n"
                   "операторы с ошибкой: 1\nX = f(1");
         EXPECT_FALSE(Contains(SavedLines(f.Saved()), "X = f(1"));
       }},
      {"[Macro Variables] keeps its comment lines and assignments as read",
       "[Macro Variables]\n! the sizes\nmacro(A) ! lost\n\nA = 1 ! kept\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         // The macro declaration moves to the front and loses its remark, while the comment line
         // and the assignment with its remark stay as they were. The two losses counted below are
         // that remark and the blank line.
         EXPECT_EQ(f.Section("Macro Variables"),
                   (Lines{"macro(A)", "! the sizes", "A = 1 ! kept"}));
         EXPECT_EQ(p.LoadReport.LostComments, 2);
       }},
      {"unknown keys of [Main] and [Turbulence] and a repeated key come back after the marker",
       "[Main]\nMyKey = 1, &\n  2\nVariantTitle = \"A\"\nVariantTitle = \"B\"\n[Turbulence]\n"
       "Cmu = 0.09\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         EXPECT_EQ(p.VariantTitle.Text, "A");
         // The first VariantTitle wins and the second is carried along as text. MyKey, continued
         // over two lines, comes back joined, without the spaces around the break.
         EXPECT_EQ(
             f.Section("Main"),
             (Lines{"VariantTitle = \"A\"", "PrefixResFiles = \"data\\Test\"",
                    "TypeMesh = TM_UnCartes", "WayOfSolve = WS_SIMPLE", "IsSaveVTKRES = .False.",
                    "!--- Расширенные операторы ---", "MyKey = 1,2", "VariantTitle = \"B\""}));
         EXPECT_EQ(f.Section("Turbulence"),
                   (Lines{"!--- Расширенные операторы ---", "Cmu = 0.09"}));
         // Statements moved behind the marker survive a save, so the report of losses does not
         // count them.
         EXPECT_TRUE(p.LoadReport.Empty());
       }},
      {"an unknown and a repeated section come back whole after [Porous Models]",
       "[My Remarks]\n! a note\nA = 1\n[Main]\n[Porous Models]\n[main]\nX = 2\n",
       [](ProjectFixture& f, cw::TAProject&) {
         const Lines l = SavedLines(f.Saved());
         const auto at = std::find(l.begin(), l.end(), "[Porous Models]");
         ASSERT_NE(at, l.end());
         // Comparing up to the end of the file shows that nothing follows the carried sections.
         // [main] counts as a repeat of [Main] despite its letter case, and keeps its own
         // spelling.
         EXPECT_EQ(Lines(at + 1, l.end()),
                   (Lines{"[My Remarks]", "! a note", "A = 1", "[main]", "X = 2"}));
       }},
      {"[Description] and the other lines of [Macro SUB] are kept as read",
       "[Description]\n! comment\n  two  \n[Macro SUB]\nPipes(Variant1   ! the block\n"
       "modeltur(trKEWall)\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         EXPECT_EQ(f.Section("Description"), (Lines{"! comment", "  two  "}));
         // The unclosed bracket is no bad statement here, because lines other than modeltur are
         // not parsed but copied; modeltur is put first although it was read second.
         EXPECT_EQ(f.Section("Macro SUB"),
                   (Lines{"modeltur(trKEWall)", "Pipes(Variant1   ! the block"}));
         EXPECT_EQ(p.PhiVariables.TurbModel, cw::trKEWall);
         EXPECT_TRUE(p.LoadReport.Empty());
       }},
      {"a formula over macros keeps its text",
       "[Macro Variables]\nmacro(T0)\nT0 = 5\n[Main]\nTimeSolution = 2*T0\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         EXPECT_EQ(p.TimeSolution.Value, 10.0f);
         EXPECT_TRUE(Contains(f.Section("Main"), "TimeSolution = 2*T0"));
       }},
      {"a statement of 200 characters is wrapped over lines ending in \" &\"",
       "[Main]\nMyList = " + longValue + "\n",
       [&](ProjectFixture& f, cw::TAProject&) {
         const Lines main = f.Section("Main");
         const auto at = std::find(main.begin(), main.end(), "!--- Расширенные операторы ---");
         // 207 characters need at least three lines of 80. The check also covers a missing marker,
         // where the distance is 0 and at + 1 would be invalid.
         ASSERT_GE(main.end() - at, 4);  // the marker and three lines at least
         std::string joined;
         for (auto l = at + 1; l != main.end(); ++l) {
           EXPECT_LE(l->size(), 82u) << *l;  // 80 and the marker
           if (l + 1 != main.end()) {
             ASSERT_EQ(l->substr(l->size() - 2), " &");
             joined += l->substr(0, l->size() - 2);
           } else {
             joined += *l;
           }
         }
         // The pieces must join into the statement character for character, so a break may neither
         // drop nor add a space.
         EXPECT_EQ(joined, "MyList = " + longValue);
       }},
      {"an empty name saves to FileName; saving under another name keeps it",
       "[Main]\nVariantTitle = \"Old\"\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         const std::string original = p.FileName;
         p.VariantTitle.SetText("New");
         // Set by hand so that the check after the save shows it being cleared, even though the
         // file written is not the project's own.
         f.context->State.ProjectChanged = true;
         f.Saved("other.k");
         EXPECT_EQ(p.FileName, original);
         EXPECT_FALSE(f.context->State.ProjectChanged);
         ASSERT_TRUE(p.SaveToFile(""));
         EXPECT_TRUE(Contains(SavedLines(cbtest::readbytes(original)), "VariantTitle = \"New\""));
       }},
      {"an unwritable target: false, the old one intact, the case still changed", "[Main]\n",
       [](ProjectFixture& f, cw::TAProject& p) {
         // A folder that is not empty stands under the target's name, so no file can take its
         // place, whatever rights the test runs with.
         const fs::path target = f.dir / "busy.k";
         fs::create_directories(target);
         cbtest::writefile(target / "inside.txt", "old");
         f.context->State.ProjectChanged = true;
         EXPECT_FALSE(p.SaveToFile(target.string()));
         EXPECT_TRUE(fs::is_directory(target));
         EXPECT_EQ(cbtest::readbytes(target / "inside.txt"), "old");
         EXPECT_FALSE(p.SaveToFile((f.dir / "no-folder" / "x.k").string()));
         EXPECT_TRUE(f.context->State.ProjectChanged);
         // nothing but the case and the busy folder is left behind
         int entries = 0;
         for (const auto& e : fs::directory_iterator(f.dir)) entries += e.exists() ? 1 : 0;
         EXPECT_EQ(entries, 2);
       }},
  };
  // The change flag is not checked here as in the first test: the row with the unwritable target
  // leaves it set on purpose.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectFixture f;
    c.check(f, f.Load(c.text));
  }
}

// A case saved under each turbulence model compiles, with the model's TurbModel and, for the
// k-epsilon models, KTUR and EPSTUR before the case's own variables.
TEST(TAProject, SavedUnderEveryTurbulenceModelCompiles) {
  cbtest::Sandbox sb("cw_project_models");
  for (int i = 0; i < static_cast<int>(std::size(cf::kTurbModelCases)); ++i) {
    const std::string m = cf::kTurbModelCases[i];
    SCOPED_TRACE(m);
    ProjectFixture f;
    cw::TAProject& p = f.Load(
        cbtest::kfile({.patches = cbtest::kWaterPatches, .properties = cbtest::kWaterProperty}));
    // The model is chosen in two places, by identifier in modeltur and by index in the phi
    // variables; both are set before the save so that the file agrees with itself.
    p.modeltur.SetByIdent(m);
    p.PhiVariables.SetTurbulenceModel(i, true);
    const Lines kid = cbtest::compileok(sb, f.Saved());
    ASSERT_FALSE(kid.empty());
    const Lines turb = cbtest::section(kid, "[TURBULENCE]");
    // The comparison with i > 0 asks for exactly one line for each model but the first, and for
    // none at index 0.
    EXPECT_EQ(std::count(turb.begin(), turb.end(), "TURBMODEL,0," + std::to_string(i)), i > 0);
    if (m != "trKEWall") continue;
    const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
    const auto k = std::find(phi.begin(), phi.end(), "NAME,1,\"KTUR\"");
    EXPECT_NE(k, phi.end());
    // Searching onward from KTUR checks the order. Had KTUR not been found, k would be the end and
    // this search would fail too.
    EXPECT_NE(std::find(k, phi.end(), "NAME,2,\"EPSTUR\""), phi.end());
    EXPECT_NE(std::find(k, phi.end(), "NAME,3,\"P\""), phi.end());
  }
}

TEST(TAProject, CreateNeedsTheTemplate) {
  cw::testing::RecordingNotifier notifier;
  gui::KvInstall install;
  // This folder is not created, so no template can be found under it. Create must then return null
  // and put the reason into error, which is checked by its beginning because the rest may vary.
  install.InstallDir = QString::fromStdString(
      (fs::temp_directory_path() / ("cw_no_template_" + std::to_string(::getpid()))).string() +
      "/");
  cw::CaseContext context(notifier, install);
  std::string error;
  EXPECT_EQ(cw::TAProject::Create(context, &error), nullptr);
  EXPECT_EQ(error.rfind("Отсутствует Файл:", 0), 0u) << error;
}

}  // namespace
