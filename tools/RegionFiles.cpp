/*
 * Works out from the command line which region a tool is to use, and joins its directory, code and
 * file names into paths. FromDirectory takes the region from the operands as typed; FromProfile
 * reads the profile, finds the region's key and hands it to FromProfileKey, which lets
 * Region::Parse take the joined line apart. LocateAllRegions goes the same way for the keys of a
 * whole profile. A failure travels as a RegionLookup with error set, while a region that is usable
 * but doubtful comes back with notes or nameWidthFault.
 */
#include "tools/RegionFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/profile/ProfileText.h"
#include "refdata/Item.h"
#include "refdata/TextUtils.h"
#include "settings/ProfileKeys.h"

namespace {

// The program joins code, '=' and value into a buffer of 1000 characters.
constexpr std::int32_t kJoinedSize = 1000;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Folds A to Z only, whatever the locale: two accented letters that differ in case stay different.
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
  // strtoll sets errno on overflow but does not clear it on success, so a value left from an
  // earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // An end still at the start means no digits were found, and a character left at end means text
  // after the number, as in "40x". strtoll would skip a leading space, so that is refused by
  // looking at the first character.
  if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == ' ') return std::nullopt;
  // long long holds more than 32 bits, so 2147483648 converts without an error and has to be
  // refused here.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

