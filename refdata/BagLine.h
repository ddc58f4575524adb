#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"

// A site line of BAG.DAT as its binary rewrite sees it: the line as it stands in the file
// (carriage returns kept), matched and read back in the form the next run's text-mode readers
// hand it over. The program's bag advance and bonarix-db's dump of the counters both go
// through here, so a counter is written one way.

/// Reads a site line as the text-mode readers will hand it over on the next run: every
/// carriage return dropped, cut at the line feed, so that a stray carriage return cannot shift
/// the columns between the rewrite and the next reading. One reader serves a whole walk: a bag
/// file may hold a hundred thousand sites, and no line costs an allocation.
class TextModeSite {
 public:
  explicit TextModeSite(std::int32_t nameWidth) : nameWidth_(nameWidth) {}

  /// The site line (NUL-terminated, line end optional) read into the reader's one Bag.
  const Bag& Read(const char* line);

 private:
  std::int32_t nameWidth_;
  std::string text_;
  Bag site_;
};

/// The site count of BAG.DAT's count line as text mode reads it (a carriage return inside the
/// count's digits does not end the number there).
std::int32_t TextModeCount(const char* countLine);

/// True when site, read in text mode, is the site with this number and code (Bag::Code, exactly).
inline bool IsSite(const Bag& site, std::int32_t siteNumber, std::string_view siteCode) {
  return site.Number() == siteNumber && siteCode == site.Code();
}

/// Walks the site lines of a bag file opened in binary mode, after its header and count, by
/// its rule: handle(const Bag& site, std::string_view asRead) -> Walk gets each line as it stands
/// (line end included; the source's LineStart() to Position(), so a NUL does not shorten it)
/// and its site read in text mode. A last piece of nothing but carriage returns is no line to
/// the text-mode readers (they drop it whole), so it can be no site: the walk ends before it.
/// Returns the number (from 1: the header) of the last line read.
template <class Source, class Handle>
std::int64_t WalkSitesAsRead(Source& source, std::int32_t nameWidth, Handle&& handle) {
  // The header and the count come before the first site line.
  std::int64_t lineNumber = 2;
  if (source.ReadLine() == nullptr) return lineNumber;
  const char* countLine = source.ReadLine();
  const std::int32_t count = countLine == nullptr ? 0 : TextModeCount(countLine);
  TextModeSite reader(nameWidth);
  WalkLines(source, RuleOf(RegionFile::Sites), count, [&](char* line) {
    ++lineNumber;
    const std::string_view piece(line,
                                 static_cast<std::size_t>(source.Position() - source.LineStart()));
    if (piece.find_first_not_of('\r') == std::string_view::npos) return Walk::Stop;
    return handle(reader.Read(line), piece);
  });
  return lineNumber;
}

/// The site line asRead (as it stands, line end included) with bagNumber written in place of
/// its counter (Bag::WriteBagNumber: the same length, nothing else moved), when it reads back
/// in text mode as the site with this number and code and the new bag number; nothing when it
/// would not, or when the line holds a NUL (which would hide the rest of it from the rewrite).
std::optional<std::string> ComposeBagLine(std::string_view asRead, std::int32_t nameWidth,
                                          std::int32_t siteNumber, std::string_view siteCode,
                                          std::int32_t bagNumber);
