#pragma once

#include <cstdint>
#include <string_view>

#include "capture/BagFileUpdate.h"

/// Whether the bag number of a removed entry may go back to its site: only while the site's
/// counter stands right after it, and no entry left uses it or a later number, so that the
/// number is given again to the next bag and never to two.
bool MayGiveBack(std::int32_t counter, std::int32_t removedBag, std::int32_t highestStillUsed);

/// What GiveBackBagNumber did.
enum class GiveBackResult {
  Given,    // the site's counter is now the removed bag's number
  Kept,     // the counter stays: it has moved on, or the number is still used
  Refused,  // the site's line cannot be rewritten where it reads back (see BagFileUpdate)
  Failed,   // the working bag copy cannot be opened, read or written
};

/// Gives the removed entry's bag number back to its site (found by its number and code) in the
/// working bag copy at workBagPath (records of nameWidth), through the checked rewrite, when
/// MayGiveBack allows it; nothing is written otherwise.
GiveBackResult GiveBackBagNumber(std::string_view workBagPath, std::int32_t nameWidth,
                                 std::int32_t siteNumber, std::string_view siteCode,
                                 std::int32_t removedBag, std::int32_t highestStillUsed);
