#pragma once

#include "platform/ui/TWindow.h"

class TDialog;
struct DrawItemStruct;

/// A control of a dialog, by its template id. Until the dialog's window is created (and after
/// it is destroyed) the control has no window: its operations then change nothing and give
/// empty answers.
class TControl : public TWindow {
 public:
  TControl(TDialog* parent, int id);
  ~TControl() override;

  /// The template id.
  int GetId() const { return Id; }

  /// Takes widget as this control's window when it is of the kind the control needs; false
  /// otherwise (the control then stays without a window). Called by the dialog.
  virtual bool Attach(QWidget* widget);

  /// An owner-draw request for this control. The base draws nothing.
  virtual void EvDrawItem(int ctrlId, const DrawItemStruct& info);

 protected:
  void DetachWidget() override;

 private:
  int Id;
};
