#pragma once

#include <string>
#include <string_view>

#include "choosers/StringList.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatic.h"

class ChooserOwner;

/// The modal pick list: a prompt over a list of display lines, each with a value text kept
/// behind it. Ok hands the selected line's value (cut to 254 bytes) to TakeChoice and ends with
/// 1, or hands an empty text and ends with 0 when no line (or a line with an empty value) is
/// selected; Cancel and Escape end with 2 without TakeChoice. Double-clicking a line only
/// selects it. The choosers derive from it.
class ListDialog : public TDialog {
 public:
  /// Sets the texts, then fills the list; no line is selected afterwards.
  void SetupWindow() override;
  /// Adds display as the next line and keeps a copy of value for it; nothing without a list.
  void AddEntry(std::string_view display, std::string_view value);
  /// The selected line's value up to its first NUL, cut to size - 1 bytes; empty when no line
  /// is selected.
  std::string GetSelection(int size) const;
  /// The Ok command (see the class).
  void CmOk() override;
  /// The owner as the capture form's chooser interface, or none when it is not one.
  ChooserOwner* GetForm() const;

 protected:
  /// A pick list on template resourceId (the choosers pass the pick-list template), run for
  /// owner (the window that opens it; not owned).
  ListDialog(TWindow* owner, int resourceId);

  /// Fills the list with AddEntry; may instead end the dialog with CloseWindow(2).
  virtual void FillList() = 0;
  /// Sets the caption and the prompt.
  virtual void SetTexts() = 0;
  /// Takes the chosen value; empty when nothing was chosen. Called while the dialog is open.
  virtual void TakeChoice(const char* text) = 0;

  StringList Values;
  TWindow* Owner;
  TListBox ListBox;
  TStatic Prompt;
};
