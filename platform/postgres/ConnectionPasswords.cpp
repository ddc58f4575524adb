/*
 * Finds the passwords in a connection string once, at construction, and keeps each as a span of
 * conninfo_ together with its decoded text. The string is scanned as keyword pairs, as URIs or as
 * both, so spans may repeat or overlap. Shown merges these spans to print the string itself, while
 * Masked looks for the written text, the decoded text and quoted fragments in a foreign message.
 * Both depend on the spans being offsets into the unchanged conninfo_.
 */
#include "platform/postgres/ConnectionPasswords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace {

// The cast is needed because isspace is undefined for a negative char, which a byte above 127 can
// be.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Changes bytes one for one, so an offset found in the lowered copy holds in the original too.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A URI piece as libpq reads it; nothing where its percent-encoding is broken or holds %00.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    unsigned value = 0;
    // "%40" gives '@'; "%4" at the end of the text is too short, and "%4g" fails below because the
    // number stops before its second digit.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (ec != std::errc() || end != text.data() + i + 3 || value == 0) return std::nullopt;
    decoded += static_cast<char>(value);
    i += 2;
  }
  return decoded;
}

constexpr std::string_view kUriPrefixes[] = {"postgresql://", "postgres://"};

}  // namespace

ConnectionPasswords::ConnectionPasswords(std::string conninfo) : conninfo_(std::move(conninfo)) {
  const bool uri =
      std::any_of(std::begin(kUriPrefixes), std::end(kUriPrefixes),
                  [&](std::string_view prefix) { return conninfo_.rfind(prefix, 0) == 0; });
  if (!uri) FindInKeywords();
  // A URI anywhere, in any case: libpq echoes a keyword it cannot read, which may be one.
  const std::string lower = Lower(conninfo_);
  const std::size_t first = std::find_if_not(lower.begin(), lower.end(), IsSpace) - lower.begin();
  for (const std::string_view prefix : kUriPrefixes) {
    for (std::size_t at = lower.find(prefix); at != std::string::npos;
         at = lower.find(prefix, at + 1)) {
      std::size_t stop = conninfo_.size();
      if (at != first)
        stop = static_cast<std::size_t>(
            std::find_if(conninfo_.begin() + static_cast<std::ptrdiff_t>(at), conninfo_.end(),
                         IsSpace) -
            conninfo_.begin());
      FindInUri(at + prefix.size(), stop);
    }
  }
}

void ConnectionPasswords::Add(std::size_t begin, std::size_t end, bool quoted,
                              std::string decoded) {
  // Dropping empty spans is what lets Any judge by found_ alone.
  if (begin < end) found_.push_back(Found{begin, end, quoted, std::move(decoded)});
}

// keyword = value pairs as libpq reads them (a value quoted or not, backslash escaping the next
// character), going on past a keyword without a value, which libpq stops at.
void ConnectionPasswords::FindInKeywords() {
  const std::string& s = conninfo_;
  std::size_t i = 0;
  const auto skipSpace = [&] {
    while (i < s.size() && IsSpace(s[i])) ++i;
  };
  while (true) {
    skipSpace();
    if (i == s.size()) return;
    const std::size_t keyBegin = i;
    while (i < s.size() && s[i] != '=' && !IsSpace(s[i])) ++i;
    const std::string keyword = Lower(std::string_view(s).substr(keyBegin, i - keyBegin));
    skipSpace();
    // Not a pair: i already stands on the next word, which is read as a keyword in its turn. In
    // "foo password=x" the password is still found.
    if (i == s.size() || s[i] != '=') continue;
    ++i;
    skipSpace();
    const bool quoted = i < s.size() && s[i] == '\'';
    if (quoted) ++i;
    const std::size_t valueBegin = i;
    std::string value;
    // In password='it\'s' the span covers the five characters it\'s and value becomes it's. An
    // unclosed quote takes the rest of the string, and a backslash as the last character stands
    // for itself.
    while (i < s.size() && (quoted ? s[i] != '\'' : !IsSpace(s[i]))) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      value += s[i++];
    }
    if (keyword == "password") Add(valueBegin, i, quoted, std::move(value));
    if (quoted && i < s.size()) ++i;
  }
}

