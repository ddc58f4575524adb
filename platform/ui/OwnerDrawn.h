#pragma once

class TControl;

// Internal to the window layer: a widget whose drawing is done by a control object.
class OwnerDrawn {
 public:
  virtual ~OwnerDrawn() = default;
  // The control that draws; none while no control is attached.
  TControl* Target = nullptr;
  // The template id passed with every request.
  int CtlId = -1;
};
