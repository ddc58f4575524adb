/*
 * Lowers a site's bag counter to a removed entry's number: Prepare composes the new line and finds
 * the old counter, MayGiveBack judges that counter, and only then does Write change the file.
 */
#include "capture/BagGiveBack.h"

bool MayGiveBack(std::int32_t counter, std::int32_t removedBag, std::int32_t highestStillUsed) {
  // With bag 57 removed, the counter must be 58 and the highest number still used at most 56.
  return removedBag > 0 && counter == removedBag + 1 && highestStillUsed < removedBag;
}

GiveBackResult GiveBackBagNumber(std::string_view workBagPath, std::int32_t nameWidth,
                                 std::int32_t siteNumber, std::string_view siteCode,
                                 std::int32_t removedBag, std::int32_t highestStillUsed) {
  BagFileUpdate update;
  if (!update.Open(workBagPath, nameWidth)) return GiveBackResult::Failed;
  switch (update.Prepare(siteNumber, siteCode, removedBag)) {
    case BagFileUpdate::Result::Done:
      break;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      update.Close();
      return GiveBackResult::Refused;
    // From Prepare, WriteFailed means the file could not be read through.
    default:
      update.Close();
      return GiveBackResult::Failed;
  }
  if (!MayGiveBack(update.OldBagNumber(), removedBag, highestStillUsed)) {
    update.Close();
    return GiveBackResult::Kept;
  }
  return update.Write() == BagFileUpdate::Result::Done ? GiveBackResult::Given
                                                       : GiveBackResult::Failed;
}
