/*
 * Lists the spaces of the current site from the region's file and passes the picked line back to
 * the form. The site code is read from the form once, while the list is being filled, so the site
 * has to be in place before this chooser opens.
 */
#include "choosers/SpaceDialog.h"

#include <cstring>
#include <string>

#include "choosers/ChooserOwner.h"
#include "platform/files/TextReader.h"
#include "refdata/FileMessages.h"
#include "refdata/ReadingRules.h"
#include "refdata/SpaceWalk.h"
#include "resources/Resources.h"

namespace {

constexpr char kSpaceFile[] = "EQUIV.DAT";

}  // namespace

SpaceDialog::SpaceDialog(TWindow* owner) : ListDialog(owner, PickListTemplateId) {}

void SpaceDialog::SetTexts() {
  SetCaption("Current space");
  Prompt.SetText("Which space do you wish to work with?");
}

void SpaceDialog::FillList() {
  ChooserOwner* form = GetForm();
  if (form == nullptr) return;
  TextReader file = form->OpenRegionFile(kSpaceFile);
  if (!file.IsOpen()) {
    form->ReportError(std::string(kUnableToFindSpaceFile) + "\n" + form->RegionFilePath(kSpaceFile));
    CloseWindow(2);
    return;
  }
  const std::int32_t count = ReadRecordCount(file);
  if (count == 0) {
    form->ReportError(kSpaceFileBadFormat);
    CloseWindow(2);
    return;
  }
  // A space belongs to the site whose code its own code begins with (case matters).
  const std::string siteCode = form->GetCurSiteCode();
  WalkSpaces(
      file, count, form->GetNameWidth(),
      [&](const Space& space) {
        // Only the length of the site code is compared: for OTPT that is four bytes, so OTPT-01 is
        // listed and OTPX-01 is not.
        if (std::strncmp(space.Code(), siteCode.c_str(), siteCode.size()) == 0) {
          AddEntry(space.FullName(), space.Line());
        }
        // Layers play no part in this list, so they are skipped for matching and other spaces
        // alike.
        return SpaceAction::SkipLayers;
      },
      [](const Layer&) {});
}

void SpaceDialog::TakeChoice(const char* text) {
  if (ChooserOwner* form = GetForm()) form->ApplySpace(text);
}
