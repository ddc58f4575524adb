#pragma once

#include "choosers/ListDialog.h"

class TWindow;

/// The space chooser: one line per space of the region's EQUIV.DAT whose code begins with the
/// current site's code (every space when that code is empty), showing the rest of its line from
/// the name column and keeping its whole line; Ok hands the kept line to ApplySpace. A file that
/// cannot be opened, or whose count is 0, is reported and ends the chooser with 2.
class SpaceDialog : public ListDialog {
 public:
  /// A chooser owned by owner (the capture form), on the pick-list template.
  explicit SpaceDialog(TWindow* owner);

 protected:
  void FillList() override;
  void SetTexts() override;
  void TakeChoice(const char* text) override;
};
