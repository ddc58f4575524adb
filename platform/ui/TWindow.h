#pragma once

#include <QPointer>
#include <vector>

#include "platform/ui/TRect.h"

class QWidget;

/// Whether a window object deletes its widget when the window is destroyed.
enum class WidgetOwnership { Owned, Borrowed };

/// Base of everything with a window. The object exists before its window (Create makes it) and
/// may outlive it (Destroy removes it). A window registers with its parent window object on
/// construction and unregisters on destruction; the parent does not own it.
class TWindow {
 public:
  explicit TWindow(TWindow* parent);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  /// Makes the window; true when it exists afterwards. The base has nothing to make and
  /// answers whether a window is attached.
  virtual bool Create();
  /// Whether the window exists: made and not destroyed.
  bool IsWindow() const;
  /// Removes the window and those of its children; the objects stay. The parent is told
  /// (ChildDestroyed). Safe from within the window's own handlers, and when there is no window.
  virtual void Destroy();
  /// The close query. The base agrees when every child window agrees.
  virtual bool CanClose();
  /// Asks CanClose and destroys the window only when it agrees.
  virtual void CloseWindow(int result = 0);

  /// The parent window object, or none.
  TWindow* GetParent() const { return Parent; }
  /// Moves this object under another parent (or none).
  void SetParent(TWindow* parent);

  /// The widget, or none while there is no window. For the window layer and tests.
  QWidget* GetWidget() const;
  /// The client rectangle in pixels, origin (0, 0); empty without a window.
  TRect GetClientRect() const;
  /// Paints the window now, without waiting for the window system.
  void Repaint();

 protected:
  /// Makes widget this object's window.
  void AttachWidget(QWidget* widget, WidgetOwnership ownership);
  /// Forgets the widget without deleting it (it is going away with a parent).
  virtual void DetachWidget();
  /// Called after a child's window was destroyed. The base does nothing.
  virtual void ChildDestroyed(TWindow& child);
  /// The registered child window objects, in the order they registered.
  const std::vector<TWindow*>& GetChildren() const { return Children; }

 private:
  TWindow* Parent = nullptr;
  std::vector<TWindow*> Children;
  QPointer<QWidget> Widget;
  WidgetOwnership Ownership = WidgetOwnership::Borrowed;
  QPointer<QWidget> Doomed;  // a destroyed owned widget whose deferred deletion is still pending
};
