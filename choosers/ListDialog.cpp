/*
 * Runs a pick list whose shown lines and hidden values sit in two lists joined by index.
 * SetupWindow has the derived class fill both through AddEntry; CmOk looks up the selected index
 * and passes its value to TakeChoice before closing.
 */
#include "choosers/ListDialog.h"

#include <algorithm>

#include "choosers/ChooserOwner.h"
#include "resources/Resources.h"

namespace {
// Ok reads the selection into 256 bytes with a size of 255: at most 254 characters.
constexpr int ChoiceSize = 255;
}  // namespace

ListDialog::ListDialog(TWindow* owner, int resourceId)
    : TDialog(owner, DialogResource(resourceId)),
      Owner(owner),
      ListBox(this, PickListId::List),
      Prompt(this, PickListId::Prompt, 255) {}

void ListDialog::SetupWindow() {
  TDialog::SetupWindow();
  SetTexts();
  FillList();
}

void ListDialog::AddEntry(std::string_view display, std::string_view value) {
  if (!ListBox.IsWindow()) return;
  ListBox.AddString(display);
  // GetSelection uses the box's index here, so each line needs its value.
  Values.Add(value);
}

std::string ListDialog::GetSelection(int size) const {
  const int index = ListBox.GetSelIndex();
  // With size 0, size - 1 would turn into a huge length and cut nothing.
  if (index < 0 || size <= 0) return {};
  std::string_view value = Values.Get(index);
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, static_cast<size_t>(size - 1)));
}

void ListDialog::CmOk() {
  const std::string choice = GetSelection(ChoiceSize);
  TakeChoice(choice.c_str());
  CloseWindow(choice.empty() ? 0 : 1);
}

ChooserOwner* ListDialog::GetForm() const { return dynamic_cast<ChooserOwner*>(Owner); }
