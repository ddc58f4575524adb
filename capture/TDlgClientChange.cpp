// ChangeRegion, ChangeSite, ChangeSpace and the three Change buttons (WireChoosers) of the
// capture form.
#include "capture/TDlgClient.h"

#include <string>

#include "choosers/RegionDialog.h"
#include "choosers/SiteDialog.h"
#include "choosers/SpaceDialog.h"

namespace {

// The site's line carrying the bag number the site has reached. CurSite keeps the line as it was
// read; saving entries advances the number without rereading the line, so giving that line back
// as it stands would offer again bag numbers that labelled bags already carry.
std::string LineWithBagNumber(const Bag& site) {
  std::string line = site.Line();
  site.WriteBagNumber(line.data());
  return line;
}

}  // namespace

void TDlgClient::WireChoosers() {
  SetCommandHandler(IdChangeRegion, Notify::Clicked, [this] { ChangeRegion(); });
  SetCommandHandler(IdChangeSite, Notify::Clicked, [this] { ChangeSite(); });
  SetCommandHandler(IdChangeSpace, Notify::Clicked, [this] { ChangeSpace(); });
}

void TDlgClient::ChangeRegion() {
  if (!AskSaveChanges()) return;
  if (!CloseWorkingFiles()) return;
  const std::string region = CurRegion.Line();
  const std::string site = LineWithBagNumber(CurSite);
  const std::string space = CurSpace.Line();

  const int result = RegionDialog(this).Execute();
  if (result != 0) {
    if (OpenWorkingFiles()) {
      const bool changed = LoadBagNumbersInUse() && ChangeSite();
      // A fatal error on the way (applying a space reads EQUIV.DAT) has closed the form:
      // nothing more is made or shown.
      if (Cancelled) return;
      if (changed) {
        // As at start-up: the new region's lists find the kept taxon's family afresh, and the
        // displays, which still show the old region's, show that family's or stay empty.
        FamilyNo = 0;
        CatchMethodNo = 0;
        if (!LoadLists() || !IsWindow()) return;
        FamilyText.SetText("");
        CatchText.SetText("");
        if (FamilyNo != 0) ShowTaxonDetails();
        return;
      }
    }
    // The chosen region is given up: its copies go with its lock, also those a failed copy
    // left (they hold nothing). Entries taken back from a recovery copy are asked about as at
    // the end of a run; Cancel cannot keep a region being left, so it drops them as No does.
    if (EntrySaved && !AskSaveChanges()) DiscardChanges = true;
    if (!CloseWorkingFiles()) return;
  }
  ApplyRegion(region.c_str());
  if (OpenWorkingFiles()) LoadBagNumbersInUse();
  ApplySite(site.c_str());
  ApplySpace(space.c_str());
}

bool TDlgClient::ChangeSite() {
  const std::string site = LineWithBagNumber(CurSite);
  const std::string space = CurSpace.Line();
  const int result = SiteDialog(this).Execute();
  if (result != 0 && ChangeSpace()) return true;
  ApplySite(site.c_str());
  ApplySpace(space.c_str());
  return false;
}

bool TDlgClient::ChangeSpace() {
  const std::string space = CurSpace.Line();
  if (SpaceDialog(this).Execute() != 0) return true;
  ApplySpace(space.c_str());
  return false;
}
