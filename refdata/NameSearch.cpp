#include "refdata/NameSearch.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "refdata/Cp1252.h"

namespace {

// The small letter without its accent of each character from U+00C0 to U+00FF; the two that
// are not letters (multiplication and division signs) stand for themselves.
constexpr std::array<char16_t, 64> kLatin1Letters = {
    u'a', u'a', u'a',      u'a', u'a', u'a', u'\u00E6', u'c',      u'e', u'e', u'e', u'e',
    u'i', u'i', u'i',      u'i', u'd', u'n', u'o',      u'o',      u'o', u'o', u'o', u'\u00D7',
    u'o', u'u', u'u',      u'u', u'u', u'y', u'\u00FE', u'\u00DF', u'a', u'a', u'a', u'a',
    u'a', u'a', u'\u00E6', u'c', u'e', u'e', u'e',      u'e',      u'i', u'i', u'i', u'i',
    u'd', u'n', u'o',      u'o', u'o', u'o', u'o',      u'\u00F7', u'o', u'u', u'u', u'u',
    u'u', u'y', u'\u00FE', u'y',
};

struct OtherLetter {
  char16_t Character;
  char16_t Folded;
};

// The letters of the code page outside ASCII and U+00C0 to U+00FF.
constexpr std::array<OtherLetter, 8> kOtherLetters = {{
    {u'\u0160', u's'},
    {u'\u0161', u's'},
    {u'\u0152', u'\u0153'},
    {u'\u0153', u'\u0153'},
    {u'\u017D', u'z'},
    {u'\u017E', u'z'},
    {u'\u0178', u'y'},
    {u'\u0192', u'f'},
}};

// A character's small form without its accent, when it is a letter or a digit.
std::optional<char16_t> FoldedLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return c;
  if (c >= 0xC0 && c <= 0xFF) {
    if (c == 0xD7 || c == 0xF7) return std::nullopt;
    return kLatin1Letters[c - 0xC0];
  }
  for (const OtherLetter& letter : kOtherLetters) {
    if (letter.Character == c) return letter.Folded;
  }
  return std::nullopt;
}

// Each byte as it compares, and whether it is a letter or digit (a word's inside).
struct Folding {
  std::array<unsigned char, 256> Byte{};
  std::array<bool, 256> InWord{};
};

Folding MakeFolding() {
  Folding f;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    f.Byte[b] = byte;
    const std::optional<char16_t> letter = FoldedLetter(DecodeCp1252(byte));
    if (!letter) continue;
    f.InWord[b] = true;
    // Every folded letter is in the code page, so this always finds its byte.
    if (const std::optional<unsigned char> folded = EncodeCp1252(*letter)) f.Byte[b] = *folded;
  }
  return f;
}

const Folding& Fold() {
  static const Folding folding = MakeFolding();
  return folding;
}

// Whether name holds the folded text at position at.
bool HoldsAt(std::string_view name, std::size_t at, std::string_view folded, const Folding& f) {
  if (name.size() - at < folded.size()) return false;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (f.Byte[static_cast<unsigned char>(name[at + i])] != static_cast<unsigned char>(folded[i]))
      return false;
  }
  return true;
}

// Whether a word of name (after its first, which a start match looks at) begins with folded.
bool HasWordStarting(std::string_view name, std::string_view folded, const Folding& f) {
  for (std::size_t at = 1; at + folded.size() <= name.size(); ++at) {
    const bool starts = f.InWord[static_cast<unsigned char>(name[at])] &&
                        !f.InWord[static_cast<unsigned char>(name[at - 1])];
    if (starts && HoldsAt(name, at, folded, f)) return true;
  }
  return false;
}

// Whether folded is one key again and again, at least twice.
bool OneKeyRepeated(std::string_view folded) {
  return folded.size() > 1 && folded.find_first_not_of(folded.front()) == std::string_view::npos;
}

// The first name from start on, wrapping, that starts with folded; -1 for none.
int FindStart(const NameList& names, std::string_view folded, int start, const Folding& f) {
  const int count = names.Count();
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    if (HoldsAt(names.Get(index), 0, folded, f)) return index;
  }
  return -1;
}

}  // namespace

int FindTypedName(const NameList& names, std::string_view text, int current, TypedKey key) {
  const int count = names.Count();
  if (text.empty() || count == 0) return -1;
  const Folding& f = Fold();
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(f.Byte[static_cast<unsigned char>(c)]);
  const bool known = current >= 0 && current < count;
  const int next = known ? (current + 1) % count : 0;
  const int start = known && key == TypedKey::Further ? current : next;
  // One pass: a start match ends it, the first word match is kept for when none comes.
  int word = -1;
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    const std::string_view name = names.Get(index);
    if (HoldsAt(name, 0, folded, f)) return index;
    if (word < 0 && HasWordStarting(name, folded, f)) word = index;
  }
  if (word >= 0 || !OneKeyRepeated(folded)) return word;
  return FindStart(names, std::string_view(folded).substr(0, 1), next, f);
}
