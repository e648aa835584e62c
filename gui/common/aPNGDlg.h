// The dialog that asks for the file and the pixel size of a picture to save as PNG: the size
// in pixels or in centimetres at the screen's resolution, the aspect ratio optionally locked,
// and a preview of where the picture sits on an A4 sheet.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

struct TAPNGFileInfo {
  QString FileName;
  std::int32_t Height = 0;  // pixels
  std::int32_t Width = 0;
};

class TAPNGDialog;

// The preview of the A4 sheet.
class TAPNGPaintBox : public QWidget {
 public:
  explicit TAPNGPaintBox(TAPNGDialog* dialog, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TAPNGDialog* dialog_;
};

class TAPNGDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAPNGDialog(QWidget* parent = nullptr);

  // Shows the dialog for a picture of the record's size. True when the user confirmed with OK
  // and a file was chosen: the record then holds the chosen pixel size and the file name with
  // the extension ".png". Otherwise false, the record unchanged.
  bool Execute(TAPNGFileInfo& info);

  QGroupBox* GroupBox1;
  QLineEdit* FileEdit;
  QPushButton* FileButton;
  QGroupBox* GroupBox2;
  QCheckBox* IsoCB;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* WidthSEdit;
  QLineEdit* WidthPEdit;
  QLineEdit* HeightSEdit;
  QLineEdit* HeightPEdit;
  QFrame* PaintPanel;
  TAPNGPaintBox* PaintBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // The state besides the controls.
  double PixelsPerInch = 96;  // the screen's logical resolution
  int InitWidth = 0, InitHeight = 0;
  int CurWidth = 0, CurHeight = 0;
  float CmWidth = 0, CmHeight = 0;
  float Aspect = 1;                     // initial width / initial height
  float LeftMargin = 0, TopMargin = 0;  // of the picture on the sheet, centimetres
  float XScale = 0, YScale = 0;         // preview pixels per centimetre

  // Each runs when its edit loses the focus; the preview is repainted afterwards.
  void WidthSEditExit();
  void HeightSEditExit();
  void WidthPEditExit();
  void HeightPEditExit();
  void FileButtonClick();
  void PaintBoxPaint(QPainter& p);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One side of the picture: its edits, its sizes, its margin on the sheet of sheetCm.
  struct Side {
    QLineEdit* cmEdit;
    QLineEdit* pxEdit;
    int* px;
    float* cm;
    float* margin;
    float sheetCm;
    bool isWidth;
  };
  Side WidthSide();
  Side HeightSide();
  // The side's centimetres (whole) and margin from its pixels.
  void CmFromPx(const Side& s);
  // With the ratio locked, the other side's pixels follow the changed side's; then the preview.
  void KeepRatio(const Side& changed, const Side& other);
  void CmEditExit(const Side& s, const Side& other);
  void PxEditExit(const Side& s, const Side& other);
  void FormCreate();
  float PxToCm(int px) const;
  int CmToPx(float cm) const;
  void ShowCm(QLineEdit* edit, float cm);
  void ShowPx(QLineEdit* edit, int px);
};

}  // namespace gui
