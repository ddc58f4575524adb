#pragma once

#include <cstdint>

/// A colour as the program keeps it: red, green and blue, 0 to 255 each.
struct TColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  /// Two colours are equal when all three components are.
  friend bool operator==(TColor a, TColor b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(TColor a, TColor b) { return !(a == b); }
};
