/*
 * Checks how a database of FLOW and STRUCT materials is loaded from property/pdb.k, edited through
 * list views and written back. The fixture supplies a private install folder, a notifier that
 * records questions and errors, and a context with a stopped clock, so the expected file text can
 * be spelled out to the last byte. The usual path is to write a small file, load it, act on it and
 * compare the lists in memory or the bytes on disk. The final test works without the fixture: it
 * compiles one case before and after the database is rewritten and compares the results.
 */
#include "gui/preproc/model/TADBProp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"
#include "gui/preproc/model/tests/model_test.h"
#include "os/atEncoding.h"

namespace {

namespace fs = std::filesystem;
using cw::testing::FakeList;
using cwtest::Lines;

const std::string kRule = "!=============================================";
const std::string kDash = "!----------------------------";

// An install folder of its own with a property database, and the context over it.
class DB : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at once apart, and a leftover
  // folder is removed before use. The clock is stopped because the saved header carries the time;
  // with a running clock header() could not match.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("cw_pdb_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "property");
    install.InstallDir = QString::fromStdString(dir.string() + "/");
    context = std::make_unique<cw::CaseContext>(notifier, install);
    context->Clock = [] { return QDateTime(QDate(2026, 12, 28), QTime(10, 48, 16)); };
    db = std::make_unique<cw::TADBProp>(*context);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path file() const { return dir / "property" / "pdb.k"; }
  void write(const std::string& text) const { cbtest::writefile(file(), text); }
  std::string read() const { return cbtest::readbytes(file()); }
  // The file's text: the header, then the lines.
  static std::string header() {
    // The UTF-8 mark is not part of this text: a file that was read with the mark has it in front
    // of the first rule.
    return kRule +
           "\n! База данных свойств Kvor7QT\n! Коррекция casewright : 28.12.2026 10:48:16\n" +
           kRule + "\n!\n";
  }
  // Joins the two names with a slash, so a material without a Russian name shows as "B/" and a
  // mix-up of the two lists is visible in one comparison.
  std::vector<std::string> names(char kind) const {
    std::vector<std::string> n;
    const int count = kind == 'F' ? db->FlowCount() : db->StructCount();
    for (int i = 0; i < count; ++i)
      n.push_back(db->GetName(kind, i) + "/" + db->GetRusName(kind, i));
    return n;
  }

  fs::path dir;
  // Members are destroyed in reverse order, so db goes before the context it was built on, and the
  // context before the notifier and install handed to it. Keep this order when adding members.
  cw::testing::RecordingNotifier notifier;
  gui::KvInstall install;
  std::unique_ptr<cw::CaseContext> context;
  std::unique_ptr<cw::TADBProp> db;
};

TEST_F(DB, AMaterialIsReadAndWrittenInTheBlockLayout) {
  // The input is untidy on purpose: blanks around the Russian name, an empty line, a trailing
  // comment and a comment line. None of them survives the load, so the saved file differs from
  // this one although no material was changed.
  write("[F#AIR]\n!#RusName= Воздух \nDens = 1.2\n\nCP = 1005   ! J/(kg K)\n! a note\n");
  ASSERT_TRUE(db->LoadFromFile());
  EXPECT_EQ(names('F'), Lines{"AIR/Воздух"});
  EXPECT_EQ(db->GetProps('F', 0), (Lines{"Dens = 1.2", "CP = 1005"}));
  EXPECT_EQ(db->StructCount(), 0);
  EXPECT_FALSE(db->IsUTF8);
  EXPECT_TRUE(db->SaveToFile());
  EXPECT_TRUE(notifier.Questions.empty());  // unchanged: written without asking
  EXPECT_EQ(read(), header() + kRule + "\n! FLOW PROPERTY\n" + kRule + "\n" + kDash +
                        "\n[F#AIR]\n!#RusName=Воздух\n" + kDash + "\nDens = 1.2\nCP = 1005\n");
}

