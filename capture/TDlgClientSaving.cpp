// SaveEntry, AdvanceBagNumber and the "&Save entry" button (WireSaving) of the capture form.
#include "capture/TDlgClient.h"

#include <cstdio>
#include <string>

#include "capture/BagFileUpdate.h"
#include "capture/EntryLine.h"
#include "platform/ui/MessageBox.h"
#include "refdata/TextUtils.h"

namespace {

/// The first check of a save that fails, as the user reads it; none when all pass.
const char* FailedCheck(const TDlgClient& form) {
  if (form.SiteNo == 0) return "No site selected\n(how did you manage that?)\nData not saved";
  if (form.CurSite.BagNumber() == 0)
    return "Bag number = 0!\n(how did you manage that?)\nData not saved";
  // A site chosen anew empties the space, and the context list still holds the old space's
  // contexts: the entry would name no space, with another space's number and context.
  if (form.CurSpace.Code()[0] == '\0') return "No space selected\nData not saved";
  // A box without a current item gives a negative tag.
  if (form.LayerNo <= 0) return "No layer selected\nData not saved";
  if (form.FishNo <= 0) return "No fish eh?\nData not saved";
  if (form.BoneNo <= 0) return "Please select a nice juicy bone\nData not saved";
  if (form.BonesCount == 0) return "No bones in a bag is just silly!\nData not saved";
  return nullptr;
}

std::string ConfirmationText(long bagNumber) {
  char text[80];
  std::snprintf(text, sizeof text, "Save data for bag number:\n%5ld\nClick OK to save data",
                bagNumber);
  return text;
}

}  // namespace

void TDlgClient::WireSaving() {
  SetCommandHandler(IdSaveEntry, Notify::Clicked, [this] {
    // The label only once the entry is in the copy and the number advanced.
    if (SaveEntry() && AdvanceBagNumber()) PrintBagLabel(LastEntryLine);
  });
}

bool TDlgClient::SaveEntry() {
  ReadControls();
  if (const char* failure = FailedCheck(*this)) {
    ReportError(failure);
    return false;
  }
  // A copy cut short (a full disk, a read error) would take the entry and, on Yes, replace the
  // real file with less than it held. The user is told again before labelling a bag.
  if (!WorkingCopiesMade) {
    ReportCopiesFailed();
    return false;
  }
  const long bagNumber = CurSite.BagNumber();
  if (AskUser(ConfirmationText(bagNumber), "Lable bag now",
              MbStyle::IconInformation | MbStyle::OkCancel) != MbResult::Ok) {
    return false;
  }
  Entry entry;
  entry.spaceCode = CurSpace.Code();
  entry.spaceNo = SpaceNo;
  entry.layerNo = LayerNo;
  entry.boneNo = BoneNo;
  entry.bonesCount = BonesCount;
  entry.fishNo = FishNo;
  entry.bagNumber = bagNumber;
  // A line that may not have reached the copy is never counted as saved, and its bag number is
  // not advanced: the user must not label a bag whose entry is missing.
  if (!AppendEntryLine(WorkBasePath, FormatEntryLine(entry))) {
    FatalError("can't update tempory database file\n" + WorkBasePath);
    return false;
  }
  EntrySaved = true;
  LastEntryLine = FormatEntryLine(entry);
  return true;
}

bool TDlgClient::AdvanceBagNumber() {
  if (CurSite.BagNumber() == 0) return false;
  BagFileUpdate update;
  if (!update.Open(WorkBagPath)) {
    // The user knows the real bag file, not its working copy.
    FatalError("couldn't find the file\n" + RegionFilePath("BAG.DAT"));
    return false;
  }
  if (CurSite.BagNumber() >= Bag::kLastBagNumber) {
    update.Close();
    FatalError("too many bags!\n(try losing a few)");
    return false;
  }
  BagText.SetText(NumberText(CurSite.NextBagNumber()));
  if (update.RewriteSiteLine(CurSite) != BagFileUpdate::Result::Done) {
    // The copy may not hold the number shown; the run ends before a bag is labelled with it.
    FatalError("couldn't update the file\n" + WorkBagPath);
    return false;
  }
  return true;
}
