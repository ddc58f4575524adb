#pragma once

#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"

/// The line Choose selects when it selects none.
inline constexpr int kNoLine = -1;

/// A chooser's answer for UiScript::HandleDialog: notes the chooser's caption in captions (when
/// given), selects line in its list (none for kNoLine), then presses button.
inline UiScript::DialogHandler Choose(int line, int button = MbResult::Ok,
                                      std::vector<std::string>* captions = nullptr) {
  return [=](TDialog& dialog) {
    if (captions != nullptr) captions->push_back(dialog.GetCaption());
    if (line != kNoLine) dialog.SelectLine(PickListId::List, line);
    dialog.PressButton(button);
  };
}
