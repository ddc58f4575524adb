#pragma once

#include <QWidget>

class TWindow;

// Internal to the window layer: the top-level widget of a TDecoratedFrame. A close request
// (close box, Alt+F4) goes to the frame's CloseWindow, which asks the close query first.
class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(TWindow& owner);

  void Forget() { Owner = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TWindow* Owner;
};
