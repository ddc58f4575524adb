// The profile store's read, list and write over arbitrary profile files, names and values,
// on a real file in a folder made once per process.
//
// Invariants: a text read with a capacity is the full value cut to capacity - 1; an integer is
// the value's leading number (the default when it is missing or empty); a key list is the
// section's names, each ended by a zero byte, with one more at the end, cut to its capacity
// with its two closing zeros kept; every listed name reads as present. A write that succeeds
// reads back as the value written, cut at its first line break or NUL (and trimmed, and freed
// of a matching pair of enclosing quotes, as every value is read); every other line of the file
// keeps its bytes: at most the key's own line changes, or the key's line (and its section's line,
// for a new section) is added, and a last line that lacked a line end may gain one. A refused write
// changes nothing. No temporary file is left behind.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/ProfileStore.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/TempFolder.h"

namespace {

// No value read can hold a line feed, so this default shows a missing key.
const std::string kMissing = "\n(missing)\n";
constexpr std::int32_t kWhole = INT32_MAX;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A value read within a matching pair of double or single quotes stands without them.
std::string Unquoted(const std::string& value) {
  const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                      (value.front() == '"' || value.front() == '\'');
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// The part of a value that can stand on one line.
std::string OneLine(std::string_view value) {
  return std::string(
      value.substr(0, std::min(value.size(), value.find_first_of(std::string_view("\r\n\0", 3)))));
}

// Known names (in any case) or names of the fuzzer's choosing.
std::string Name(FuzzInput& input, const char* known, const char* knownOtherCase) {
  switch (input.Byte() % 4) {
    case 0:
      return known;
    case 1:
      return knownOtherCase;
    case 2:
      return "Regions";
    default:
      return std::string(input.Take(input.Byte() % 16));
  }
}

bool Plain(const std::string& name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < bytes.size();) {
    const std::size_t lf = bytes.find('\n', begin);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t begin = 0; begin + 1 < list.size();) {
    const std::size_t zero = list.find('\0', begin);
    names.push_back(list.substr(begin, zero - begin));
    begin = zero + 1;
  }
  return names;
}

std::string LineEnd(const std::string& bytes) {
  const std::size_t lf = bytes.find('\n');
  return lf != std::string::npos && (lf == 0 || bytes[lf - 1] != '\r') ? "\n" : "\r\n";
}

void CheckReads(const ProfileStore& store, const std::string& section, const std::string& key,
                std::int32_t capacity, bool hasNul) {
  const std::string full = store.ReadText(section, key, kMissing, kWhole);
  const std::string cut = store.ReadText(section, key, kMissing, capacity);
  Require(cut == full.substr(0, capacity <= 1 ? 0 : static_cast<std::size_t>(capacity) - 1),
          "a text read is cut to its capacity - 1");
  const std::int32_t integer = store.ReadInteger(section, key, -12345);
  const bool absent = full == kMissing || full.empty();
  Require(integer == (absent ? -12345 : ExpectedNumber(full.c_str())),
          "an integer read is the value's leading number, or the default");

  const std::string list = store.ListKeys(section, kWhole);
  Require(
      !list.empty() && list.back() == '\0' && (list.size() == 1 || list[list.size() - 2] == '\0'),
      "a key list ends with a zero after its last name's zero");
  const std::vector<std::string> names = Names(list);
  for (const std::string& name : names) {
    Require(!name.empty(), "a key list holds no empty name");
    if (!hasNul) {
      Require(store.ReadText(section, name, kMissing, kWhole) != kMissing,
              "every listed key reads as present");
    }
  }
  const std::string listCut = store.ListKeys(section, capacity);
  if (capacity <= 0) {
    Require(listCut.empty(), "a key list with no room is empty");
  } else if (list.size() <= static_cast<std::size_t>(capacity)) {
    Require(listCut == list, "a key list that fits is whole");
  } else {
    const auto room = static_cast<std::size_t>(capacity);
    const std::string expected =
        room < 2 ? std::string(room, '\0') : list.substr(0, room - 2) + std::string(2, '\0');
    Require(listCut == expected, "a key list is cut to its capacity, its two closing zeros kept");
  }
}

// The lines of the file before and after a write: equal but for the key's line, or the lines
// the write added.
void CheckOtherLines(const std::string& before, const std::string& after,
                     const std::string& section, const std::string& key, const std::string& value,
                     bool keyWasThere) {
  const std::vector<std::string> oldLines = Lines(before);
  const std::vector<std::string> newLines = Lines(after);
  const std::size_t common = std::min(oldLines.size(), newLines.size());
  std::size_t prefix = 0;
  while (prefix < common && oldLines[prefix] == newLines[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (prefix + suffix < common &&
         oldLines[oldLines.size() - 1 - suffix] == newLines[newLines.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::vector<std::string> oldMiddle(oldLines.begin() + prefix, oldLines.end() - suffix);
  const std::vector<std::string> newMiddle(newLines.begin() + prefix, newLines.end() - suffix);
  Require(oldMiddle.size() <= 1, "a write changes at most one line of the file");

  if (keyWasThere) {
    Require(newMiddle.size() == oldMiddle.size(), "a write to a present key adds no line");
    if (oldMiddle.empty()) return;
    const std::string& was = oldMiddle[0];
    const std::string& now = newMiddle[0];
    const std::size_t equals = was.find('=');
    Require(equals != std::string::npos && now.compare(0, equals + 1, was, 0, equals + 1) == 0,
            "a key's line keeps its name and '='");
    // (A CR in the spacing before an emptied value may come to stand before the line feed;
    // the line still reads as the same key, so only the line feed itself is held to.)
    Require((was.back() == '\n') == (now.back() == '\n'), "a key's line keeps its line feed");
    return;
  }

  const std::string eol = LineEnd(before);
  std::vector<std::string> expected;
  if (!oldMiddle.empty()) {
    Require(prefix + 1 == oldLines.size() && oldMiddle[0].back() != '\n',
            "only a last line without a line end may change when a key is added");
    expected.push_back(oldMiddle[0] + eol);
  }
  const std::string keyLine = key + "=" + OneLine(value) + eol;
  std::vector<std::string> withSection = expected;
  withSection.push_back("[" + section + "]" + eol);
  withSection.push_back(keyLine);
  expected.push_back(keyLine);
  Require(newMiddle == expected || newMiddle == withSection,
          "an added key adds its line, and its section's line when the section was missing");
}

void CheckNothingLeft(const std::string& profile, bool exists) {
  std::size_t entries = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(profile).parent_path())) {
    Require(entry.path() == profile, "a write leaves no other file beside the profile");
    ++entries;
  }
  Require(entries == (exists ? 1u : 0u), "the profile exists exactly when it was read or written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const bool missing = (input.Byte() & 1) != 0;
  const std::int32_t capacity = input.Byte() % 2 != 0 ? input.Int32() : input.Byte();
  const std::string section = Name(input, "Fishes", "fISHES");
  const std::string key = Name(input, "LastBones", "lastbones");
  const std::string value(input.Take(input.Byte()));
  const std::string before(input.Rest());

  const std::string path = TempFolder() / "BONARIX.RUV";
  if (missing) {
    ::unlink(path.c_str());
  } else {
    WriteFileBytes(path, before);
  }
  const ProfileStore store(path);
  CheckReads(store, section, key, capacity, before.find('\0') != std::string::npos);
  const bool keyWasThere = store.ReadText(section, key, kMissing, kWhole) != kMissing;
  const std::string listBefore = store.ListKeys(section, kWhole);

  const bool written = store.WriteText(section, key, value);
  std::string after;
  const bool exists = ReadFileBytes(path, after);
  CheckNothingLeft(path, exists);
  if (!written) {
    Require(!Plain(section) || !Plain(key), "a write of plain names succeeds");
    Require(missing ? !exists : after == before, "a refused write changes nothing");
    return 0;
  }
  Require(exists, "a write leaves the profile on disk");
  Require(store.ReadText(section, key, kMissing, kWhole) == Unquoted(Trimmed(OneLine(value))),
          "a written value reads back as written, cut at a line break, without enclosing quotes");
  if (missing) {
    Require(after == "[" + section + "]\r\n" + key + "=" + OneLine(value) + "\r\n",
            "a new profile holds the section and the key, with CR LF line ends");
    return 0;
  }
  CheckOtherLines(before, after, section, key, value, keyWasThere);
  const std::string listAfter = store.ListKeys(section, kWhole);
  Require(keyWasThere
              ? listAfter == listBefore
              : listAfter == listBefore.substr(0, listBefore.size() - 1) + key + '\0' + '\0',
          "a write adds the key at the end of its section's list, or leaves the list alone");
  return 0;
}
