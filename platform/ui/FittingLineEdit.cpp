/*
 * Lets QLineEdit carry out a key press or input-method event, then puts the old text back if the
 * result is longer and too wide.
 */
#include "platform/ui/FittingLineEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionFrame>

namespace {
// The margin QLineEdit keeps on each side of its text, and the cursor's width.
constexpr int TextMargin = 2;
constexpr int CursorWidth = 1;
}  // namespace

FittingLineEdit::FittingLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool FittingLineEdit::Fits() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // A contents width of 50 leaves 50 - 4 - 1 = 45 pixels for the text.
  const int room = contents.width() - 2 * TextMargin - CursorWidth;
  return fontMetrics().horizontalAdvance(text()) <= room;
}

template <typename Edit>
void FittingLineEdit::Guarded(Edit edit) {
  const QString before = text();
  const int cursor = cursorPosition();
  edit();
  // An edit that does not lengthen the text stands even if it is still too wide, so an overlong
  // text can be shortened.
  if (text().size() <= before.size() || Fits()) return;
  setText(before);
  // setText leaves the cursor at the end, so the position is restored after it.
  setCursorPosition(cursor);
}

void FittingLineEdit::keyPressEvent(QKeyEvent* event) {
  Guarded([&] { QLineEdit::keyPressEvent(event); });
}

void FittingLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  Guarded([&] { QLineEdit::inputMethodEvent(event); });
}
