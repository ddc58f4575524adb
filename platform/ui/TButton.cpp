/*
 * Accepts any QAbstractButton, so a check box widget passes this test too.
 */
#include "platform/ui/TButton.h"

#include <QAbstractButton>

TButton::TButton(TDialog* parent, int id) : TControl(parent, id) {}

bool TButton::Attach(QWidget* widget) {
  if (!qobject_cast<QAbstractButton*>(widget)) return false;
  return TControl::Attach(widget);
}
