// The sixteen colours of the PC's text screen, as a VGA shows them, and
// how an attribute byte picks two of them.
#pragma once

#include <array>
#include <cstdint>

namespace qdl {

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Black, blue, green, cyan, red, magenta, brown, light grey, then their
// bright forms (dark grey to white).
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The foreground from the low four bits, the background from bits 4 to 6.
// Bit 7 makes the foreground blink, as the VGA does by default; with iCE
// colours (ice) it is the background's bright bit instead.
inline constexpr int ForegroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
inline constexpr int BackgroundOf(std::uint8_t attribute, bool ice = false) {
  return (attribute >> 4) & (ice ? 0x0F : 0x07);
}
inline constexpr bool Blinks(std::uint8_t attribute, bool ice) { return !ice && (attribute & 0x80) != 0; }

}  // namespace qdl
