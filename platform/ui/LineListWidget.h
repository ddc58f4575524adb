#pragma once

#include <QListWidget>

// Internal to the window layer: a list box of lines, one selectable. With no line selected, the
// first moving key selects a line rather than moving the focus mark past it, as the window
// system's list box does: Down, Up, Home, Page Up and Page Down select the line that carries
// the focus mark (the first, until the focus mark moves), End the last line.
class LineListWidget : public QListWidget {
 public:
  explicit LineListWidget(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
