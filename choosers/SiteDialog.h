#pragma once

#include "choosers/ListDialog.h"

class TWindow;

/// The site chooser: one line per site of the working copy of the bag file, showing the site's
/// name and keeping its whole line; Ok hands the kept line to ApplySite. A bag file that cannot
/// be opened, or whose count is 0, is reported and ends the chooser with 2.
class SiteDialog : public ListDialog {
 public:
  /// A chooser owned by owner (the capture form), on the pick-list template.
  explicit SiteDialog(TWindow* owner);

 protected:
  void FillList() override;
  void SetTexts() override;
  void TakeChoice(const char* text) override;
};
