// The dialog "Файлы для переинтерполяции": the old (coarse) and the new (fine) case of a
// regrid run, as prefixes relative to the work folder.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace workbench {

class TInterDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TInterDialog(const QString& WorkFolder, QWidget* parent = nullptr);
  QLineEdit* OldEdit;
  QPushButton* OldButton;
  QLineEdit* NewEdit;
  QPushButton* NewButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // Both fields start empty; after OK both (also when empty): true.
  bool Execute(QString& oldPrefix, QString& newPrefix);
  // The open dialog; OK puts the file without its extension, relative, into the field.
  void ChooseClick(QLineEdit* field);

 private:
  QString work_;
};

}  // namespace workbench
