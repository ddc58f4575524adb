// OpenWorkingFiles, AskSaveChanges, CloseWorkingFiles and the close query CanClose of the
// capture form.
#include "capture/TDlgClient.h"

#include <string>

#include "capture/CopyToEndOfData.h"
#include "capture/MoveAside.h"
#include "capture/PutInPlace.h"
#include "platform/ui/MessageBox.h"

namespace {

// A copy left by a run that ended badly is moved aside first, never overwritten. When it cannot
// be moved, no copy is made and work is emptied, so that the deletion of the copies at the end
// leaves the file that still lies under that name where it is.
bool MakeWorkingCopy(const std::string& source, std::string& work) {
  if (!MoveAside(work)) {
    work.clear();
    return false;
  }
  return CopyToEndOfData(source, work) == 0;
}

}  // namespace

bool TDlgClient::OpenWorkingFiles() {
  const std::string directory = CurRegion.Directory();
  WorkBasePath = directory + "delme.dat";
  WorkBagPath = directory + "delme.bag";
  // Both copies are tried, whatever became of the first.
  const bool baseCopied = MakeWorkingCopy(RegionFilePath("base.dat"), WorkBasePath);
  const bool bagCopied = MakeWorkingCopy(RegionFilePath("bag.dat"), WorkBagPath);
  WorkingCopiesMade = baseCopied && bagCopied;
  if (!WorkingCopiesMade) ReportCopiesFailed();
  EntrySaved = false;
  DiscardChanges = false;
  return WorkingCopiesMade;
}

void TDlgClient::ReportCopiesFailed() {
  AskUser("Unable to open files for region\n" + RegionText.GetText() + "\n",
          "Unable to open region files\n", MbStyle::IconInformation | MbStyle::Ok);
}

bool TDlgClient::AskSaveChanges() {
  if (!EntrySaved) return true;
  switch (AskUser("Save changes to the data base?", "Save changes?",
                  MbStyle::IconQuestion | MbStyle::YesNoCancel)) {
    case MbResult::Yes:
      DiscardChanges = false;
      return true;
    case MbResult::No:
      DiscardChanges = true;
      return true;
    default:
      return false;
  }
}

bool TDlgClient::CloseWorkingFiles() {
  if (Cancelled || DiscardChanges || !EntrySaved) {
    DeleteWorkingCopy(WorkBasePath);
    DeleteWorkingCopy(WorkBagPath);
    return true;
  }
  // Each copy is tried even when the other failed; a copy that was not put in place stays
  // under its working name.
  bool placed = true;
  if (!WorkBasePath.empty()) {
    placed = PutInPlace({WorkBasePath, RegionFilePath("BASE.DAT"), RegionFilePath("BASE.OLD")}) &&
             placed;
  }
  if (!WorkBagPath.empty()) {
    placed = PutInPlace({WorkBagPath, RegionFilePath("BAG.DAT"), RegionFilePath("BAG.OLD")}) &&
             placed;
  }
  if (!placed) {
    FatalError("Had trouble closing database or bag files");
    return false;
  }
  WriteSettings();
  return true;
}

bool TDlgClient::CanClose() {
  if (!TDialog::CanClose()) return false;
  if (Cancelled || DiscardChanges) return true;
  return AskSaveChanges() && CloseWorkingFiles();
}
