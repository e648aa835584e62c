// The dialog "Запуск пакетного постпроцессора ": the script, the results and the output folder
// of a postbatch run, each relative to the work folder.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace workbench {

// What the dialog gives back: "?" stands for a file not chosen.
struct TBatchRun {
  QString Script;
  QString Results;
  QString OutDir;  // trimmed; empty: none
  bool Binary = true;
};

class TDudazDialog : public QDialog {
  Q_OBJECT
 public:
  // sEdit: the editor command of "Редактировать файл".
  TDudazDialog(const QString& WorkFolder, const QString& sEdit, QWidget* parent = nullptr);
  QLineEdit* ScriptEdit;
  QPushButton* ScriptButton;
  QPushButton* EditButton;
  QLineEdit* KgrEdit;
  QPushButton* KgrButton;
  QLineEdit* OutDirEdit;
  QPushButton* OutDirButton;
  QCheckBox* BinaryCB;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // script: the absolute script file when it exists, else empty; resultPath: the results
  // prefix, empty when there is none. After OK the four values: true.
  bool Execute(const QString& script, const QString& resultPath, TBatchRun& run);
  void ScriptButtonClick();
  void EditButtonClick();
  void KgrButtonClick();
  void OutDirButtonClick();

 private:
  QString work_;
  QString edit_;
};

}  // namespace workbench
