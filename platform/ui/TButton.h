#pragma once

#include "platform/ui/TControl.h"

/// A push button, or an owner-drawn button whose control object paints it (EvDrawItem).
class TButton : public TControl {
 public:
  TButton(TDialog* parent, int id);

  bool Attach(QWidget* widget) override;
};
