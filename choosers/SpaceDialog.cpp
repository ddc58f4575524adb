/*
 * Fills a pick list with the current site's spaces from the region file: each entry pairs a shown
 * name with its whole line, and the line chosen comes back through TakeChoice to the form.
 */
#include "choosers/SpaceDialog.h"

#include <cstring>
#include <string>

#include "choosers/ChooserOwner.h"
#include "platform/files/TextReader.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/SpaceWalk.h"
#include "resources/Resources.h"

SpaceDialog::SpaceDialog(TWindow* owner) : ListDialog(owner, PickListTemplateId) {}

void SpaceDialog::SetTexts() {
  SetCaption("Current space");
  Prompt.SetText("Which space do you wish to work with?");
}

void SpaceDialog::FillList() {
  ChooserOwner* form = GetForm();
  if (form == nullptr) return;
  const RegionFileKind& spaces = KindOf(RegionFile::Spaces);
  TextReader file = form->OpenRegionFile(spaces.name);
  if (!file.IsOpen()) {
    form->ReportError(std::string(spaces.missingMessage) + "\n" +
                      form->RegionFilePath(spaces.name));
    CloseWindow(2);
    return;
  }
  // Taken from the same reader before the walk, which gets both the reader and this count.
  const std::int32_t count = ReadRecordCount(file);
  if (count == 0) {
    form->ReportError(spaces.emptyMessage);
    CloseWindow(2);
    return;
  }
  // A space belongs to the site whose code its own code begins with (case matters).
  const std::string siteCode = form->GetCurSiteCode();
  WalkSpaces(
      file, count, form->GetNameWidth(),
      [&](const Space& space) {
        // Compares only as many characters as the site code has: "OTPT" admits "OTPT-01", while a
        // shorter "OTP" differs at its end and is left out.
        if (std::strncmp(space.Code(), siteCode.c_str(), siteCode.size()) == 0) {
          AddEntry(space.FullName(), space.Line());
        }
        // Returned for listed and unlisted spaces alike; the layer callback is therefore empty.
        return SpaceAction::SkipLayers;
      },
      [](const Layer&) {});
}

void SpaceDialog::TakeChoice(const char* text) {
  if (ChooserOwner* form = GetForm()) form->ApplySpace(text);
}
