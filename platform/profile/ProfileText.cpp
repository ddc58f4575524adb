#include "platform/profile/ProfileText.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

enum class LineKind { Other, Comment, Section, Key };

// One line of the text, as byte offsets into it.
struct ProfileLine {
  size_t begin = 0;
  size_t contentEnd = 0;  // before the line end (LF, or CR LF)
  size_t end = 0;         // after the line end
  LineKind kind = LineKind::Other;
  std::string_view name;  // section or key name, trimmed
  size_t valueBegin = 0;  // keys only: where the value starts
};

// Text editors put it before a file they save as UTF-8; it belongs to no line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A fixed ASCII set, so the result does not depend on the locale and bytes above 127 are never
// blanks.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

ProfileLine ScanLine(std::string_view bytes, size_t begin) {
  ProfileLine line;
  line.begin = begin;
  const size_t lf = bytes.find('\n', begin);
  line.end = (lf == std::string_view::npos) ? bytes.size() : lf + 1;
  line.contentEnd = (lf == std::string_view::npos) ? bytes.size() : lf;
  if (lf != std::string_view::npos && lf > begin && bytes[lf - 1] == '\r') line.contentEnd = lf - 1;

  const std::string_view content = bytes.substr(begin, line.contentEnd - begin);
  size_t first = 0;
  if (begin == 0 && content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    first = kByteOrderMark.size();
  while (first < content.size() && IsSpace(content[first])) ++first;
  if (first == content.size()) return line;
  if (content[first] == ';') {
    line.kind = LineKind::Comment;
    return line;
  }
  if (content[first] == '[') {
    const size_t close = content.find(']', first);
    if (close != std::string_view::npos) {
      line.kind = LineKind::Section;
      line.name = Trim(content.substr(first + 1, close - first - 1));
      return line;
    }
  }
  const size_t equals = content.find('=', first);
  if (equals == std::string_view::npos) return line;
  line.kind = LineKind::Key;
  line.name = Trim(content.substr(first, equals - first));
  // The blanks before a value are kept when it is replaced; a blank value is replaced whole.
  size_t value = equals + 1;
  while (value < content.size() && IsSpace(content[value])) ++value;
  line.valueBegin = begin + (value == content.size() ? equals + 1 : value);
  return line;
}

// Where a section's lines are: after its header up to the next header or the end.
struct SectionRange {
  size_t bodyBegin = 0;
  size_t bodyEnd = 0;
};

std::optional<SectionRange> FindSection(std::string_view bytes, std::string_view section) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const ProfileLine line = ScanLine(bytes, pos);
    pos = line.end;
    if (line.kind != LineKind::Section || !SameName(line.name, section)) continue;
    // The end of the bytes stands as the limit unless a later header, of whatever name, is found.
    // A second section of the same name is therefore not part of the range.
    SectionRange range{pos, bytes.size()};
    while (pos < bytes.size()) {
      const ProfileLine next = ScanLine(bytes, pos);
      if (next.kind == LineKind::Section) {
        range.bodyEnd = next.begin;
        break;
      }
      pos = next.end;
    }
    return range;
  }
  return std::nullopt;
}

// An empty name is no key: it is never listed, so it is never found either.
std::optional<ProfileLine> FindKey(std::string_view bytes, SectionRange range,
                                   std::string_view key) {
  if (key.empty()) return std::nullopt;
  for (size_t pos = range.bodyBegin; pos < range.bodyEnd;) {
    const ProfileLine line = ScanLine(bytes, pos);
    if (line.kind == LineKind::Key && SameName(line.name, key)) return line;
    pos = line.end;
  }
  return std::nullopt;
}

// After the last key line of the section, or after its header when it has no key.
size_t InsertionPoint(std::string_view bytes, SectionRange range) {
  size_t point = range.bodyBegin;
  for (size_t pos = range.bodyBegin; pos < range.bodyEnd;) {
    const ProfileLine line = ScanLine(bytes, pos);
    // Comments and blank lines after the last key do not move the point, so a new key goes before
    // them and they stay next to the following section.
    if (line.kind == LineKind::Key) point = line.end;
    pos = line.end;
  }
  return point;
}

// A value in a matching pair of double or single quotes stands without them, as the Windows
// profile functions read it.
std::string_view Unquoted(std::string_view value) {
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (value.size() < 2 || value.front() != value.back()) return value;
  if (value.front() != '"' && value.front() != '\'') return value;
  return value.substr(1, value.size() - 2);
}

std::string_view CutBefore(std::string_view text, std::string_view stops) {
  // When no stop is found the search gives npos, the largest size_t, and the minimum is then the
  // whole text.
  return text.substr(0, std::min(text.size(), text.find_first_of(stops)));
}

