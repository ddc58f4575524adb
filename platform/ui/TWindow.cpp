/*
 * Keeps a tree of window objects and ties each to a Qt widget that may live shorter or longer than
 * it. Parent and child hold plain pointers to each other, which SetParent and the destructor keep
 * in step, while the widget sits in a QPointer that turns null when Qt deletes it. A close asks
 * down the tree first, and only then are the children detached, then the window itself, and the
 * parent told.
 */
#include "platform/ui/TWindow.h"

#include <QWidget>
#include <algorithm>

TWindow::TWindow(TWindow* parent) { SetParent(parent); }

TWindow::~TWindow() {
  // Children are orphaned, not deleted. Parent is written directly because SetParent would erase
  // from the list being walked.
  for (TWindow* child : Children) child->Parent = nullptr;
  Children.clear();
  SetParent(nullptr);
  if (Ownership == WidgetOwnership::Owned) delete Widget.data();
  // Deletes a widget still waiting for its deleteLater; the pointer is null if that has already
  // run.
  delete Doomed.data();
}

void TWindow::SetParent(TWindow* parent) {
  if (Parent) {
    auto& siblings = Parent->Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  Parent = parent;
  if (Parent) Parent->Children.push_back(this);
}

bool TWindow::Create() { return IsWindow(); }

bool TWindow::IsWindow() const { return !Widget.isNull(); }

void TWindow::Destroy() {
  if (!IsWindow()) return;
  DetachWidget();
  // Told last, when IsWindow is already false.
  if (Parent) Parent->ChildDestroyed(*this);
}

bool TWindow::CanClose() {
  const std::vector<TWindow*> children = Children;  // a close query may unregister windows
  return std::all_of(children.begin(), children.end(),
                     [](TWindow* child) { return child->CanClose(); });
}

void TWindow::CloseWindow(int) {
  if (CanClose()) Destroy();
}

QWidget* TWindow::GetWidget() const { return Widget.data(); }

TRect TWindow::GetClientRect() const {
  if (!IsWindow()) return TRect{};
  const QRect contents = Widget->contentsRect();
  return TRect{0, 0, contents.width(), contents.height()};
}

void TWindow::Repaint() {
  if (IsWindow()) Widget->repaint();
}

void TWindow::AttachWidget(QWidget* widget, WidgetOwnership ownership) {
  Widget = widget;
  Ownership = ownership;
}

void TWindow::DetachWidget() {
  const std::vector<TWindow*> children = Children;  // as the close query: a copy to walk
  for (TWindow* child : children) child->DetachWidget();
  QWidget* widget = Widget.data();
  Widget = nullptr;
  if (!widget || Ownership != WidgetOwnership::Owned) return;
  // The widget may be running the handler that destroys it; it goes once that has returned.
  widget->hide();
  widget->deleteLater();
  Doomed = widget;
}

void TWindow::ChildDestroyed(TWindow&) {}
