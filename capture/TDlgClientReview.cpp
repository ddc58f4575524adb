// The "Re&view entries" button, and what removing this run's newest entry changes on the form:
// the bag numbers in use, and the site's counter when its number goes back.
#include "capture/TDlgClient.h"

#include "capture/BagGiveBack.h"
#include "capture/ReviewDialog.h"
#include "capture/ReviewNames.h"

void TDlgClient::ReviewEntries() {
  // Without both copies there is nothing of this run to show, and nothing may be written.
  if (!WorkingCopiesMade) {
    ReportCopiesFailed();
    return;
  }
  ReviewDialog::Open(*this);
}

bool TDlgClient::GiveBackBagNumber(std::string_view removedLine) {
  // The numbers in use must not keep the removed one: the site would be moved past it again.
  if (!LoadBagNumbersInUse()) return false;
  const std::optional<EntryLine> removed = ParseEntryLine(removedLine);
  if (!removed) return true;
  const int site = BagNumbersInUse->SiteOf(removed->spaceCode);
  if (site < 0) return true;
  const SiteKey key = BagNumbersInUse->Sites()[static_cast<std::size_t>(site)];
  switch (::GiveBackBagNumber(WorkBagPath, NameWidth, key.number, key.code, removed->bagNumber,
                              BagNumbersInUse->Highest(key.code))) {
    case GiveBackResult::Kept:
      return true;
    case GiveBackResult::Given:
      if (CurSite.Number() == key.number && key.code == CurSite.Code()) {
        CurSite.SetBagNumber(removed->bagNumber);
        ShowBagNumber();
      }
      return true;
    case GiveBackResult::Refused:
      ReportError("The number of bag " + std::to_string(removed->bagNumber) +
                  " was not given back to site " + key.code + ".");
      return false;
    case GiveBackResult::Failed:
      break;
  }
  ReportError("couldn't update the file\n" + WorkBagPath + "\nThe number of bag " +
              std::to_string(removed->bagNumber) + " was not given back.");
  return false;
}
