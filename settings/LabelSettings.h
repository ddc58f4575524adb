#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The profile's "Labels" section: whether and where a bag label is printed after each save.
struct LabelSettings {
  /// "Print": labels are printed when its value is a number other than 0.
  bool Print = false;
  /// "Printer" as written: empty for the system's default printer, a printer's name, or
  /// "pdf:" and a directory (see PdfDirectory).
  std::string Printer;
  /// "Size": width and height in millimetres.
  std::int32_t WidthMm = 62;
  std::int32_t HeightMm = 29;

  /// The directory after "pdf:" (any case) in Printer, as written; nothing for a printer.
  std::optional<std::string> PdfDirectory() const;
};

/// A label size "WxH" in whole millimetres ('x' or 'X', blanks around the numbers allowed),
/// each from 10 to 1000; nothing for any other text, so that a slip never prints a label too
/// small to read or too large for any roll.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseLabelSize(std::string_view text);

/// The "Labels" section of the profile at profilePath. A missing file, section or key gives the
/// defaults: no printing, the default printer, 62x29; a size that does not read gives 62x29.
LabelSettings ReadLabelSettings(const std::string& profilePath);
