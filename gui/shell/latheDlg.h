// The dialog "LUA-файл с описанием объекта": the lathe script and where its STL file is made.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace workbench {

class TAxiStlDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAxiStlDialog(const QString& sEdit, QWidget* parent = nullptr);
  QLineEdit* FileEdit;
  QPushButton* FileButton;
  QPushButton* EditButton;
  QRadioButton* SourceDirRB;
  QRadioButton* WorkDirRB;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // After OK with a file chosen: the script without its extension and whether "в рабочем
  // каталоге" is chosen; true.
  bool Execute(QString& script, bool& inWorkFolder);
  void FileButtonClick();
  void EditButtonClick();

 private:
  QString edit_;
};

}  // namespace workbench
