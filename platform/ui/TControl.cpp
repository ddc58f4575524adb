/*
 * Joins a control object to a widget the dialog owns, and points an owner-drawn widget's Target at
 * the control only while the two are joined.
 */
#include "platform/ui/TControl.h"

#include <QWidget>

#include "platform/ui/OwnerDrawn.h"
#include "platform/ui/TDialog.h"

TControl::TControl(TDialog* parent, int id) : TWindow(parent), Id(id) {}

TControl::~TControl() {
  if (auto* drawn = dynamic_cast<OwnerDrawn*>(GetWidget())) drawn->Target = nullptr;
}

bool TControl::Attach(QWidget* widget) {
  AttachWidget(widget, WidgetOwnership::Borrowed);
  if (auto* drawn = dynamic_cast<OwnerDrawn*>(widget)) drawn->Target = this;
  return true;
}

void TControl::EvDrawItem(int, const DrawItemStruct&) {}

void TControl::DetachWidget() {
  // Cleared before the base call, while GetWidget can still give the widget.
  if (auto* drawn = dynamic_cast<OwnerDrawn*>(GetWidget())) drawn->Target = nullptr;
  TWindow::DetachWidget();
}