TEST_F(DB, HeadersWithoutANameOrWithoutARussianName) {
  // [F#] has no name; [F#B] without its Russian name still opens B, never joins A; [S#C] right
  // after it is read as a header again
  write(
      "!$CODE_UTF8\nDens = 0\n[F#]\n!#RusName=X\n[F#A]\n!#RusName=А\nDens = 1\n[F#B]\nDens = 2\n"
      "[S#C]\n[S#D]\n!#RusName=Д\nCond = 4\n");
  // "Dens = 0" stands before the first header and "!#RusName=X" follows a header without a name,
  // so neither reaches a material.
  ASSERT_TRUE(db->LoadFromFile());
  EXPECT_TRUE(db->IsUTF8);
  EXPECT_EQ(names('F'), (Lines{"A/А", "B/"}));
  EXPECT_EQ(db->GetProps('F', 0), Lines{"Dens = 1"});
  EXPECT_EQ(db->GetProps('F', 1), Lines{"Dens = 2"});
  EXPECT_EQ(names('S'), (Lines{"C/", "D/Д"}));
  EXPECT_EQ(db->GetProps('S', 1), Lines{"Cond = 4"});
  db->SaveToFile();
  const std::string text = read();
  // The mark is 11 characters plus the line feed, hence 12. It was in the file that was read and
  // has to stay the very first line, ahead of the header.
  EXPECT_EQ(text.substr(0, 12), "!$CODE_UTF8\n");
  // what was written reads back the same
  cw::TADBProp again(*context);
  ASSERT_TRUE(again.LoadFromFile());
  EXPECT_EQ(again.FlowList.size(), 2u);
  // Both kinds hold two materials here, so one bound serves for both lists.
  for (char kind : {'F', 'S'})
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(again.GetName(kind, i), db->GetName(kind, i));
      EXPECT_EQ(again.GetRusName(kind, i), db->GetRusName(kind, i));
      EXPECT_EQ(again.GetProps(kind, i), db->GetProps(kind, i));
    }
}

TEST_F(DB, AddDeleteAndTheListViews) {
  write(
      "[F#W]\n!#RusName=Вода\n[F#air]\n!#RusName=Воздух\n[F#Oil]\n!#RusName=Масло\n"
      "[S#Steel]\n!#RusName=Сталь\n");
  ASSERT_TRUE(db->LoadFromFile());
  // The search ignores case, "AIR" finding "air" at zero-based position 1, and stays within one
  // kind, which is why STRUCT answers -1.
  EXPECT_EQ(db->IndexOf('F', "AIR"), 1);
  EXPECT_EQ(db->IndexOf('S', "AIR"), -1);
  EXPECT_EQ(db->IndexOf('x', "steel"), 0);  // any other letter is STRUCT
  db->AddMaterial('F');                     // no list view bound: nothing
  EXPECT_EQ(db->FlowCount(), 3);
  FakeList flow, solid;
  // Binding a view fills it from the list and selects the first row.
  db->SetListView('F', &flow);
  db->SetListView('S', &solid);
  EXPECT_EQ(flow.Captions(), (Lines{"W", "air", "Oil"}));
  EXPECT_EQ(flow.Rows[1].SubItems, Lines{"Воздух"});
  EXPECT_EQ(flow.SelectedIndex(), 0);
  db->AddMaterial('F');
  db->AddMaterial('F');
  // The number in a new name is the count before the addition: three materials give FMAT_3, then
  // four give FMAT_4.
  EXPECT_EQ(names('F'), (Lines{"W/Вода", "air/Воздух", "Oil/Масло", "FMAT_3/Материал #3",
                               "FMAT_4/Материал #4"}));
  EXPECT_EQ(flow.Captions().back(), "FMAT_4");
  EXPECT_EQ(flow.SelectedIndex(), 4);
  EXPECT_TRUE(db->DBChanged);
  flow.Select(1);
  // The selected row picks the victim, here "air" at index 1. Material and row go together, and
  // the STRUCT list with its own view is untouched.
  db->DeleteMaterial('F');
  EXPECT_EQ(flow.Captions(), (Lines{"W", "Oil", "FMAT_3", "FMAT_4"}));
  EXPECT_EQ(db->FlowCount(), 4);
  EXPECT_EQ(names('S'), Lines{"Steel/Сталь"});
  EXPECT_EQ(solid.Captions(), Lines{"Steel"});
  flow.Selected.assign(4, true);  // more than one row: nothing is deleted
  db->DeleteMaterial('F');
  EXPECT_EQ(db->FlowCount(), 4);
  db->AddMaterial('S');
  EXPECT_EQ(names('S').back(), "SMAT_1/Материал #1");
  // Changes the stored names without touching the bound view, so the caller has to refresh the
  // row.
  db->SetNames('S', 1, "Cu", "Медь");
  db->SetProps('S', 1, {"Cond = 400"});
  EXPECT_EQ(solid.Captions().back(), "SMAT_1");  // the dialog rewrites its row
  EXPECT_EQ(db->GetProps('S', 1), Lines{"Cond = 400"});
}

TEST_F(DB, SavingAsksEachTimeAndNoWritesNothing) {
  write("[S#Steel]\n!#RusName=Сталь\nDens = 7850\n");
  ASSERT_TRUE(db->LoadFromFile());
  const std::string before = read();
  db->SetNames('S', 0, "Steel", "Сталь 20");
  // One answer is used up per question, in this order: refuse the first save, accept the next two.
  notifier.Answers = {false, true, true};
  EXPECT_FALSE(db->SaveToFile());
  EXPECT_EQ(read(), before);
  EXPECT_TRUE(db->DBChanged);
  EXPECT_TRUE(db->SaveToFile());
  // The second accepted save asks again, which shows that a successful save does not clear
  // DBChanged. That is where the third question comes from.
  EXPECT_TRUE(db->SaveToFile());
  EXPECT_EQ(notifier.Questions, Lines(3, "База данных свойств изменена.\nСохранить изменения?"));
  // no FLOW material: no FLOW block at all
  EXPECT_EQ(read(), header() + kRule + "\n! STRUCT PROPERTY\n" + kRule + "\n" + kDash +
                        "\n[S#Steel]\n!#RusName=Сталь 20\n" + kDash + "\nDens = 7850\n");
}

