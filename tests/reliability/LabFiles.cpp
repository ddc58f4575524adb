/*
 * Reads result files into strings and takes them apart as text. Site lines of a bag file and entry
 * lines of a database both end in a number, so reading and replacing bag numbers share one
 * backward scan for the trailing digits. The functions keep no state and report a missing file,
 * line or number through their return values.
 */
#include "tests/reliability/LabFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr size_t kCodeColumn = 7;
constexpr size_t kCodeWidth = 4;

// The start of the line of bagFile for code, or npos.
size_t SiteLineStart(const std::string& bagFile, const std::string& code) {
  for (size_t at = 0; at < bagFile.size();) {
    if (bagFile.compare(at + kCodeColumn, kCodeWidth, code) == 0) return at;
    const size_t end = bagFile.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string::npos;
}

// Where the digits at the end of the line starting at lineStart begin and end.
std::pair<size_t, size_t> TrailingNumber(const std::string& text, size_t lineStart) {
  // A line ending in "   57\r\n" yields the range of "57": the line end is stepped over first,
  // then digits are taken backwards. Equal bounds mean the line ends in no digit.
  size_t end = text.find('\n', lineStart);
  if (end == std::string::npos) end = text.size();
  while (end > lineStart && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  size_t begin = end;
  while (begin > lineStart && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  return {begin, end};
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::error_code error;
  // Tested before opening, because on Linux a stream can open a directory. An empty file still
  // gives an empty string, not nullopt.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> NamesIn(const std::string& directory, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed in, a directory that cannot be opened yields no names instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

DatabaseTail SplitAfter(const std::string& bytes, const std::string& start) {
  DatabaseTail tail;
  // Bytes shorter than start fail here too; an empty start matches, so the whole text is split.
  if (bytes.compare(0, start.size(), start) != 0) return tail;
  tail.keepsStart = true;
  size_t at = start.size();
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      tail.partial = bytes.substr(at);
      break;
    }
    tail.lines.push_back(bytes.substr(at, end + 2 - at));
    at = end + 2;
  }
  return tail;
}

std::string PacificEntryLine(int bones, long bag) {
  char line[64];
  std::snprintf(line, sizeof line, "OTPT-02     2     3    10 %5d   302 %5ld\r\n", bones, bag);
  return line;
}

long EntryBagNumber(const std::string& line) {
  const auto [begin, end] = TrailingNumber(line, 0);
  if (begin == end) return -1;
  return std::strtol(line.substr(begin, end - begin).c_str(), nullptr, 10);
}

std::optional<long> SiteBagNumber(const std::string& bagFile, const std::string& code) {
  const size_t start = SiteLineStart(bagFile, code);
  if (start == std::string::npos) return std::nullopt;
  const auto [begin, end] = TrailingNumber(bagFile, start);
  if (begin == end) return std::nullopt;
  return std::strtol(bagFile.substr(begin, end - begin).c_str(), nullptr, 10);
}

std::string WithSiteBagNumber(std::string bagFile, const std::string& code, long number) {
  const size_t start = SiteLineStart(bagFile, code);
  if (start == std::string::npos) return bagFile;
  const auto [begin, end] = TrailingNumber(bagFile, start);
  const std::string digits = std::to_string(number);
  if (digits.size() > end - start) return bagFile;
  // The number's right edge stays put and the file keeps its length: 99 to 100 begins one column
  // further left, 100 to 99 gets a blank in front.
  if (digits.size() >= end - begin) {
    bagFile.replace(end - digits.size(), digits.size(), digits);  // into the blanks before it
  } else {
    bagFile.replace(begin, end - begin, std::string(end - begin - digits.size(), ' ') + digits);
  }
  return bagFile;
}
