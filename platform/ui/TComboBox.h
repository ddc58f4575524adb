#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

/// A drop-down list: the user chooses an item, never types. Items keep the order in which they
/// were added. Owner-drawn when the template says so: the items and the selection field are
/// then drawn by EvDrawItem.
class TComboBox : public TControl {
 public:
  /// A drop-down list has no edit field, so textLimit (kept for the constructor's shape)
  /// limits nothing.
  TComboBox(TDialog* parent, int id, int textLimit);

  bool Attach(QWidget* widget) override;

  /// Adds an item at the end; its index, or -1 without a window.
  int AddString(std::string_view text);
  /// Number of items.
  int GetCount() const;
  /// The item's text; empty for an index out of range.
  std::string GetString(int index) const;
  /// Index of the selected item, -1 for none.
  int GetSelIndex() const;
  /// Selects an item (-1 clears the selection); the index selected, -1 when out of range
  /// (the selection is then cleared). Sends no notification.
  int SetSelIndex(int index);
  /// Removes every item.
  virtual void ClearList();
  /// The first item after startAfter whose text begins with prefix, compared without regard to
  /// case; the search wraps to the first item and ends at startAfter itself (-1 searches all
  /// from the first). -1 when none matches.
  int FindString(int startAfter, std::string_view prefix) const;
  /// Whether the drop-down list is open.
  bool GetDroppedState() const;

  /// The user chose item index; called by the dialog before its SelChange handler runs.
  /// The base does nothing.
  virtual void EvSelChange(int index);
};