// A database of a Windows installation (CP1251, no mark) is read converted and written in
// UTF-8, still without the mark.
TEST_F(DB, ACP1251DatabaseIsWrittenInUTF8) {
  write(os::utf8_to_cp1251("[S#Cu]\n!#RusName=Медь\nCond = 400\n"));
  ASSERT_TRUE(db->LoadFromFile());
  EXPECT_EQ(names('S'), Lines{"Cu/Медь"});
  // The flag tells whether the mark was present, not how the bytes were encoded; unmarked UTF-8
  // files give false as well.
  EXPECT_FALSE(db->IsUTF8);
  ASSERT_TRUE(db->SaveToFile());
  const std::string text = read();
  EXPECT_TRUE(os::is_valid_utf8(text));
  EXPECT_EQ(text.substr(0, kRule.size()), kRule);
  EXPECT_NE(text.find("!#RusName=Медь\n"), std::string::npos);
}

TEST_F(DB, MissingFilesAndFailedWrites) {
  // A missing file is reported by the return value alone, without an error box. A file that holds
  // no material gives false too.
  EXPECT_FALSE(db->LoadFromFile());
  EXPECT_TRUE(notifier.Errors.empty());
  write("! comments only\n");
  EXPECT_FALSE(db->LoadFromFile());
  // a folder in the file's place: the box, nothing else changes
  fs::remove(file());
  // A directory cannot be opened as a file for writing, so this forces the failure without relying
  // on permissions.
  fs::create_directories(file());
  EXPECT_FALSE(db->SaveToFile());
  ASSERT_EQ(notifier.Errors.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free.
  EXPECT_EQ(
      notifier.Errors[0].rfind("Не удалось записать базу данных свойств:\n" + file().string(), 0),
      0u);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(DB, TheShippedDatabaseReadsBackAsWritten) {
  fs::copy_file(cwtest::StageDir() + "property/pdb.k", file());
  ASSERT_TRUE(db->LoadFromFile());
  EXPECT_EQ(names('F'), (Lines{"Water/Вода", "Air/Воздух"}));
  EXPECT_EQ(names('S'), Lines{"Steel/Сталь углеродистая"});
  EXPECT_EQ(db->GetProps('F', 0).front(), "Dens = 997.0");
  db->SaveToFile();
  cw::TADBProp again(*context);
  ASSERT_TRUE(again.LoadFromFile());
  EXPECT_TRUE(again.IsUTF8);
  EXPECT_EQ(again.FileLines(), db->FileLines());
}

// casebuild compiles a case of database materials against the written file as against the
// shipped one.
TEST(DBCompile, TheWrittenDatabaseCompilesAsTheShippedOne) {
  cbtest::Sandbox sb("cw_pdb_compile");
  // The case spells the materials "water" and "AIR" while the database has "Water" and "Air", so
  // the lookup during the compile is exercised across case as well.
  const std::string k =
      cbtest::kfile({.patches = "Box = Domain(10, water)\nA = PATCH(A, 10, 0, 0, 0, 1, 1, 1, AIR)\n"
                                "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Steel)\n",
                     .properties = "IsUseDB = T\n"});
  const Lines shipped = cbtest::compileok(sb, k);
  // The reference result is taken before the save overwrites the file in the same sandbox. Without
  // this check two empty results would pass as equal.
  ASSERT_FALSE(shipped.empty());
  cw::testing::RecordingNotifier notifier;
  gui::KvInstall install;
  install.InstallDir = QString::fromStdString(sb.inst().string() + "/");
  cw::CaseContext context(notifier, install);
  cw::TADBProp db(context);
  ASSERT_TRUE(db.LoadFromFile());
  // Set by hand so that the save takes the path with the question. No answer is queued in this
  // notifier, and the save still goes through.
  db.DBChanged = true;
  ASSERT_TRUE(db.SaveToFile());
  // This context keeps its own clock, so the comparison stops just before the time.
  const std::string head =
      "!$CODE_UTF8\n" + kRule + "\n! База данных свойств Kvor7QT\n! Коррекция casewright : ";
  EXPECT_EQ(cbtest::readbytes(sb.inst() / "property" / "pdb.k").substr(0, head.size()), head);
  EXPECT_EQ(cbtest::compileok(sb, k), shipped);
}

}  // namespace
