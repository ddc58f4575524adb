#include "choosers/RegionDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "choosers/ChooserOwner.h"
#include "platform/profile/ProfileStore.h"
#include "refdata/Item.h"
#include "resources/Resources.h"
#include "settings/ProfileKeys.h"

namespace {

// The keys of the section are listed within this many bytes.
constexpr int kKeyListSize = 2048;
// An entry "key=value" holds at most kEntrySize - 1 characters.
constexpr size_t kEntrySize = 200;

}  // namespace

RegionDialog::RegionDialog(TWindow* owner) : ListDialog(owner, PickListTemplateId) {}

void RegionDialog::SetTexts() {
  SetCaption("Working region");
  Prompt.SetText("Which &region do you wish to work in?", StaticText::Label);
}

void RegionDialog::FillList() {
  ChooserOwner* form = GetForm();
  if (form == nullptr) return;
  const ProfileStore profile(form->GetProfilePath());
  const std::string keys = profile.ListKeys(kRegionsSection, kKeyListSize);
  Region region;
  // Each name ends with a zero byte and an empty name ends the list.
  for (size_t at = 0; at < keys.size() && keys[at] != '\0';) {
    const char* key = keys.c_str() + at;
    at += std::strlen(key) + 1;
    // A key too long for the entry is cut so that "=" still fits; its value then gets no room.
    const size_t kept = std::min(std::strlen(key), kEntrySize - 2);
    std::string entry(key, kept);
    entry += '=';
    entry += profile.ReadText(kRegionsSection, key, "", static_cast<int>(kEntrySize - kept - 1));
    region.Parse(entry.c_str(), form->GetNameWidth());
    AddEntry(region.Name(), entry);
  }
}

void RegionDialog::TakeChoice(const char* text) {
  if (ChooserOwner* form = GetForm()) form->ApplyRegion(text);
}
