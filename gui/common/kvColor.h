// Colours as the suite's settings and files hold them: 32-bit 0x00BBGGRR values, a value with
// the top bit set naming a system colour by its index (ini files store them signed).
#pragma once

#include <QColor>
#include <cstdint>

namespace gui {

// The colour of a 0x00BBGGRR value; a system colour through the application's palette.
QColor ColorFromTColor(std::int32_t colour);
// The 0x00BBGGRR value of an RGB colour.
std::int32_t TColorFromColor(const QColor& colour);

}  // namespace gui
