#pragma once

#include "choosers/ListDialog.h"

class TWindow;

/// The region chooser: one line per key of the profile's section "Regions", in file order,
/// showing the region's name and keeping "key=value"; Ok hands the kept text to ApplyRegion.
class RegionDialog : public ListDialog {
 public:
  /// A chooser owned by owner (the capture form), on the pick-list template.
  explicit RegionDialog(TWindow* owner);

 protected:
  void FillList() override;
  void SetTexts() override;
  void TakeChoice(const char* text) override;
};
