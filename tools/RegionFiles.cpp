/*
 * Turns command line arguments into a region's directory, code and name width, from which the
 * paths of its files are then joined. A lookup takes DIRECTORY and CODE from the operands, or
 * finds the code as a key in a profile and lets Region::Parse take the joined line apart. Either
 * way it stops at the first error, leaving region empty; whatever it can go on with is put in
 * notes or nameWidthFault beside a filled region. Listing all regions runs the profile lookup once
 * for each distinct key.
 */
#include "tools/RegionFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/profile/ProfileStore.h"
#include "refdata/Item.h"
#include "settings/ProfileKeys.h"

namespace {

// The program joins code, '=' and value into a buffer of 1000 characters.
constexpr std::int32_t kJoinedSize = 1000;
constexpr std::int32_t kKeyListSize = 64 * 1024;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Folds A to Z and nothing else, whatever the locale, so accented letters match only when their
// bytes are identical.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// A whole decimal integer within 32 bits, or nothing.
std::optional<std::int32_t> StrictInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // make a good number fail below.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // With "12x" end stops at the x, so the text is refused. A sign in front is accepted, a blank in
  // front is not.
  if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == ' ') return std::nullopt;
  // 3000000000 fits a long long but not 32 bits, and the cast below would change its value.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// The key names of a ListKeys result ("a\0b\0\0").
