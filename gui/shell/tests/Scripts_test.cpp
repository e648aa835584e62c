// The run scripts of the install tree's script/ folder, with kvrecord in place of casebuild,
// hydrocore, mpirun, lathe and regrid: what each starts, in which order, and its status.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "gui/shell/tests/shellFixture.h"

namespace {

// Each test gets its own install tree "kvor/" and working folder "my work/" under one temporary
// folder. The blank in "my work" is deliberate: absolute paths handed to a script break into two
// words if it leaves an expansion unquoted. SetUp builds the tree once, and Run may then be called
// repeatedly within a test.
class RunScripts : public testing::Test {
 protected:
  void SetUp() override {
    tree = dir.path() + "/kvor/";
    work = dir.path() + "/my work/";
    QDir().mkpath(tree + "bin");
    QDir().mkpath(tree + "script");
    QDir().mkpath(dir.path() + "/path");
    QDir().mkpath(work + "res");
    // The scripts are copied, so the install folder they report in KVOR7QT is this temporary tree,
    // which CompileAndSolve checks.
    for (const QString& s : QDir(QString(KV_STAGE) + "/script").entryList({"*.sh"}, QDir::Files))
      ASSERT_TRUE(QFile::copy(QString(KV_STAGE) + "/script/" + s, tree + "script/" + s));
    ASSERT_TRUE(QFile::copy(KV_KVRECORD, tree + "bin/kvrecord"));
    // Each stand-in says a console line with its name, then records with its own status.
    const auto standIn = [&](const QString& file, const char* status) {
      shelltest::WriteFile(file,
                           "#!/bin/bash\necho \"console $(basename \"$0\") KVOR7QT=$KVOR7QT\"\n"
                           "KVRECORD_STATUS=$" +
                               QByteArray(status) + " exec -a \"$0\" \"" +
                               (tree + "bin/kvrecord").toUtf8() + "\" \"$@\"\n");
      QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
    };
    standIn(tree + "bin/casebuild", "CASEBUILD_STATUS");
    standIn(tree + "bin/hydrocore", "SOLVER_STATUS");
    standIn(tree + "bin/lathe", "SOLVER_STATUS");
    standIn(tree + "bin/regrid", "SOLVER_STATUS");
    // mpirun is found through PATH, so it stands outside the tree's bin folder. It only records
    // its arguments and does not start the hydrocore named among them, so a parallel run leaves
    // one solver record.
    standIn(dir.path() + "/path/mpirun", "SOLVER_STATUS");
  }

  struct Result {
    int status = -1;
    QString err;
    std::vector<QStringList> started;  // the names of the programs without folders
    QString log;                       // <prefix>.run.log
  };
  // The default casebuild status 2 is the one after which hydrocoreRun.sh goes on to the solver.
  // The prefix must match the K-file's PrefixResFiles, or the log of the result stays empty.
  Result Run(const QString& script, const QStringList& args, int casebuild = 2, int solver = 0,
             const QString& prefix = "res/cav") {
    // The programs of one script add to the same record file, so records left by an earlier call
    // would be counted as programs started by this one.
    QFile::remove(work + "kvrecord.log");
    QFile::remove(work + prefix + ".run.log");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited value would hide a script that fails to set the variable itself.
    env.remove("KVOR7QT");
    // The test's folder comes first, so its mpirun wins over an installed one.
    env.insert("PATH", dir.path() + "/path:" + env.value("PATH"));
    env.insert("KVRECORD_LOG", work + "kvrecord.log");
    env.insert("CASEBUILD_STATUS", QString::number(casebuild));
    env.insert("SOLVER_STATUS", QString::number(solver));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(tree + "script/" + script, args);
    // ASSERT_ needs a function returning void, so a script that exceeds 20 seconds is reported
    // here and the rest of Run still executes.
    EXPECT_TRUE(p.waitForFinished(20000));
    Result r;
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    for (const kvtest::KvRecord& k : kvtest::readKvRecords((work + "kvrecord.log").toStdString())) {
      QStringList a;
      for (const std::string& s : k.argv) a << QString::fromStdString(s);
      // The program name loses its folder before the next line shortens the paths among the
      // arguments. That tree differs in each test, and "<bin>/hydrocore" lets the expected lists
      // be constants.
      a[0] = QFileInfo(a[0]).fileName();
      for (QString& s : a) s.replace(tree + "bin/", "<bin>/");
      r.started.push_back(a);
    }
    QFile log(work + prefix + ".run.log");
    if (log.open(QIODevice::ReadOnly)) r.log = QString::fromUtf8(log.readAll());
    return r;
  }

