/*
 * Offers a fixed palette through Qt's colour dialog and wraps that choice in a button painted with
 * its current colour. A click passes Selected through ChooseColor and stores the result, then
 * emits the signal.
 */
#include "gui/common/kvColorChoice.h"

#include <QColorDialog>
#include <array>

#include "gui/common/kvColor.h"

namespace gui {

std::span<const QColor> GraphOfferedColors() {
  static const std::array<QColor, 20> colors = [] {
    constexpr std::array<QRgb, 20> rgb = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                          0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF,
                                          0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00,
                                          0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    std::array<QColor, 20> c;
    // The table has no alpha byte; fromRgb ignores alpha and makes opaque colours.
    for (std::size_t i = 0; i < rgb.size(); ++i) c[i] = QColor::fromRgb(rgb[i]);
    return c;
  }();
  return colors;
}

bool ChooseColor(QWidget* parent, QColor& color, std::span<const QColor> offered) {
  constexpr std::size_t kStandardSlots = 48;
  for (std::size_t i = 0; i < offered.size() && i < kStandardSlots; ++i)
    QColorDialog::setStandardColor(static_cast<int>(i), offered[i]);
  QColorDialog dialog(color, parent);
  // The standard slots set above belong to Qt's own dialog, so a native one would not show them.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  color = dialog.selectedColor();
  return true;
}

TColorBox::TColorBox(QWidget* parent) : QPushButton(parent) {
  setMinimumWidth(80);
  connect(this, &QPushButton::clicked, this, [this] {
    QColor c = ColorFromTColor(Selected);
    if (!ChooseColor(this, c, GraphOfferedColors())) return;
    SetSelected(TColorFromColor(c));
    emit ColorChanged();
  });
}

// Emits no signal, so code can set the colour without appearing as a user's choice.
void TColorBox::SetSelected(std::int32_t colour) {
  Selected = colour;
  setStyleSheet(QString("background-color: %1").arg(ColorFromTColor(colour).name()));
}

}  // namespace gui
