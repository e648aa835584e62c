// The dialog "Проверка обновлений": the installed updates (etc/update.kcfg) and the downloaded
// archives (update/*.zip) of the install folder. workbench installs nothing.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace workbench {

class TUpdateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TUpdateDialog(QWidget* parent = nullptr);
  QListWidget* InstalledList;
  QListWidget* LoadedList;
  QLabel* NoteLabel;
  QPushButton* OKButton;
};

// Fills the two lists from the install folder (ending with its delimiter) and shows the
// dialog modally.
void ShowUpdateInfo(TUpdateDialog& dialog, const QString& installDir);
// The lists alone: the installed updates of the lines of update.kcfg and the archive names of
// the update folder, "_all.zip" left out.
void FillUpdateLists(TUpdateDialog& dialog, const QString& installDir);

}  // namespace workbench