  QTemporaryDir dir;
  QString tree, work;
};

TEST_F(RunScripts, CompileAndSolve) {
  shelltest::WriteFile(work + "cav.k", "[Main]\n  PrefixResFiles = \"res/cav\" ! results\n");
  const QString k = work + "cav";
  const QStringList compile = {"casebuild", k + ".k", "-list", "-err:", "-p:1"};
  struct Row {
    const char* what;
    const char* script;
    QStringList args;
    int casebuild, solver;
    std::vector<QStringList> started;
    int status;
  };
  // Casebuild status 2 lets the solver start, and the script then returns the solver's status: 2
  // and 3 give 3. With 8 or 0 the solver is not started and that number is returned as it is. In
  // "compile only" the 2 becomes 0, and the solver's 9 would show up if it were started. The
  // solver-only row sets casebuild to 8 to show that no compile takes part.
  const Row rows[] = {
      {"serial",
       "hydrocoreRun.sh",
       {k, "N", "1"},
       2,
       0,
       {compile, {"hydrocore", "res/cav.kid"}},
       0},
      {"serial, monitored",
       "hydrocoreRun.sh",
       {k, "Y", "1"},
       2,
       3,
       {compile, {"hydrocore", "res/cav.kid", "-dlg:30"}},
       3},
      {"parallel",
       "hydrocoreRun.sh",
       {k, "N", "2"},
       2,
       0,
       {{"casebuild", k + ".k", "-list", "-err:", "-p:2"},
        {"mpirun", "-np", "2", "<bin>/hydrocore", "res/cav.kid", "-p:"}},
       0},
      {"compile only",
       "hydrocoreRun.sh",
       {k, "Y", "3", "CompOnly"},
       2,
       9,
       {{"casebuild", k + ".k", "-list", "-err:", "-p:3"}},
       0},
      {"compile errors", "hydrocoreRun.sh", {k, "N", "1"}, 8, 0, {compile}, 8},
      {"compile with no findings", "hydrocoreRun.sh", {k, "N", "1"}, 0, 0, {compile}, 0},
      {"solver only, parallel, monitored",
       "hydrocoreOnlyRun.sh",
       {k, "Y", "4"},
       8,
       1,
       {{"mpirun", "-np", "4", "<bin>/hydrocore", "res/cav.kid", "-p:", "-dlg:30"}},
       1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Result got = Run(r.script, r.args, r.casebuild, r.solver);
    EXPECT_EQ(got.started, r.started);
    EXPECT_EQ(got.status, r.status) << got.err.toStdString();
    // Both consoles in the run log; KVOR7QT set to the scripts' install folder.
    EXPECT_TRUE(got.log.contains("KVOR7QT=" + tree)) << got.log.toStdString();
    EXPECT_EQ(got.log.count("console "), int(r.started.size())) << got.log.toStdString();
  }
}

TEST_F(RunScripts, ThePrefixAsTheShellReadsIt) {
  struct Row {
    const char* what;
    QByteArray kfile;
    QString prefix;  // empty: no key
  };
  // The third row holds two decoys, a line starting with "!" and a key behind a "!", before the
  // real key, whose line ends in CR LF; the CR must not reach the file name. An empty value does
  // not end the search, as the fourth row shows. The CP1251 bytes must arrive at the solver as
  // UTF-8.
  const Row rows[] = {
      {"plain", "PrefixResFiles = res/cav\n", "res/cav"},
      {"quoted with a comment", "  PrefixResFiles=\"res/a b\"   ! where\n", "res/a b"},
      {"commented out, then lower case",
       "! PrefixResFiles = no\nx = 1 ! PrefixResFiles = no\n"
       "prefixresfiles = res/low\r\n",
       "res/low"},
      {"empty first, then a value", "PrefixResFiles =\nPrefixResFiles = res/second\n",
       "res/second"},
      {"CP1251", "PrefixResFiles = res/\xEF\xEE\xEB\xEE\xF1\xF2\xFC\n", "res/полость"},
      {"no key", "[Main]\nTitle = x\n", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    shelltest::WriteFile(work + "c.k", r.kfile);
    // The solver-only script starts one program, whose .kid argument shows the prefix as read. "x"
    // merely gives Run a log name when no prefix is expected.
    const Result got = Run("hydrocoreOnlyRun.sh", {work + "c", "N", "1"}, 2, 0,
                           r.prefix.isEmpty() ? "x" : r.prefix);
    // Without a key the script stops before any program is started, with status 8 and the K-file
    // named on the error stream.
    if (r.prefix.isEmpty()) {
      EXPECT_EQ(got.status, 8);
      EXPECT_TRUE(got.started.empty());
      EXPECT_EQ(got.err, "Не найден ключ PrefixResFiles в файле " + work + "c.k\n");
    } else {
      ASSERT_EQ(got.started.size(), 1u);
      // The prefix with a blank must arrive as one argument, "res/a b.kid".
      EXPECT_EQ(got.started[0], (QStringList{"hydrocore", r.prefix + ".kid"}));
      EXPECT_EQ(got.status, 0);
    }
  }
}

TEST_F(RunScripts, UsageAndTheToolScripts) {
  shelltest::WriteFile(work + "cav.k", "PrefixResFiles = res/cav\n");
  // In order: too few arguments, a letter other than Y or N, a process count of zero, and a fourth
  // word other than CompOnly. The K-file is valid, so status 8 can come only from the arguments.
  for (const QStringList& args : {QStringList{work + "cav", "N"},
                                  {work + "cav", "X", "1"},
                                  {work + "cav", "N", "0"},
                                  {work + "cav", "N", "1", "Other"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Result got = Run("hydrocoreRun.sh", args);
    EXPECT_EQ(got.status, 8);
    EXPECT_TRUE(got.started.empty());
    EXPECT_EQ(got.err,
              "Запуск: hydrocoreRun.sh <K-файл без .k> Y|N <число процессов> [CompOnly]\n");
  }
  // CompOnly belongs to hydrocoreRun.sh alone; here it is one argument too many, and the usage
  // line does not offer it.
  Result got = Run("hydrocoreOnlyRun.sh", {work + "cav", "N", "1", "CompOnly"});
  EXPECT_EQ(got.status, 8);
  EXPECT_EQ(got.err, "Запуск: hydrocoreOnlyRun.sh <K-файл без .k> Y|N <число процессов>\n");

  // The folder with a blank must stay one argument, and the program's status 1 must pass through
  // the script.
  got = Run("latheZZ.sh", {work + "lua dir/body"}, 2, 1);
  EXPECT_EQ(got.started, (std::vector<QStringList>{{"lathe", work + "lua dir/body"}}));
  EXPECT_EQ(got.status, 1);
  // The two plain arguments become the -i: and -o: options, in that order.
  got = Run("regridZZ.sh", {"old/coarse", "fine"});
  EXPECT_EQ(got.started, (std::vector<QStringList>{{"regrid", "-i:old/coarse", "-o:fine"}}));
  EXPECT_EQ(got.status, 0);
}

}  // namespace
