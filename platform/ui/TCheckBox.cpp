/*
 * Reads and sets the check mark directly on the attached QCheckBox, keeping no copy of the state.
 */
#include "platform/ui/TCheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

TCheckBox::TCheckBox(TDialog* parent, int id) : TControl(parent, id) {}

bool TCheckBox::Attach(QWidget* widget) {
  if (!qobject_cast<QCheckBox*>(widget)) return false;
  return TControl::Attach(widget);
}

bool TCheckBox::GetCheck() const {
  auto* box = qobject_cast<QCheckBox*>(GetWidget());
  return box && box->isChecked();
}

void TCheckBox::SetCheck(bool checked) {
  auto* box = qobject_cast<QCheckBox*>(GetWidget());
  if (!box) return;
  // setChecked emits toggled when the state changes; blocking signals until return keeps program
  // changes silent.
  const QSignalBlocker quiet(box);
  box->setChecked(checked);
}
