// The fixture of the shell's command tests: an install tree whose programs and scripts are all
// kvrecord (copied under each name), a session with one project, and workbench's main window on
// it. Each started program leaves a record of its arguments and folder in the log.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "ftools/tests/kvrecord.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/shell/Main.h"

namespace shelltest {

void WriteFile(const QString& name, const QByteArray& bytes);

// A started program as its record shows it: the name of its file, then its arguments.
struct Started {
  QStringList argv;  // argv[0] without its folder
  QString cwd;       // with a final "/"
  int pid = 0;
  double time = 0;
};

class ShellCommands : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The kvor.kcfg of the tree: the staged commands' names, each a kvrecord of the tree's bin/.
  void WriteConfig(const QByteArray& extra = {});
  // The window opened on the session; the project row selected.
  void OpenWindow();
  // The project row (0 sub/cav.k, 1 bare.k without a results prefix) alone selected.
  void Select(int row);
  // The records so far, after waiting until there are at least n (at most 10 s).
  std::vector<Started> Records(std::size_t n);
  // The records that came after the first `from`, waiting for `n` of them.
  std::vector<Started> NewRecords(std::size_t from, std::size_t n);
  // Processes started by the test that still run are ended.
  void EndRecorders();

  guitest::RecordingServices services_;
  guitest::EnvGuard env_;
  QTemporaryDir home_;
  QTemporaryDir tree_;  // the install tree
  QTemporaryDir root_;  // holds the session folder "my case/"
  QString bin_, script_, work_, log_;
  std::unique_ptr<workbench::TMainForm> form_;
  QString cwd_ = QDir::currentPath();
};

}  // namespace shelltest
