#pragma once

#include <cstdint>
#include <utility>

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"

/// Which form of a site line is parsed and handed on.
/// Stripped: cut at its line feed first (the text-mode readers).
/// AsRead: untouched, line end and all (the binary bag advance, which rewrites it in place).
enum class SiteLine { Stripped, AsRead };

/// Walks the site lines of BAG.DAT after its header and count (see ReadRecordCount) by its rule:
/// each line is parsed with nameWidth into one reused Bag and handed as handle(const Bag&, char*
/// line) -> Walk, line being the reader's writable buffer in the chosen form.
template <class Source, class Handle>
WalkEnd WalkSites(Source& source, std::int32_t siteCount, std::int32_t nameWidth, SiteLine form,
                  Handle&& handle) {
  Bag site;
  return WalkLines(source, RuleOf(RegionFile::Sites), siteCount, [&](char* line) {
    if (form == SiteLine::Stripped) StripLineEnd(line);
    site.Parse(line, nameWidth);
    return handle(std::as_const(site), line);
  });
}