std::vector<std::string> SplitKeyList(const std::string& list) {
  std::vector<std::string> keys;
  std::size_t start = 0;
  // For "a\0b\0\0" start goes 0, 2, 4; at 4 it meets the closing NUL and the loop ends. An empty
  // list gives no keys.
  while (start < list.size() && list[start] != '\0') {
    const std::size_t end = list.find('\0', start);
    keys.push_back(list.substr(start, end - start));
    // Without a closing NUL the last name runs to the end of the list. Going on would wrap npos +
    // 1 to 0 and start again from the first key, without end.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return keys;
}

// ProfileKeyLine reads in binary, so a line ended by CR LF still carries its CR; counting it as a
// blank removes it.
bool IsProfileSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result points into the caller's characters, so the string behind it must outlive the result.
std::string_view TrimProfileSpace(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A value that is a whole decimal number, with an optional sign and blanks around it.
bool IsWholeNumber(std::string_view text) {
  text = TrimProfileSpace(text);
  // One sign at most is dropped: " -5 " passes, while "+", "4x" and a blank value do not.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line (from 1) of the profile on which key stands in section, both matched without regard
// to case; 0 when it stands nowhere.
std::int64_t ProfileKeyLine(const std::string& profilePath, std::string_view section, std::string_view key) {
  std::ifstream in(ResolvePath(profilePath), std::ios::binary);
  std::string line;
  bool inSection = false;
  for (std::int64_t number = 1; std::getline(in, line); ++number) {
    const std::string_view text = TrimProfileSpace(line);
    if (!text.empty() && text.front() == '[') {
      const std::size_t close = text.find(']');
      // A header without its ']' still ends the section before it, and the keys under it are
      // passed over.
      inSection = close != std::string_view::npos && EqualIgnoringCase(TrimProfileSpace(text.substr(1, close - 1)), section);
      continue;
    }
    const std::size_t equals = text.find('=');
    if (inSection && equals != std::string_view::npos && EqualIgnoringCase(TrimProfileSpace(text.substr(0, equals)), key)) {
      return number;
    }
  }
  return 0;
}

// The profile's directory with its separator, "" for a profile named without one.
std::string ProfileDirectory(const std::string& profilePath) {
  const std::size_t last = profilePath.find_last_of("/\\");
  return last == std::string::npos ? std::string() : profilePath.substr(0, last + 1);
}

// Operands after the first two are left to the tool, which learns from operandsUsed where its own
// begin.
RegionLookup FromDirectory(const ArgumentList& arguments) {
  RegionLookup lookup;
  if (arguments.operands.size() < 2) {
    lookup.error = "expected DIRECTORY CODE (or --profile FILE CODE)";
    return lookup;
  }
  const std::string& code = arguments.operands[1];
  // The '=' is refused because it parts the code from the value in a region's profile line.
  if (code.empty() || code.size() > static_cast<std::size_t>(Region::kRegionCodeSize) ||
      code.find('=') != std::string::npos) {
    lookup.error = "a region code has 1 to 3 characters and no '=': \"" + code + "\"";
    return lookup;
  }
  std::int32_t nameWidth = kDefaultNameWidth;
  if (arguments.Has("name-width")) {
    // A width that is no whole number ends the lookup here, while a faulty one in a profile is
    // recorded and the lookup goes on.
    const std::optional<std::int32_t> width = StrictInteger(arguments.options.at("name-width"));
    if (!width) {
      lookup.error = "--name-width needs a whole number, not \"" + arguments.options.at("name-width") + "\"";
      return lookup;
    }
    nameWidth = *width;
  }
  lookup.region.emplace(arguments.operands[0], code, nameWidth);
  lookup.operandsUsed = 2;
  return lookup;
}

// Each step needs the one before: the key is found as the profile spells it, its value is read and
// joined to it, and Parse makes the code and directory from the joined text.
RegionLookup FromProfile(const ArgumentList& arguments) {
  RegionLookup lookup;
  const std::string& profilePath = arguments.options.at("profile");
  if (arguments.Has("name-width")) {
    lookup.error = "--name-width cannot be used with --profile: the profile's NameWidth applies";
    return lookup;
  }
  if (arguments.operands.empty()) {
    lookup.error = "expected the region CODE after --profile FILE";
    return lookup;
  }
  if (!FileExists(profilePath)) {
    lookup.error = "cannot find the profile " + profilePath;
    return lookup;
  }
  // With an error_code, is_directory returns false instead of throwing when the path cannot be
  // examined.
  std::error_code ignored;
  if (std::filesystem::is_directory(ResolvePath(profilePath), ignored)) {
    lookup.error = profilePath + " is a directory, not a profile";
    return lookup;
  }
  const ProfileStore profile(profilePath);
  const std::string& key = arguments.operands[0];
  // Holds the profile's own spelling, which is what gets joined and parsed: where the profile has
  // ABC, the operand abc goes on as ABC. The first match wins, and an empty storedKey means there
  // was none.
  std::string storedKey;
  for (const std::string& name : SplitKeyList(profile.ListKeys(kRegionsSection, kKeyListSize))) {
    if (EqualIgnoringCase(name, key)) {
      storedKey = name;
      break;
    }
  }
  if (storedKey.empty()) {
    lookup.error = "the profile " + profilePath + " has no region \"" + key + "\" in its [Regions] section";
    return lookup;
  }
  // A key of 3 characters leaves 1000 - 3 - 1 = 996 for the value, so that key, '=' and value
  // together keep to kJoinedSize.
  const auto capacity = static_cast<std::int32_t>(kJoinedSize - static_cast<std::int32_t>(storedKey.size()) - 1);
  const std::string joined = storedKey + "=" + profile.ReadText(kRegionsSection, storedKey, "", capacity);
  const std::int32_t nameWidth = profile.ReadInteger(kFishesSection, kNameWidthKey, kDefaultNameWidth);
  Region region;
  region.Parse(joined.c_str(), nameWidth);
  // The files are named by the code Parse made, not by the key, so a difference is worth telling
  // the user but does not end the lookup.
  if (std::string_view(region.Code()) != storedKey) {
    lookup.notes.push_back("the region key \"" + storedKey + "\" is longer than 3 characters: the program uses the code \"" +
                           region.Code() + "\"");
  }
  std::string directory = region.Directory();
  // The first character alone decides: with the profile conf/app.ini, "data/" becomes
  // "conf/data/", while "/data/" stays as it is. An empty directory becomes the profile's own.
  if (directory.empty() || !IsSeparator(directory.front())) directory = ProfileDirectory(profilePath) + directory;
  // ReadInteger gives just a number, so the value is read again as text to tell whether it was
  // one. A missing or empty value is no fault.
  const std::string widthText = profile.ReadText(kFishesSection, kNameWidthKey, "", kJoinedSize);
  if (!widthText.empty() && !IsWholeNumber(widthText)) {
    lookup.nameWidthFault = RegionLookup::ProfileFault{
        ProfileKeyLine(profilePath, kFishesSection, kNameWidthKey),
        "NameWidth is \"" + widthText + "\", not a whole number: the program reads it as " + std::to_string(nameWidth) +
            ", so every name and every column after a name is taken from the wrong place (those columns are not "
            "checked)"};
  }
  lookup.region.emplace(std::move(directory), region.Code(), nameWidth);
  lookup.operandsUsed = 1;
  return lookup;
}

}  // namespace

RegionFiles::RegionFiles(std::string directory, std::string code, std::int32_t nameWidth)
    : directory_(std::move(directory)), code_(std::move(code)), nameWidth_(nameWidth) {}

// With directory "data/" and code "ABC", FISH.DAT becomes data/ABCFISH.DAT; with "data" it becomes
// dataABCFISH.DAT, the case SeparatorHint explains to the user.
std::string RegionFiles::Path(std::string_view fileName) const {
  return ResolvePath(directory_ + code_ + std::string(fileName));
}

bool RegionFiles::DirectoryLacksSeparator() const {
  return !directory_.empty() && !IsSeparator(directory_.back());
}

// The hint begins with a blank so that it can follow a message directly, as in OpenFailure; an
// empty one leaves the message unchanged.
std::string RegionFiles::SeparatorHint() const {
  if (!DirectoryLacksSeparator()) return std::string();
  return " (the directory \"" + directory_ +
         "\" does not end in a path separator, so the file names are joined to its last part)";
}

// The caller has to save errno right after the failed open, since later library calls may
// overwrite it.
std::string RegionFiles::OpenFailure(const std::string& path, int errorNumber) const {
  return "cannot open " + path + ": " + std::strerror(errorNumber) + SeparatorHint();
}

RegionLookup LocateRegion(const ArgumentList& arguments) {
  return arguments.Has("profile") ? FromProfile(arguments) : FromDirectory(arguments);
}

std::vector<RegionLookup> LocateAllRegions(const ArgumentList& arguments) {
  std::vector<RegionLookup> lookups;
  // Replaces whatever the list holds, so a failure here is a single lookup with its error.
  const auto fail = [&](std::string error) {
    lookups.assign(1, RegionLookup());
    lookups.front().error = std::move(error);
    return lookups;
  };
  if (!arguments.Has("profile")) return fail("--all needs --profile FILE");
  const std::string& profilePath = arguments.options.at("profile");
  if (!FileExists(profilePath)) return fail("cannot find the profile " + profilePath);
  std::vector<std::string> keys;
  for (const std::string& key : SplitKeyList(ProfileStore(profilePath).ListKeys(kRegionsSection, kKeyListSize))) {
    bool seen = false;
    // FromProfile takes the first key that matches without regard to case, so keeping both ABC and
    // abc would list the first one's region twice.
    for (const std::string& earlier : keys) seen = seen || EqualIgnoringCase(earlier, key);
    if (!seen) keys.push_back(key);
  }
  if (keys.empty()) return fail("the profile " + profilePath + " has no region in its [Regions] section");
  for (const std::string& key : keys) {
    // The copy keeps the options, so a --name-width given as well is refused in each lookup. A
    // region that fails keeps its place in the list with its own error, and the rest are still
    // looked up.
    ArgumentList one = arguments;
    one.operands = {key};
    lookups.push_back(FromProfile(one));
  }
  return lookups;
}
