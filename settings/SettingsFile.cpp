#include "settings/SettingsFile.h"

#include <array>
#include <string>
#include <utility>

#include "refdata/Item.h"
#include "refdata/TextUtils.h"
#include "settings/ProfileKeys.h"

namespace {

// The buffers the values are read into, as characters with the terminating zero.
constexpr std::int32_t kRegionBuffer = 1000;
constexpr size_t kRegionLineLength = kRegionBuffer - 1;
constexpr std::int32_t kBagColourBuffer = 999;
constexpr size_t kLastBonesLength = 79;
constexpr std::int32_t kNameLineBuffer = 256;
// Room for any connection string a lab writes by hand.
constexpr std::int32_t kConnectionBuffer = 4096;

using ColourNumbers = std::array<std::uint8_t, 9>;

constexpr ColourNumbers kDefaultColourNumbers = {
    kDefaultTextColour.Red, kDefaultTextColour.Green, kDefaultTextColour.Blue,
    kDefaultBackColour.Red, kDefaultBackColour.Green, kDefaultBackColour.Blue,
    kDefaultSelColour.Red,  kDefaultSelColour.Green,  kDefaultSelColour.Blue};

// The default colours as the profile holds them: the nine numbers joined by commas.
std::string DefaultColourText() {
  std::string text;
  for (const std::uint8_t number : kDefaultColourNumbers) {
    if (!text.empty()) text += ',';
    text += NumberText(number);
  }
  return text;
}

bool IsSeparator(char c) { return c == ',' || c == ' '; }

// Tokens separated by runs of commas and blanks give the numbers in turn; those not given keep
// their defaults and tokens after the ninth are ignored.
ColourNumbers ParseColourNumbers(const std::string& value) {
  ColourNumbers numbers = kDefaultColourNumbers;
  size_t pos = 0;
  for (std::uint8_t& number : numbers) {
    while (pos < value.size() && IsSeparator(value[pos])) ++pos;
    if (pos == value.size()) break;
    size_t end = pos;
    while (end < value.size() && !IsSeparator(value[end])) ++end;
    const std::string token = value.substr(pos, end - pos);
    number = static_cast<std::uint8_t>(static_cast<std::uint32_t>(ReadNumber(token.c_str())));
    pos = end;
  }
  return numbers;
}

RgbColour ColourAt(const ColourNumbers& numbers, size_t first) {
  return RgbColour{numbers[first], numbers[first + 1], numbers[first + 2]};
}

}  // namespace

SettingsFile::SettingsFile(std::string profilePath) : store_(std::move(profilePath)) {}

std::int32_t SettingsFile::ReadNameWidth() const {
  return store_.ReadInteger(kFishesSection, kNameWidthKey, kDefaultNameWidth);
}

std::string SettingsFile::ReadSharedConnection(std::string_view code) const {
  return std::string(TrimBlanks(store_.ReadText(kSharedSection, code, "", kConnectionBuffer)));
}

Settings SettingsFile::Read() const {
  Settings settings;
  const std::string code =
      store_.ReadText(kFishesSection, kLastRegionKey, kDefaultRegion, kRegionBuffer);
  const auto room = static_cast<std::int32_t>(kRegionBuffer - code.size() - 1);
  // A code that fills the whole buffer leaves no room for the "=": the joined text is still cut
  // to the buffer, so it never runs past it.
  settings.RegionLine =
      (code + "=" + store_.ReadText(kRegionsSection, code, "", room)).substr(0, kRegionLineLength);
  Region region;
  region.Parse(settings.RegionLine.c_str(), ReadNameWidth());
  settings.RegionCode = region.Code();

  settings.Institution = store_.ReadText(kFishesSection, kInstitutionKey, "", kNameLineBuffer);
  settings.Laboratory = store_.ReadText(kFishesSection, kLaboratoryKey, "", kNameLineBuffer);

  const std::string colours = store_.ReadText(kFishesSection, kBagColourKey, "", kBagColourBuffer);
  if (colours.empty()) store_.WriteText(kFishesSection, kBagColourKey, DefaultColourText());
  const ColourNumbers numbers =
      colours.empty() ? kDefaultColourNumbers : ParseColourNumbers(colours);
  settings.TextColour = ColourAt(numbers, 0);
  settings.BackColour = ColourAt(numbers, 3);
  settings.SelColour = ColourAt(numbers, 6);

  settings.Last.SiteNo = store_.ReadInteger(kFishesSection, kLastSiteKey, 0);
  settings.Last.SpaceNo = store_.ReadInteger(kFishesSection, kLastSpaceKey, 0);
  settings.Last.LayerNo = store_.ReadInteger(kFishesSection, kLastLayerKey, 0);
  settings.Last.FishNo = store_.ReadInteger(kFishesSection, kLastFishKey, 0);
  settings.Last.BoneNo = store_.ReadInteger(kFishesSection, kLastBoneKey, 0);
  settings.Last.BonesCount = store_.ReadInteger(kFishesSection, kLastBonesKey, 0);
  settings.BonesText = NumberText(settings.Last.BonesCount);
  return settings;
}

bool SettingsFile::Write(const Settings& settings) const {
  const std::pair<const char*, std::string> values[] = {
      {kLastRegionKey, settings.RegionCode},
      {kLastSiteKey, NumberText(settings.Last.SiteNo)},
      {kLastSpaceKey, NumberText(settings.Last.SpaceNo)},
      {kLastLayerKey, NumberText(settings.Last.LayerNo)},
      {kLastFishKey, NumberText(settings.Last.FishNo)},
      {kLastBoneKey, NumberText(settings.Last.BoneNo)},
      {kLastBonesKey, settings.BonesText.substr(0, kLastBonesLength)},
  };
  bool allWritten = true;
  for (const auto& [key, value] : values) {
    allWritten = store_.WriteText(kFishesSection, key, value) && allWritten;
  }
  return allWritten;
}
