#pragma once

#include <QPushButton>

#include "platform/ui/OwnerDrawn.h"

// Internal to the window layer: a button painted only by its control's EvDrawItem. With a
// border, a one-pixel frame surrounds the client area it hands to the control.
class OwnerDrawButton : public QPushButton, public OwnerDrawn {
 public:
  OwnerDrawButton(int ctlId, bool bordered, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool Bordered;
};
