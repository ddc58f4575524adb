#include "platform/ui/DialogWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>

#include "platform/ui/TDialog.h"

DialogWidget::DialogWidget(TDialog& owner, QWidget* parent) : QDialog(parent), Owner(&owner) {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    FocusWatch = connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (Owner && now && isAncestorOf(now)) Owner->ShowDefaultLook();
    });
  }
}

DialogWidget::~DialogWidget() {
  // The controls die after this object; nothing they signal on the way may reach the dialog,
  // nor may the focus moving away from them reach this half-destroyed widget.
  disconnect(FocusWatch);
  Owner = nullptr;
  for (QObject* child : children()) child->blockSignals(true);
}

void DialogWidget::Send(int id, Notify what) {
  if (Owner) Owner->Command(id, what);
}

void DialogWidget::Chose(int id, int index) {
  if (Owner) Owner->UserChoseItem(id, index);
}

void DialogWidget::reject() {
  if (Owner) Owner->Command(2, Notify::Clicked);
}

void DialogWidget::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible && Owner) Owner->ShowDefaultLook();
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (Owner) Owner->Command(2, Notify::Clicked);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (Owner) Owner->PressDefault();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (Owner) Owner->Command(2, Notify::Clicked);
}

bool DialogWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    // A push button's own mnemonic presses it now: Qt's animated press would do its work a tenth
    // of a second later, after the keys typed next (Enter saving with the old number of bones).
    // A mnemonic that several buttons share is left to Qt, which moves the focus between them.
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
      if (button->isEnabled()) button->click();
      return true;
    }
    // A label's mnemonic selects the whole text of the edit box it leads to, also when the focus
    // is there already, so what is typed next replaces it. The label then moves the focus.
    auto* label = qobject_cast<QLabel*>(watched);
    if (auto* edit = label ? qobject_cast<QLineEdit*>(label->buddy()) : nullptr) edit->selectAll();
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress || !Owner) return QDialog::eventFilter(watched, event);
  auto* button = qobject_cast<QPushButton*>(watched);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
  const bool backward = key == Qt::Key_Left || key == Qt::Key_Up;
  if (!button || !(forward || backward)) return QDialog::eventFilter(watched, event);
  Owner->MoveInGroup(button, forward ? TDialog::GroupStep::Next : TDialog::GroupStep::Previous);
  return true;
}
