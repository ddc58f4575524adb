// How the form gets ready for work before the main window is first shown, and how it goes.
#include <QTimer>
#include <string>

#include "capture/TDlgClient.h"
#include "choosers/RegionDialog.h"
#include "choosers/SiteDialog.h"
#include "choosers/SpaceDialog.h"

namespace {

constexpr int kChoseNothing = 0;
constexpr int kChoseLine = 1;

}  // namespace

TDlgClient::~TDlgClient() {
  // Without the close query: the form's end was decided before (or the program is ending).
  if (IsWindow()) Destroy();
}

void TDlgClient::SetupWindow() {
  TDialog::SetupWindow();
  CounterWatch = std::make_unique<QTimer>();
  QObject::connect(CounterWatch.get(), &QTimer::timeout, [this] { PollCounterMoves(); });
  RunCommand([this] { GetReady(); });
}

void TDlgClient::GetReady() {
  ReadSettings();
  if (!OpenWorkingFiles()) return;
  if (!Flow.LoadBagNumbersInUse()) return;
  // After a fatal end nothing more may run: the form ends once the start-up has returned.
  if (!LoadLists() || Flow.EndedFatally()) return;
  if (Flow.FamilyNo() != 0 && (!ShowTaxonDetails() || Flow.EndedFatally())) return;

  bool regionChosen = false;
  if (RegionText.GetText().empty()) {
    const int result = RegionDialog(this).Execute();
    Flow.SetCancelled(result == kChoseNothing);
    if (result == kChoseNothing || *Flow.CurRegion().Code() == '\0') {
      FatalError("no region selected");
      return;
    }
    regionChosen = result == kChoseLine;
    if (regionChosen && !SwitchToChosenRegion()) return;
  }

  if (SiteCode.GetText().empty()) {
    const int result = SiteDialog(this).Execute();
    Flow.SetCancelled(result == kChoseNothing);
    if (result == kChoseNothing || *Flow.CurSite().Line() == '\0') {
      FatalError("no site selected");
      return;
    }
  }

  if (SpaceCode.GetText().empty()) {
    const int result = SpaceDialog(this).Execute();
    // Applying the choice reads EQUIV.DAT, whose loss is a fatal end of its own.
    if (Flow.EndedFatally()) return;
    Flow.SetCancelled(result == kChoseNothing);
    if (result == kChoseNothing || *Flow.CurSpace().Code() == '\0') {
      FatalError("no space selected");
      return;
    }
  }

  // As after a change of region: the chosen region's lists, its site and space found again.
  if (regionChosen && LoadLists() && !Flow.EndedFatally() && Flow.FamilyNo() != 0)
    ShowTaxonDetails();
}

// The copies and lists made so far belong to the remembered region, whose name was empty. As a
// change of region does, its copies are dropped (nothing can have been saved into them yet) and
// the chosen region's made. Choosing a region has emptied the site, so the site and space
// choosers follow. When the chosen region's copies cannot be made, the form stays as a failed
// start does: the region shown, no lists, "Change &Region" the way on.
bool TDlgClient::SwitchToChosenRegion() {
  if (!CloseWorkingFiles()) return false;
  if (OpenWorkingFiles() && Flow.LoadBagNumbersInUse()) return true;
  for (TTaggedCombo* box : {&LayerCombo, &FishCombo, &BoneCombo}) box->ClearList();
  FamilyText.SetText("");
  CatchText.SetText("");
  return false;
}

void TDlgClient::CloseWindow(int result) {
  RunCommand([this, result] { CloseNow(result); });
}

void TDlgClient::CloseNow(int result) {
  // The settings are written after the window may have gone: keep what the controls show now.
  ReadControls();
  TDialog::CloseWindow(result);
  // Gone after a fatal end, with its copies still there: the lock stays on disk for them, and
  // tells the next start that this run has ended.
  if (!IsWindow()) Flow.AbandonRegion();
  // A form left without its region (another program holds it) shows empty lists: writing
  // them would make the profile forget the user's last taxon, bone and context.
  if (!Flow.DiscardChanges() && !Flow.RegionRefused()) WriteSettings();
}

void TDlgClient::CmCancel() { CloseWindow(0); }