std::string LineEnd(std::string_view bytes) {
  // The first line decides for the whole text: "a\nb\r\n" gives LF.
  const size_t lf = bytes.find('\n');
  if (lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r')) return "\n";
  return "\r\n";
}

enum class NameKind { Section, Key };

// Accepts only names that ScanLine would read back unchanged; blanks at the ends, for instance,
// would be trimmed away and the key not found again.
bool Writable(std::string_view name, NameKind kind) {
  if (name.empty() || IsSpace(name.front()) || IsSpace(name.back())) return false;
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  if (kind == NameKind::Section) return name.find(']') == std::string_view::npos;
  // A leading ';' would turn the line into a comment, and a leading '[' into a section header as
  // soon as the value held a ']'.
  return name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

// The value of a key line as it reads.
std::string_view ValueOf(std::string_view bytes, const ProfileLine& line) {
  const std::string_view value = bytes.substr(line.valueBegin, line.contentEnd - line.valueBegin);
  return Unquoted(Trim(CutBefore(value, std::string_view("\0", 1))));
}

// The name a key line is listed under; empty for a line that lists none.
std::string_view ListedName(const ProfileLine& line) {
  if (line.kind != LineKind::Key) return std::string_view();
  return CutBefore(line.name, std::string_view("\0", 1));
}

}  // namespace

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {}

std::optional<std::string> ProfileText::Value(std::string_view section,
                                              std::string_view key) const {
  const std::optional<SectionRange> range = FindSection(bytes_, section);
  if (!range) return std::nullopt;
  const std::optional<ProfileLine> line = FindKey(bytes_, *range, key);
  if (!line) return std::nullopt;
  return std::string(ValueOf(bytes_, *line));
}

std::string ProfileText::KeyList(std::string_view section) const {
  std::string list;
  if (const std::optional<SectionRange> range = FindSection(bytes_, section)) {
    for (size_t pos = range->bodyBegin; pos < range->bodyEnd;) {
      const ProfileLine line = ScanLine(bytes_, pos);
      pos = line.end;
      const std::string_view name = ListedName(line);
      if (name.empty()) continue;
      list.append(name);
      list.push_back('\0');
    }
  }
  list.push_back('\0');
  return list;
}

std::vector<ProfileText::Key> ProfileText::Keys(std::string_view section) const {
  std::vector<Key> keys;
  const std::optional<SectionRange> range = FindSection(bytes_, section);
  if (!range) return keys;
  const std::string_view bytes(bytes_);
  std::int64_t number =
      1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(range->bodyBegin),
                     '\n');
  for (size_t pos = range->bodyBegin; pos < range->bodyEnd; ++number) {
    const ProfileLine line = ScanLine(bytes, pos);
    pos = line.end;
    const std::string_view name = ListedName(line);
    if (!name.empty())
      keys.push_back(Key{std::string(name), std::string(ValueOf(bytes, line)), number});
  }
  return keys;
}

bool ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (!Writable(section, NameKind::Section) || !Writable(key, NameKind::Key)) return false;
  // Cutting first keeps a value such as "1\n[x]" from adding a section; only "1" is stored.
  value = CutBefore(value, std::string_view("\r\n\0", 3));
  const std::string eol = LineEnd(bytes_);
  const std::string keyLine = std::string(key) + "=" + std::string(value) + eol;

  const std::optional<SectionRange> range = FindSection(bytes_, section);
  if (!range) {
    // Without this the new header would join an unfinished last line and not be read as a section.
    if (!bytes_.empty() && bytes_.back() != '\n') bytes_ += eol;
    bytes_ += "[" + std::string(section) + "]" + eol + keyLine;
    return true;
  }
  if (const std::optional<ProfileLine> line = FindKey(bytes_, *range, key)) {
    // Replaces up to the line end, so old quotes, trailing blanks and bytes after a NUL go too,
    // while the line end stays.
    bytes_.replace(line->valueBegin, line->contentEnd - line->valueBegin, value);
    return true;
  }
  const size_t point = InsertionPoint(bytes_, *range);
  // True only when the insertion follows a last line without a line feed: adding b=2 to "[s]\na=1"
  // inserts "\nb=2\n" at offset 7.
  const bool lineOpen = point > 0 && bytes_[point - 1] != '\n';
  bytes_.insert(point, lineOpen ? eol + keyLine : keyLine);
  return true;
}

const std::string& ProfileText::Bytes() const { return bytes_; }

int32_t ProfileInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Past 32 bits the value saturates, so a damaged profile cannot make it wrap round.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), limit);
  }
  return static_cast<int32_t>(negative ? -value : value);
}