// The URI from start (past its scheme) to stop. A user who wrote a '/' or '@' in the password
// unencoded means it to run to the last '@' before the query, where libpq ends it at the first '@'
// and reads a piece after a '/' as port or database, which it echoes; a '?' in the password hides
// that '@' from the first reading, so libpq's reading is taken too.
void ConnectionPasswords::FindInUri(std::size_t start, std::size_t stop) {
  // Cut only at the end, so offsets in s are offsets in conninfo_.
  const std::string_view s = std::string_view(conninfo_).substr(0, stop);
  const auto addEncoded = [&](std::size_t begin, std::size_t end) {
    // Broken encoding leaves the decoded text empty; the password is then still searched for as
    // written.
    Add(begin, end, false, PercentDecoded(s.substr(begin, end - begin)).value_or(""));
  };
  const std::size_t colon = s.find(':', start);
  const std::size_t firstAt = s.find('@', start);
  std::size_t credentialsEnd = start;
  const std::size_t meantAt = s.rfind('@', s.find('?', start));
  if (meantAt != std::string_view::npos && meantAt >= start) {
    if (colon < firstAt) addEncoded(colon + 1, meantAt);
    credentialsEnd = meantAt + 1;
  }
  const std::size_t libpqAt = s.find_first_of("@/", start);
  if (libpqAt != std::string_view::npos && s[libpqAt] == '@' && libpqAt >= credentialsEnd) {
    if (colon < libpqAt) addEncoded(colon + 1, libpqAt);
    credentialsEnd = libpqAt + 1;
  }
  const std::size_t query = s.find('?', credentialsEnd);
  if (query == std::string_view::npos) return;
  for (std::size_t begin = query + 1; begin <= s.size();) {
    const std::size_t end = std::min(s.find('&', begin), s.size());
    const std::size_t equals = s.find('=', begin);
    // The '=' found may belong to a later parameter; it counts only when it lies before this one's
    // end.
    if (equals < end) {
      const std::string_view key = s.substr(begin, equals - begin);
      // The key is decoded first, so "p%61ssword" is recognised too.
      if (Lower(PercentDecoded(key).value_or(std::string(key))) == "password")
        addEncoded(equals + 1, end);
    }
    begin = end + 1;
  }
}

std::string ConnectionPasswords::Shown() const {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const Found& found : found_) {
    // An unclosed quote has no closing mark to take along.
    const bool closed = found.quoted && found.end < conninfo_.size();
    spans.emplace_back(found.begin - (found.quoted ? 1 : 0), found.end + (closed ? 1 : 0));
  }
  std::sort(spans.begin(), spans.end());
  std::string shown;
  std::size_t done = 0;
  for (const auto& [begin, end] : spans) {
    // Spans are sorted by their start, so one that ends within what is done adds nothing, and one
    // that only overlaps it moves done forward without a second ***.
    if (end <= done) continue;
    if (begin >= done) {
      shown.append(conninfo_, done, begin - done);
      shown += "***";
    }
    done = end;
  }
  return shown.append(conninfo_, std::min(done, conninfo_.size()));
}

std::string ConnectionPasswords::Masked(std::string_view text) const {
  // Hits are marked first and replaced at the end, so overlapping ones cannot disturb each other's
  // offsets.
  std::vector<bool> masked(text.size(), false);
  const auto mark = [&](std::size_t begin, std::size_t end) {
    std::fill(masked.begin() + static_cast<std::ptrdiff_t>(begin),
              masked.begin() + static_cast<std::ptrdiff_t>(end), true);
  };
  for (const Found& found : found_) {
    const std::string_view written =
        std::string_view(conninfo_).substr(found.begin, found.end - found.begin);
    for (const std::string_view needle : {written, std::string_view(found.decoded)}) {
      if (needle.empty()) continue;
      for (std::size_t at = text.find(needle); at != std::string_view::npos;
           at = text.find(needle, at + 1)) {
        mark(at, at + needle.size());
      }
    }
  }
  // The pieces libpq echoes stand between double quotes.
  for (std::size_t open = text.find('"'); open != std::string_view::npos;
       open = text.find('"', open + 1)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view piece = text.substr(open + 1, close - open - 1);
    for (std::size_t at = piece.empty() ? std::string::npos : conninfo_.find(piece);
         at != std::string::npos; at = conninfo_.find(piece, at + 1)) {
      for (const Found& found : found_) {
        const std::size_t begin = std::max(at, found.begin);
        const std::size_t end = std::min(at + piece.size(), found.end);
        if (begin < end) mark(open + 1 + begin - at, open + 1 + end - at);
      }
    }
    // The search resumes after the closing quote, which would otherwise open the next piece.
    open = close;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!masked[i]) {
      out += text[i];
    } else if (i == 0 || !masked[i - 1]) {
      out += "***";
    }
  }
  return out;
}
