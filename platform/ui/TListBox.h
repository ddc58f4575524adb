#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

/// A list box of lines, one selectable; never sorted.
class TListBox : public TControl {
 public:
  TListBox(TDialog* parent, int id);

  bool Attach(QWidget* widget) override;

  /// Adds a line at the end; its index, or -1 without a window.
  int AddString(std::string_view text);
  /// Number of lines.
  int GetCount() const;
  /// The line's text; empty for an index out of range.
  std::string GetString(int index) const;
  /// Index of the selected line, -1 for none.
  int GetSelIndex() const;
  /// Selects a line (-1 or out of range clears the selection). Sends no notification.
  void SetSelIndex(int index);
};
