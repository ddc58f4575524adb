#pragma once

#include <memory>
#include <string>

class QApplication;
class TDecoratedFrame;

/// The application: makes the main window and runs the event loop until it is gone.
class TApplication {
 public:
  explicit TApplication(const char* name);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  /// Builds the main window (SetMainWindow). The base builds none.
  virtual void InitMainWindow();
  /// Takes ownership of the main window.
  void SetMainWindow(TDecoratedFrame* frame);
  /// The main window, or none.
  TDecoratedFrame* GetMainWindow() const { return MainWindow.get(); }
  /// The name given at construction.
  const std::string& GetName() const { return Name; }

  /// Creates the QApplication if none exists, calls InitMainWindow, creates the main window
  /// (its client's SetupWindow runs then), shows it and runs the event loop until the main
  /// window is destroyed. Returns the exit status: 0, or 1 when there was no main window.
  /// With a UiScript installed, the script's running steps are taken inside the loop and a
  /// main window they leave open is closed without asking, so a test never hangs.
  int Run();

 private:
  std::string Name;
  std::unique_ptr<QApplication> OwnApp;
  std::unique_ptr<TDecoratedFrame> MainWindow;
};