bool IsProfileSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimProfileSpace(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A value that is a whole decimal number, with an optional sign and blanks around it.
bool IsWholeNumber(std::string_view text) {
  text = TrimProfileSpace(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // " +40 " has become "40" by now and passes. A lone "+" has become empty and needs the first
  // test, because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

// The profile's directory with its separator, "" for a profile named without one.
std::string ProfileDirectory(const std::string& profilePath) {
  // The separator stays on the result, so a relative directory can be appended as it is:
  // "cfg/fish.ini" gives "cfg/".
  const std::size_t last = profilePath.find_last_of("/\\");
  return last == std::string::npos ? std::string() : profilePath.substr(0, last + 1);
}

RegionLookup FromDirectory(const ArgumentList& arguments) {
  RegionLookup lookup;
  if (arguments.operands.size() < 2) {
    lookup.error = "expected DIRECTORY CODE (or --profile FILE CODE)";
    return lookup;
  }
  const std::string& code = arguments.operands[1];
  // In a profile line the '=' ends the key, so a code that holds one could not be a region's key.
  if (code.empty() || code.size() > static_cast<std::size_t>(Region::kRegionCodeSize) ||
      code.find('=') != std::string::npos) {
    lookup.error = "a region code has 1 to 3 characters and no '=': \"" + code + "\"";
    return lookup;
  }
  std::int32_t nameWidth = kDefaultNameWidth;
  if (arguments.Has("name-width")) {
    const std::optional<std::int32_t> width = StrictInteger(arguments.options.at("name-width"));
    if (!width) {
      lookup.error =
          "--name-width needs a whole number, not \"" + arguments.options.at("name-width") + "\"";
      return lookup;
    }
    nameWidth = *width;
  }
  lookup.region.emplace(arguments.operands[0], code, nameWidth);
  // The directory and the code; the tool's own operands begin at index 2.
  lookup.operandsUsed = 2;
  return lookup;
}

// The profile as the tools take it: read once, whole, through the file layer (so only a
// regular file, and no more than its size at the open), its [Regions] keys listed in one pass.
struct RegionProfile {
  std::string path;
  std::vector<ProfileText::Key> regions;
  std::vector<ProfileText::Key> shared;
  // [Fishes] NameWidth as the program reads it, and the key itself (empty when missing).
  std::int32_t nameWidth = kDefaultNameWidth;
  // Kept beside nameWidth because the number alone does not show whether the key was there, what
  // its text was or on which line it stood; FromProfileKey needs all three to report a bad width.
  std::optional<ProfileText::Key> nameWidthKey;
};

// The first key of keys named name without regard to case, as the program's look-up finds it.
const ProfileText::Key* FindKey(const std::vector<ProfileText::Key>& keys, std::string_view name) {
  for (const ProfileText::Key& key : keys) {
    if (EqualIgnoringCase(key.name, name)) return &key;
  }
  return nullptr;
}

// The profile at path; nothing, with error set for the user, when it cannot be read.
std::optional<RegionProfile> ReadProfile(const std::string& path, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    // Copied at once, because building the message strings may itself change errno.
    const int readError = errno;
    if (readError == ENOENT) {
      error = "cannot find the profile " + path;
    } else if (readError == EISDIR) {
      error = path + " is a directory, not a profile";
    } else {
      error = "cannot read the profile " + path + ": " + std::strerror(readError);
    }
    return std::nullopt;
  }
  const ProfileText text(std::move(bytes));
  RegionProfile profile{path, text.Keys(kRegionsSection), text.Keys(kSharedSection),
                        kDefaultNameWidth, std::nullopt};
  const std::vector<ProfileText::Key> fishes = text.Keys(kFishesSection);
  if (const ProfileText::Key* width = FindKey(fishes, kNameWidthKey)) {
    profile.nameWidthKey = *width;
    // An empty value counts like a missing key and leaves the default. Any other text is converted
    // even if it is no whole number; FromProfileKey reports that case.
    if (!width->value.empty()) profile.nameWidth = ProfileInteger(width->value);
  }
  return profile;
}

// What a profile's text read into a buffer of capacity bytes keeps, as the program reads it.
std::string CutToCapacity(const std::string& value, std::int32_t capacity) {
  // One byte of the buffer goes to the terminator, so a capacity of 5 keeps 4 characters. The test
  // also stops a capacity of zero or less from turning into a huge size_t below.
  if (capacity <= 1) return std::string();
  return value.substr(0, static_cast<std::size_t>(capacity) - 1);
}

// The region of the profile's key (the first of its spelling), as the program reads it.
RegionLookup FromProfileKey(const RegionProfile& profile, const ProfileText::Key& key) {
  RegionLookup lookup;
  const std::string& storedKey = key.name;
  // The room the joined buffer leaves for the value. The key "ABC" and the '=' take 4 of the 1000
  // bytes, so the capacity is 996 and the value keeps 995 characters, the last byte being the
  // terminator's. A key of 998 characters or more leaves no room, and the value comes out empty.
  const auto capacity =
      static_cast<std::int32_t>(kJoinedSize - static_cast<std::int64_t>(storedKey.size()) - 1);
  const std::string joined = storedKey + "=" + CutToCapacity(key.value, capacity);
  const std::int32_t nameWidth = profile.nameWidth;
  Region region;
  region.Parse(joined.c_str(), nameWidth);
  // Parse decides what the code is; if it differs from the key, the region can still be used under
  // the shorter code, so this is a note and not an error.
  if (std::string_view(region.Code()) != storedKey) {
    lookup.notes.push_back("the region key \"" + storedKey +
                           "\" is longer than 3 characters: the program uses the code \"" +
                           region.Code() + "\"");
  }
  std::string directory = region.Directory();
  // A directory that does not begin with a separator counts from the profile's own: with the
  // profile "cfg/fish.ini", "north/" becomes "cfg/north/" and an empty directory becomes "cfg/".
  if (directory.empty() || !IsSeparator(directory.front()))
    directory = ProfileDirectory(profile.path) + directory;
  const std::string widthText = profile.nameWidthKey
                                    ? CutToCapacity(profile.nameWidthKey->value, kJoinedSize)
                                    : std::string();
  // An empty text is no fault, since ReadProfile then kept the default width.
  if (!widthText.empty() && !IsWholeNumber(widthText)) {
    lookup.nameWidthFault = RegionLookup::ProfileFault{
        profile.nameWidthKey->line, "NameWidth is \"" + widthText +
                                        "\", not a whole number: the program reads it as " +
                                        std::to_string(nameWidth) +
                                        ", so every name and every column after a name is taken "
                                        "from the wrong place (those columns are not "
                                        "checked)"};
  }
  // Looked up by the code that Parse gave and not by the key, so a key that was cut finds the
  // entry of its short code.
  if (const ProfileText::Key* shared = FindKey(profile.shared, region.Code())) {
    lookup.sharedConnection = shared->value;
  }
  lookup.region.emplace(std::move(directory), region.Code(), nameWidth);
  lookup.operandsUsed = 1;
  return lookup;
}

RegionLookup Failed(std::string error) {
  RegionLookup lookup;
  lookup.error = std::move(error);
  return lookup;
}

RegionLookup FromProfile(const ArgumentList& arguments) {
  // To be called only when the profile option is present, as LocateRegion makes sure; at() throws
  // otherwise.
  const std::string& profilePath = arguments.options.at("profile");
  if (arguments.Has("name-width")) {
    return Failed("--name-width cannot be used with --profile: the profile's NameWidth applies");
  }
  if (arguments.operands.empty()) return Failed("expected the region CODE after --profile FILE");
  std::string error;
  const std::optional<RegionProfile> profile = ReadProfile(profilePath, error);
  if (!profile) return Failed(error);
  const std::string& code = arguments.operands[0];
  const ProfileText::Key* key = FindKey(profile->regions, code);
  if (key == nullptr) {
    return Failed("the profile " + profilePath + " has no region \"" + code +
                  "\" in its [Regions] section");
  }
  return FromProfileKey(*profile, *key);
}

}  // namespace

RegionFiles::RegionFiles(std::string directory, std::string code, std::int32_t nameWidth)
    : directory_(std::move(directory)), code_(std::move(code)), nameWidth_(nameWidth) {}

// The parts are joined bare: "data/", "ABC" and "TAX.DAT" give "data/ABCTAX.DAT", but "data"
// without its separator gives "dataABCTAX.DAT". That second case is what SeparatorHint explains to
// the user.
std::string RegionFiles::Path(std::string_view fileName) const {
  return ResolvePath(directory_ + code_ + std::string(fileName));
}

bool RegionFiles::DirectoryLacksSeparator() const {
  return !directory_.empty() && !IsSeparator(directory_.back());
}

std::string RegionFiles::SeparatorHint() const {
  if (!DirectoryLacksSeparator()) return std::string();
  return " (the directory \"" + directory_ +
         "\" does not end in a path separator, so the file names are joined to its last part)";
}

std::string RegionFiles::OpenFailure(const std::string& path, int errorNumber) const {
  return "cannot open " + path + ": " + std::strerror(errorNumber) + SeparatorHint();
}

RegionLookup LocateRegion(const ArgumentList& arguments) {
  return arguments.Has("profile") ? FromProfile(arguments) : FromDirectory(arguments);
}

std::vector<RegionLookup> LocateAllRegions(const ArgumentList& arguments) {
  // A fault of the whole command becomes a list of one failed lookup, so the result is never
  // empty.
  const auto fail = [](std::string error) {
    return std::vector<RegionLookup>{Failed(std::move(error))};
  };
  if (!arguments.Has("profile")) return fail("--all needs --profile FILE");
  if (arguments.Has("name-width"))
    return fail("--name-width cannot be used with --profile: the profile's NameWidth applies");
  const std::string& profilePath = arguments.options.at("profile");
  std::string error;
  const std::optional<RegionProfile> profile = ReadProfile(profilePath, error);
  if (!profile) return fail(error);
  std::vector<RegionLookup> lookups;
  std::unordered_set<std::string> seen;
  for (const ProfileText::Key& key : profile->regions) {
    std::string folded = key.name;
    std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
    // insert reports whether the folded name is new, so of "ABC" and "abc" only the one that
    // stands first is taken, the same one FindKey would pick. The key is passed on in its own
    // spelling.
    if (seen.insert(std::move(folded)).second) lookups.push_back(FromProfileKey(*profile, key));
  }
  if (lookups.empty())
    return fail("the profile " + profilePath + " has no region in its [Regions] section");
  return lookups;
}
