/*
 * Turns the label keys of the profile into one LabelSettings value: whether to print, the printer,
 * and the label's size. ParseLabelSize splits the size text and has ReadMillimetres check each
 * side; if either fails, both sides come from the default. PdfDirectory interprets the printer
 * text only when asked.
 */
#include "settings/LabelSettings.h"

#include <tuple>
#include <utility>

#include "platform/profile/ProfileStore.h"
#include "refdata/TextUtils.h"
#include "settings/ProfileKeys.h"

namespace {

// A value is read through a buffer of this many characters, as the other keys are.
constexpr std::int32_t kValueBuffer = 1000;
constexpr std::int32_t kSmallestMm = 10;
constexpr std::int32_t kLargestMm = 1000;
constexpr std::string_view kPdfPrefix = "pdf:";

// Whole millimetres within the bounds; nothing for anything else.
std::optional<std::int32_t> ReadMillimetres(std::string_view text) {
  text = TrimBlanks(text);
  // Four digits are enough for the largest size and keep the sum below from overflowing.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (!IsDecimalDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kSmallestMm || value > kLargestMm) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> LabelSettings::PdfDirectory() const {
  if (Printer.size() < kPdfPrefix.size()) return std::nullopt;
  for (size_t i = 0; i < kPdfPrefix.size(); ++i) {
    // Only the profile's side is lowered, so kPdfPrefix must stay in lower case.
    if (std::tolower(static_cast<unsigned char>(Printer[i])) != kPdfPrefix[i]) return std::nullopt;
  }
  // "PDF:out" gives "out"; a bare "pdf:" gives an empty directory, which differs from no
  // directory.
  return Printer.substr(kPdfPrefix.size());
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseLabelSize(std::string_view text) {
  // "50 x 30" gives 50 and 30, but "50x30x2" gives nothing, since "30x2" is no number.
  const size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return std::nullopt;
  const auto width = ReadMillimetres(text.substr(0, cross));
  const auto height = ReadMillimetres(text.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  return std::make_pair(*width, *height);
}

LabelSettings ReadLabelSettings(const std::string& profilePath) {
  const ProfileStore store(profilePath);
  LabelSettings settings;
  settings.Print = store.ReadInteger(kLabelsSection, kLabelsPrintKey, 0) != 0;
  settings.Printer =
      std::string(TrimBlanks(store.ReadText(kLabelsSection, kLabelsPrinterKey, "", kValueBuffer)));
  const auto size = ParseLabelSize(
      store.ReadText(kLabelsSection, kLabelsSizeKey, kDefaultLabelSize, kValueBuffer));
  // The default is parsed and dereferenced on each call, so kDefaultLabelSize must itself be a
  // valid size within the bounds.
  const auto fallback = *ParseLabelSize(kDefaultLabelSize);
  std::tie(settings.WidthMm, settings.HeightMm) = size.value_or(fallback);
  return settings;
}
