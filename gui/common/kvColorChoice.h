// The colour choice of the suite's settings dialogs: Qt's colour dialog with the program's offered
// colours in its first standard slots (it has 48 of them; its 16 custom ones are the user's).
#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <span>

namespace gui {

// The twenty colours the graph-colour dialogs offer (RRGGBB): 000000, 000080, 008000, 008080,
// 800000, 800080, 808000, 808080, C0C0C0, 0000FF, 00FF00, 00FFFF, FF0000, FF00FF, FFFF00,
// FFFFFF, C0DCC0, F0CAA6, F0FBFF, A4A0A0.
std::span<const QColor> GraphOfferedColors();

// Puts the offered colours (at most 48) into the first standard slots of the colour dialog and
// asks for a colour, starting from the given one. True and the colour chosen after OK; false,
// the colour unchanged, when the dialog was cancelled.
bool ChooseColor(QWidget* parent, QColor& color, std::span<const QColor> offered);

// A button that shows a colour and lets the user choose another (ChooseColor with the graph
// colours offered); ColorChanged follows a choice made with OK.
class TColorBox : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorBox(QWidget* parent);
  std::int32_t Selected = 0;  // 0x00BBGGRR, a system colour with the top bit
  void SetSelected(std::int32_t colour);

 signals:
  void ColorChanged();
};

}  // namespace gui
