// SaveEntry, AdvanceBagNumber and the "&Save entry" button (WireSaving) of the capture form,
// and the bag numbers: the checked rewrite of the site's counter, the numbers in use, the full
// site.
#include "capture/TDlgClient.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "capture/AppendEntryLine.h"
#include "capture/BagFileUpdate.h"
#include "platform/ui/MessageBox.h"
#include "refdata/EntryLine.h"
#include "refdata/FileMessages.h"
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

/// The counter the working bag copy holds for site (found by its number and code); 0 when it
/// cannot be read there (the save that follows reports why).
std::int32_t CounterInWorkingCopy(const Bag& site, const std::string& workBagPath) {
  BagFileUpdate lookup;
  if (!lookup.Open(workBagPath, site.NameWidth())) return 0;
  lookup.Prepare(site.Number(), site.Code(), site.BagNumber());
  lookup.Close();
  return lookup.OldBagNumber();
}

/// A site's code as a message names it, without the blanks around it.
std::string SiteCodeText(std::string_view code) {
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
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
  if (SiteFull()) {
    ReportError("No bag numbers left for site " + SiteCodeText(CurSite.Code()) + "\nData not saved");
    return false;
  }
  // A copy cut short (a full disk, a read error) would take the entry and, on Yes, replace the
  // real file with less than it held. The user is told again before labelling a bag.
  if (!WorkingCopiesMade) {
    ReportCopiesFailed();
    return false;
  }
  if (!StillHoldsRegion()) return false;
  // The site's next number must be known to fit its line before a bag is labelled with this
  // one: an entry whose counter cannot move would see its number given again.
  if (!PrepareBagNumber()) return false;
  const long bagNumber = CurSite.BagNumber();
  if (AskUser(ConfirmationText(bagNumber), "Lable bag now",
              MbStyle::IconInformation | MbStyle::OkCancel) != MbResult::Ok) {
    PendingBagLine.Close();
    return false;
  }
  EntryLine entry;
  entry.spaceCode = CurSpace.Code();
  entry.spaceNumber = SpaceNo;
  entry.layerNumber = LayerNo;
  entry.boneNumber = BoneNo;
  entry.bonesCount = BonesCount;
  entry.taxonNumber = FishNo;
  entry.bagNumber = static_cast<std::int32_t>(bagNumber);
  const std::string line = FormatEntryLine(entry);
  // A line that may not have reached the copy is never counted as saved, and its bag number is
  // not advanced: the user must not label a bag whose entry is missing.
  if (!AppendEntryLine(WorkBasePath, line)) {
    PendingBagLine.Close();
    FatalError("can't update tempory database file\n" + WorkBasePath);
    return false;
  }
  EntrySaved = true;
  if (BagNumbersInUse) BagNumbersInUse->NoteLine(line);
  LastEntryLine = line;
  return true;
}

bool TDlgClient::AdvanceBagNumber() {
  if (CurSite.BagNumber() == 0) return false;
  if (!PendingBagLine.IsReady() && !PrepareBagNumber()) return false;
  CurSite.NextBagNumber();
  ShowBagNumber();
  if (PendingBagLine.Write() != BagFileUpdate::Result::Done) {
    // The copy may not hold the number shown; the run ends before a bag is labelled with it.
    FatalError("couldn't update the file\n" + WorkBagPath);
    return false;
  }
  return true;
}

bool TDlgClient::PrepareBagNumber() {
  PendingBagLine.Close();
  if (!PendingBagLine.Open(WorkBagPath, NameWidth)) {
    // The user knows the real bag file, not its working copy.
    FatalError(std::string(kCouldNotFindFile) + "\n" + RegionFilePath("BAG.DAT"));
    return false;
  }
  const std::int32_t next = std::min(CurSite.BagNumber() + 1, Bag::kLastBagNumber);
  const BagFileUpdate::Result result = PendingBagLine.Prepare(CurSite.Number(), CurSite.Code(), next);
  switch (result) {
    case BagFileUpdate::Result::Done:
      return true;
    case BagFileUpdate::Result::OpenFailed:
    case BagFileUpdate::Result::WriteFailed:
      FatalError("couldn't update the file\n" + WorkBagPath);
      return false;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      break;
  }
  const std::int64_t line = PendingBagLine.LineNumber();
  PendingBagLine.Close();
  ReportBagLineRefused(CurSite.Code(), line);
  return false;
}

void TDlgClient::ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber) {
  ReportError("The bag number of site " + SiteCodeText(siteCode) + " cannot be written in\n" +
              RegionFilePath("BAG.DAT") + " line " + std::to_string(lineNumber) +
              ".\nRun bonarix-check on the region.\nData not saved");
}

bool TDlgClient::SiteFull() const {
  if (CurSite.BagNumber() > Bag::kLastBagNumber) return true;
  return BagNumbersInUse && BagNumbersInUse->Highest(CurSite.Code()) >= Bag::kLastBagNumber;
}

void TDlgClient::ShowBagNumber() {
  BagText.SetText(SiteFull() ? std::string("full") : NumberText(CurSite.BagNumber()));
}

bool TDlgClient::LoadBagNumbersInUse() {
  BagNumbersInUse.reset();
  if (!WorkingCopiesMade) return false;
  std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(WorkBagPath, NameWidth);
  if (!used || !used->NoteDatabase(WorkBasePath)) {
    // Without them a used number could be offered again: no entry is taken.
    WorkingCopiesMade = false;
    ReportCopiesFailed();
    return false;
  }
  BagNumbersInUse = std::move(used);
  return true;
}

void TDlgClient::CheckBagNumbersInUse() {
  if (!BagNumbersInUse || !WorkingCopiesMade || *CurSite.Line() == '\0') return;
  // The working copy holds this run's counter; the line applied may be the real BAG.DAT's
  // (start-up, a change of region), which a move past numbers in use has left behind.
  CurSite.SetBagNumber(std::max(CurSite.BagNumber(), CounterInWorkingCopy(CurSite, WorkBagPath)));
  const std::int32_t highest = BagNumbersInUse->Highest(CurSite.Code());
  if (highest <= 0 || CurSite.BagNumber() > highest) return;
  // A full site says so in its display; a save then says why it is refused.
  const std::int32_t next = std::min(highest, Bag::kLastBagNumber - 1) + 1;
  if (highest < Bag::kLastBagNumber) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Bag numbers up to %ld are already used for site %s.\nThe next bag will be %ld.",
                  static_cast<long>(highest), SiteCodeText(CurSite.Code()).c_str(),
                  static_cast<long>(next));
    AskUser(text, "Bag numbers in use", MbStyle::IconInformation | MbStyle::Ok);
  }
  // The form never offers a used number, even when the copy cannot take the new one: the next
  // save composes its line from this number and reports the copy's fault then.
  CurSite.SetBagNumber(next);
  const BagRaise raise = RaiseBagNumber(WorkBagPath, NameWidth, CurSite.Number(), CurSite.Code(), next);
  switch (raise.result) {
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      ReportBagLineRefused(CurSite.Code(), raise.lineNumber);
      return;
    default:
      return;
  }
}
