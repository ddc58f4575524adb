#pragma once

#include <QLineEdit>

// Internal to the window layer: an edit box without automatic horizontal scrolling. Typing
// that would make the text wider than the box is refused, so the whole text stays in view.
class FittingLineEdit : public QLineEdit {
 public:
  explicit FittingLineEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  bool Fits() const;
  template <typename Edit>
  void Guarded(Edit edit);
};
