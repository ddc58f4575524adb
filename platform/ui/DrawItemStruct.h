#pragma once

#include "platform/ui/TRect.h"

class TDC;

/// What an owner-draw request asks for.
enum class DrawAction { DrawEntire, SelectChange, FocusChange };

/// The state of the item to draw.
struct DrawItemState {
  bool Selected = false;
  bool Disabled = false;
  bool Focus = false;
};

/// An owner-draw request: which item (-1 for the empty selection field of a combo box; 0 for a
/// button), what to do, its state, its rectangle in the control's pixels, and where to draw.
struct DrawItemStruct {
  int CtlId;
  int ItemId;
  DrawAction Action;
  DrawItemState State;
  TRect Rect;
  TDC& DC;
};
