#pragma once

#include <QComboBox>

#include "platform/ui/OwnerDrawn.h"

// Internal to the window layer: a drop-down list whose selection field and list items are
// drawn by its control's EvDrawItem, all items one height.
class OwnerDrawCombo : public QComboBox, public OwnerDrawn {
 public:
  OwnerDrawCombo(int ctlId, int itemHeight, QWidget* parent);

  // Whether the list is shown, however it was opened or closed.
  bool Dropped() const;
  int ItemHeight() const { return Height; }

  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int Height;
};
