// Colours as the forms keep them: 32 bits, red in the low byte, then green,
// then blue; a value with the top bit set names a system colour by its index.
#pragma once

#include <QColor>
#include <cstdint>

namespace brev::forms {

using Colour = std::uint32_t;

inline constexpr Colour kSystemColourFlag = 0x80000000u;
inline constexpr Colour kColourWindowBackground = 0x80000005u;
inline constexpr Colour kColourWindowText = 0x80000008u;
inline constexpr Colour kColourButtonFace = 0x8000000Fu;
inline constexpr Colour kColourButtonText = 0x80000012u;
inline constexpr Colour kColourWhite = 0x00FFFFFFu;

inline constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr bool IsSystemColour(Colour c) { return (c & kSystemColourFlag) != 0; }

// The colour shown for `c`; system colours come from the application's palette.
QColor ToQColor(Colour c);
// The 32-bit value of a plain colour (never a system colour).
Colour FromQColor(const QColor& c);

}  // namespace brev::forms
