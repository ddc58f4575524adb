/*
 * Offers the sites in the region's working bag file and makes the picked one current. Each entry
 * keeps its whole site line as the value, so TakeChoice can hand it to the form without reading
 * the file again.
 */
#include "choosers/SiteDialog.h"

#include <string>

#include "choosers/ChooserOwner.h"
#include "platform/files/TextReader.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/SiteWalk.h"
#include "resources/Resources.h"

SiteDialog::SiteDialog(TWindow* owner) : ListDialog(owner, PickListTemplateId) {}

void SiteDialog::SetTexts() {
  SetCaption("Current site");
  Prompt.SetText("Which site do you wish to work with?");
}

void SiteDialog::FillList() {
  ChooserOwner* form = GetForm();
  if (form == nullptr) return;
  const std::string path = form->GetWorkBagPath();
  TextReader file(path);
  if (!file.IsOpen()) {
    form->ReportError(std::string(KindOf(RegionFile::Sites).missingMessage) + "\n" + path);
    // Ending with 2 skips TakeChoice, so the form's site stays as it was; at start-up GetReady
    // then finds the site line still empty and ends with "no site selected".
    CloseWindow(2);
    return;
  }
  const std::int32_t count = ReadRecordCount(file);
  if (count == 0) {
    form->ReportError(KindOf(RegionFile::Sites).emptyMessage);
    CloseWindow(2);
    return;
  }
  // The reader ends the data at the first Ctrl-Z, so a line that starts with one ends the list.
  WalkSites(file, count, form->GetNameWidth(), SiteLine::Stripped,
            [this](const Bag& site, char* line) {
              AddEntry(site.Name(), line);
              return Walk::Continue;
            });
}

void SiteDialog::TakeChoice(const char* text) {
  // Ok without a selection passes an empty text, which clears the current site.
  if (ChooserOwner* form = GetForm()) form->ApplySite(text);
}
