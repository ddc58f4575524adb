// ChangeRegion, ChangeSite, ChangeSpace and the three Change buttons (WireChoosers) of the
// capture form.
#include <string>

#include "capture/TDlgClient.h"
#include "choosers/RegionDialog.h"
#include "choosers/SiteDialog.h"
#include "choosers/SpaceDialog.h"

void TDlgClient::WireChoosers() {
  SetCommand(IdChangeRegion, Notify::Clicked, [this] { ChangeRegion(); });
  SetCommand(IdChangeSite, Notify::Clicked, [this] { ChangeSite(); });
  SetCommand(IdChangeSpace, Notify::Clicked, [this] { ChangeSpace(); });
}

void TDlgClient::ChangeRegion() {
  if (!Flow.AskSaveChanges()) return;
  if (!CloseWorkingFiles()) return;
  // The site's line carries the number the site has reached, so giving it back offers no
  // number a labelled bag already carries.
  const std::string region = Flow.CurRegion().Line();
  const std::string site = Flow.CurSite().Line();
  const std::string space = Flow.CurSpace().Line();

  const int result = RegionDialog(this).Execute();
  if (result != 0) {
    if (OpenWorkingFiles()) {
      const bool changed = Flow.LoadBagNumbersInUse() && ChangeSite();
      // After a fatal end on the way (applying a space reads EQUIV.DAT) nothing more is made
      // or shown: the form ends once this command has returned.
      if (Flow.EndedFatally()) return;
      if (changed) {
        // As at start-up: the new region's lists find the kept taxon's family afresh, and the
        // displays, which still show the old region's, show that family's or stay empty.
        Flow.SetFamilyNo(0);
        Flow.SetCatchMethodNo(0);
        if (!LoadLists() || Flow.EndedFatally()) return;
        FamilyText.SetText("");
        CatchText.SetText("");
        if (Flow.FamilyNo() != 0) ShowTaxonDetails();
        return;
      }
    }
    // The chosen region is given up: its copies go with its lock, also those a failed copy
    // left (they hold nothing). Entries taken back from a recovery copy are asked about as at
    // the end of a run; Cancel cannot keep a region being left, so it drops them as No does.
    if (!Finished(Flow.GiveUpRegion())) return;
  }
  ApplyRegion(region.c_str());
  if (OpenWorkingFiles()) Flow.LoadBagNumbersInUse();
  ApplySite(site.c_str());
  ApplySpace(space.c_str());
}

bool TDlgClient::ChangeSite() {
  const std::string site = Flow.CurSite().Line();
  const std::string space = Flow.CurSpace().Line();
  const int result = SiteDialog(this).Execute();
  if (result != 0 && ChangeSpace()) return true;
  if (Flow.EndedFatally()) return false;
  ApplySite(site.c_str());
  ApplySpace(space.c_str());
  return false;
}

bool TDlgClient::ChangeSpace() {
  const std::string space = Flow.CurSpace().Line();
  const int result = SpaceDialog(this).Execute();
  // A choice whose layers could not be read ended the run: nothing is given back.
  if (Flow.EndedFatally()) return false;
  if (result != 0) return true;
  ApplySpace(space.c_str());
  return false;
}
