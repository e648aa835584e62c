// The fixture of the viewers' window tests: a fresh home folder with the Linux rules, a folder
// for the files a test writes, and the recording services answering the boxes and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "gui/common/testing/kvGuiTest.h"

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
  }
  // The bytes as a file of the test's folder; its path.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir home_, dir_;
  guitest::EnvGuard env_;
  guitest::RecordingServices services_;
};
