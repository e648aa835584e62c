// fieldscope's main window: a launcher with one tool button per kind of result window, the
// file, view and help menus, a tiled background and the status line. It opens one case at a
// time (the program's CurrentDoc), owns the settings (read when it is made, written when it
// closes) and writes the case camera before a case is freed.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "gui/common/kvConfigStore.h"
#include "gui/postview/aContext.h"

class QAction;
class QPainter;
class QMenu;
class QToolButton;

namespace fieldscope {

// The client area: the background picture tiled from its top-left corner, never erased first.
class TBGPaintBox : public QWidget {
 public:
  explicit TBGPaintBox(const QPixmap& picture, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const QPixmap& Picture_;
};

// Tiles the picture over the area from the top-left corner of the box; nothing while it is
// empty.
void BGPaintBoxPaint(QPainter& painter, const QPixmap& picture, const QRect& area);

// The 120 x 120 background tile.
QPixmap BackgroundTile();

class TMainForm : public QMainWindow {
 public:
  // args: the command line after the program name; its first entry, when there is one, is the
  // grid file opened once the window is up. The About box, the progress window and the camera
  // dialog are the context's, made after the window.
  TMainForm(TFieldscopeContext& context, const QStringList& args, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The only way a case is opened.
  void OpenCase(const QString& path);
  void WMOpenFile();
  void OpenButtonClick();
  void GridButtonClick();
  void VectorButtonClick();
  void FieldButtonClick();
  void UserButtonClick();
  void L2ButtonClick();
  void TrackButtonClick();
  void N6Click();
  void N7Click();
  void N8Click();
  void N9Click();
  void N14Click();
  void N15Click();

  TFieldscopeContext& Context;
  QString FileName;  // from the command line

  TBGPaintBox* BGPaintBox;
  QToolButton *OpenButton, *GridButton, *VectorButton, *FieldButton, *UserButton, *L2Button,
      *TrackButton, *ExitButton;
  QMenu *FileMenu, *ViewMenu, *HelpMenu;
  QAction *OpenItem, *N8, *N9, *N14, *N15, *N6;
  QAction *GridItem, *VectorItem, *FieldItem, *UserItem, *L2Item, *TrackItem;
  QAction* N7;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate(const QStringList& args);
  void FormClose();
  // Writes the open case's camera file unless it is read-only, then frees the document.
  void CloseCase();
  void SetViewButtons(bool grid, bool vector, bool field, bool user, bool l2, bool track);
  void FollowButtons();

  gui::KvFormStorage* Storage_;
  QPixmap Picture_;
  bool Shown_ = false;
  bool Closed_ = false;
};

// Whether the file's mode has no write bit (a missing file is not read-only).
bool IsReadOnlyFile(const QString& path);

}  // namespace fieldscope
