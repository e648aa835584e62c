// The About window of the suite's programs: the owning program fills its texts and shows it.
#pragma once

#include <QDialog>
#include <QLabel>

class QFrame;
class QPushButton;

namespace gui {

// A label that reports a left click.
class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QPushButton* OKButton;
  QFrame* Panel;
  QLabel* KvorIMAGE;  // the program's picture, stretched
  QLabel* NameApp;    // the program's name, bold
  QLabel* Version;
  QLabel* Copyright;      // the rights line
  TClickLabel* URLLabel;  // the author's address: "mailto:..." or a web address

  // Hands the link label's text to the desktop's "open".
  void URLLabelClick();
  // OK is also the cancel button: Escape and the window's close give OK.
  void reject() override;

 private:
  void FormCreate();
};

}  // namespace gui
