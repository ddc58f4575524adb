#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

class QListView;

/// Makes the widget of a row list (internal to the window layer; TDialog calls it).
QListView* MakeRowList(QWidget* dialog, bool border);

/// A list of lines that asks for a line's text only when the line is shown, so that it can
/// stand over a million rows without holding them. One line is selectable; Home and End reach
/// the first and the last.
class TRowList : public TControl {
 public:
  /// The text of row index, as the lab's bytes.
  using RowText = std::function<std::string(int index)>;

  TRowList(TDialog* parent, int id);

  bool Attach(QWidget* widget) override;

  /// Shows count rows, whose texts come from rowText when they are drawn (or asked for with
  /// GetString); the selection is cleared. Nothing without a window.
  void SetRows(int count, RowText rowText);
  /// Number of rows.
  int GetCount() const;
  /// The row's text; empty for an index out of range.
  std::string GetString(int index) const;
  /// Index of the selected row, -1 for none.
  int GetSelIndex() const;
  /// Selects a row and shows it (-1 or out of range clears the selection). No notification.
  void SetSelIndex(int index);

 protected:
  void DetachWidget() override;
};
