// finwizard: the dialog that fills in finmesh's .instl file of a finned tube, writes it and
// runs finmesh on it, showing finmesh's output.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace finwizard {

class TMainForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);

  QToolButton *NewButton, *OPenButton, *SaveButton, *ExitButton;
  QComboBox* TypeComboBox;
  QLineEdit *File_Edit, *R_Edit, *LB_Edit, *LE_Edit, *S_Edit;
  QSpinBox *NF_Edit, *PHI_B_Edit, *PHI_E_Edit, *NPHI_Edit;
  QCheckBox* BinCheckBox;
  QPlainTextEdit *PointMemo, *OutMemo;

  QString InstlFileName, InstlDir, InstlName, StlName;
  std::vector<std::string> KeyLines;

  void FormCreate();
  void NewButtonClick();
  void OPenButtonClick();
  void SaveButtonClick();
  // The file as the controls give it; false after a box naming the file when it could not be
  // written.
  bool WriteInstlFile(const QString& fileName);
  // The controls from KeyLines.
  void ReadKeys();

 private:
  void ChooseFile(const QString& fileName);
};

// The STL file's name for an .instl name: up to and including its first ".", then "stl".
QString StlName(const QString& instlName);

// The program: finwizard.
int run(int argc, char** argv);

}  // namespace finwizard
