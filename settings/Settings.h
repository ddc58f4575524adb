#pragma once

#include <cstdint>
#include <string>

#include "settings/Selection.h"

/// A colour as red, green and blue bytes.
struct RgbColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  bool operator==(const RgbColour& other) const {
    return Red == other.Red && Green == other.Green && Blue == other.Blue;
  }
  bool operator!=(const RgbColour& other) const { return !(*this == other); }
};

/// The colours of the displays and boxes when the profile gives none (its "BagColour", which
/// the program then writes from these): yellow text on dark blue, a darker blue for selection.
inline constexpr RgbColour kDefaultTextColour{255, 255, 0};
inline constexpr RgbColour kDefaultBackColour{0, 0, 127};
inline constexpr RgbColour kDefaultSelColour{0, 0, 63};

/// The values the profile remembers between runs, in the form in which the capture form holds
/// them. SettingsFile fills it from the profile and writes it back.
struct Settings {
  /// The region's code: after reading, the Code of the region that RegionLine gives; for
  /// writing, the Code of the current region.
  std::string RegionCode;
  /// Read only: the remembered region code, "=" and that region's [Regions] value, at most 999
  /// characters in all: the text the current region is parsed from.
  std::string RegionLine;

  /// Read only: the institution and the laboratory the form names at its top, the lab's bytes
  /// (empty when the profile gives none).
  std::string Institution;
  std::string Laboratory;

  /// Colours of the displays and boxes (read only; the defaults until read).
  RgbColour TextColour = kDefaultTextColour;
  RgbColour BackColour = kDefaultBackColour;
  RgbColour SelColour = kDefaultSelColour;

  /// Last site, space, context, taxon and bone (0: none), all read and written; the last number
  /// of bones, read only (BonesText is written).
  Selection Last;
  /// After reading, BonesCount as decimal text, for the bones box; for writing, the bones box's
  /// text as typed (its first 79 bytes are written).
  std::string BonesText;
};
