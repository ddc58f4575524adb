#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

/// A one-line edit box.
class TEdit : public TControl {
 public:
  /// textLimit counts the terminator: the box holds at most textLimit - 1 bytes, typed or set.
  TEdit(TDialog* parent, int id, int textLimit);

  bool Attach(QWidget* widget) override;

  /// Replaces the whole text (cut to the limit).
  void SetText(std::string_view text);
  /// The whole text; empty without a window.
  std::string GetText() const;
  /// Selects the characters start..end-1; positions beyond the text stop at its end.
  void SetSelection(int start, int end);
  /// Replaces the selection with text (cut so the box stays within its limit); the change
  /// cannot be undone and the focus stays where it is.
  void Insert(std::string_view text);

 private:
  int TextLimit;
};
