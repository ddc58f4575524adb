#pragma once

#include "platform/ui/TControl.h"

/// A check box.
class TCheckBox : public TControl {
 public:
  TCheckBox(TDialog* parent, int id);

  bool Attach(QWidget* widget) override;

  /// Whether it is checked; false without a window.
  bool GetCheck() const;
  /// Checks or clears it; no notification.
  void SetCheck(bool checked);
};
