/*
 * Gives a line edit's text to callers as the lab's bytes, converting on the way in and out. The
 * length limit is kept twice: the widget's maximum length is set in Attach, and SetText and Insert
 * cut their text beforehand. Without a line edit attached, changes do nothing and the text reads
 * as empty.
 */
#include "platform/ui/TEdit.h"

#include <QLineEdit>
#include <algorithm>

#include "platform/ui/LabText.h"

namespace {

// The most bytes the box may hold for a limit that counts the terminator.
int Capacity(int textLimit) { return std::max(0, textLimit - 1); }

}  // namespace

TEdit::TEdit(TDialog* parent, int id, int textLimit) : TControl(parent, id), TextLimit(textLimit) {}

bool TEdit::Attach(QWidget* widget) {
  auto* edit = qobject_cast<QLineEdit*>(widget);
  if (!edit) return false;
  edit->setMaxLength(std::max(1, Capacity(TextLimit)));
  return TControl::Attach(widget);
}

void TEdit::SetText(std::string_view text) {
  auto* edit = qobject_cast<QLineEdit*>(GetWidget());
  if (!edit) return;
  edit->setText(FromLab(text.substr(0, static_cast<size_t>(Capacity(TextLimit)))));
}

std::string TEdit::GetText() const {
  auto* edit = qobject_cast<QLineEdit*>(GetWidget());
  if (!edit) return {};
  return ToLab(edit->text());
}

void TEdit::SetSelection(int start, int end) {
  auto* edit = qobject_cast<QLineEdit*>(GetWidget());
  if (!edit) return;
  const int length = static_cast<int>(edit->text().size());
  const int from = std::clamp(start, 0, length);
  // Clamped from below by from, so a reversed range selects nothing: start 3 and end 1 give 3 to
  // 3.
  const int to = std::clamp(end, from, length);
  edit->setSelection(from, to - from);
}

void TEdit::Insert(std::string_view text) {
  auto* edit = qobject_cast<QLineEdit*>(GetWidget());
  if (!edit) return;
  QString whole = edit->text();
  int from = edit->cursorPosition();
  int count = 0;
  if (edit->hasSelectedText()) {
    from = edit->selectionStart();
    count = static_cast<int>(edit->selectedText().size());
  }
  // The selected text is about to go, so its length counts as free. With a limit of 10, 8
  // characters and 2 of them selected, room is 9 - 6 = 3.
  const int room = Capacity(TextLimit) - static_cast<int>(whole.size() - count);
  const QString inserted = FromLab(text.substr(0, static_cast<size_t>(std::max(0, room))));
  whole.replace(from, count, inserted);
  // setText also empties the undo history, so the replacement cannot be undone.
  edit->setText(whole);
  // setText leaves the cursor at the end of the text, so it is put back just behind the insertion.
  edit->setCursorPosition(from + static_cast<int>(inserted.size()));
}
