#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/TWindow.h"

/// Whether a frame tracks menu selections (it has no menu; kept for the constructor's shape).
enum class TrackMenuSelect { Off, On };

/// A top-level window whose whole client area is one client window (a dialog): sized to the
/// client exactly, not resizable, no maximise box, minimise allowed. Closing it (close box,
/// Alt+F4, CloseWindow) asks CanClose first, which asks the client, and stays open when that
/// refuses. When the client's window is destroyed, the frame destroys itself.
class TDecoratedFrame : public TWindow {
 public:
  /// Takes ownership of client, which becomes this frame's child.
  TDecoratedFrame(TWindow* parent, std::string_view title, TWindow* client, TrackMenuSelect track);
  ~TDecoratedFrame() override;

  /// Creates the frame and then the client inside it (the client's SetupWindow runs here);
  /// sizes the frame to the client. Not shown. False when no window is left afterwards (the
  /// client closed during its set-up, and so did the frame).
  bool Create() override;
  /// Shows the frame (normal size).
  void Show();

  /// The large and small icons, from XPM data (as resources give it); ignored when null.
  void SetIcon(const char* const* xpm);
  /// The client window object.
  TWindow* GetClientWindow() const { return Client.get(); }
  /// The title.
  const std::string& GetTitle() const { return Title; }

 protected:
  void ChildDestroyed(TWindow& child) override;

 private:
  std::string Title;
  std::unique_ptr<TWindow> Client;
  const char* const* Icon = nullptr;
};
