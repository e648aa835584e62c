/*
 * Converts between QColor and 32-bit values with red in the lowest byte: 0x000080FF is red 255,
 * green 128, blue 0. Alpha is not carried over.
 */
#include "gui/common/kvColor.h"

#include "gui/scene/aTypes.h"

namespace gui {

QColor ColorFromTColor(std::int32_t colour) {
  const scene::TColor c = scene::ColorToRGB(static_cast<scene::TColor>(colour));
  return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

std::int32_t TColorFromColor(const QColor& colour) {
  return std::int32_t(colour.red()) | std::int32_t(colour.green()) << 8 |
         std::int32_t(colour.blue()) << 16;
}

}  // namespace gui
