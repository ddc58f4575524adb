#include "platform/ui/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "platform/ui/LabText.h"
#include "platform/ui/TWindow.h"
#include "platform/ui/UiScript.h"

namespace {

QMessageBox::Icon IconOf(int style) {
  switch (style & 0xF0) {
    case 0x10:
      return QMessageBox::Critical;
    case MbStyle::IconQuestion:
      return QMessageBox::Question;
    case MbStyle::IconExclamation:
      return QMessageBox::Warning;
    case MbStyle::IconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct Button {
  QMessageBox::StandardButton Which;
  int Result;
};

std::vector<Button> ButtonsOf(int style) {
  switch (style & 0x0F) {
    case MbStyle::OkCancel:
      return {{QMessageBox::Ok, MbResult::Ok}, {QMessageBox::Cancel, MbResult::Cancel}};
    case MbStyle::YesNoCancel:
      return {{QMessageBox::Yes, MbResult::Yes},
              {QMessageBox::No, MbResult::No},
              {QMessageBox::Cancel, MbResult::Cancel}};
    case MbStyle::YesNo:
      return {{QMessageBox::Yes, MbResult::Yes}, {QMessageBox::No, MbResult::No}};
    default:
      return {{QMessageBox::Ok, MbResult::Ok}};
  }
}

// A title bar holds one line: a line break in a caption (the copy failure's caption ends in
// one) would show as a box for a missing glyph, so it is left out of the title shown.
QString TitleOf(std::string_view caption) {
  QString title = FromLab(caption);
  title.remove(QChar('\r'));
  title.replace(QChar('\n'), QChar(' '));
  return title.trimmed();
}

QWidget* OwnerWidget(TWindow* owner) {
  QWidget* widget = owner ? owner->GetWidget() : nullptr;
  return widget ? widget->window() : nullptr;
}

}  // namespace

int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption, int style) {
  if (UiScript::Headless())
    return UiScript::TakeBox(std::string(text), std::string(caption), style);
  QMessageBox box(IconOf(style), TitleOf(caption), FromLab(text), QMessageBox::NoButton,
                  OwnerWidget(owner));
  box.setTextFormat(Qt::PlainText);
  // Qt gives a screen reader only the box's title; the description carries what it says.
  box.setAccessibleDescription(FromLab(text));
  const std::vector<Button> buttons = ButtonsOf(style);
  for (const Button& button : buttons) box.addButton(button.Which);
  // The first button is the default unless the style names the second; Escape gives the last
  // (Cancel, No, or the only button).
  const bool second = (style & MbStyle::DefButton2) != 0 && buttons.size() > 1;
  box.setDefaultButton(buttons[second ? 1 : 0].Which);
  box.setEscapeButton(box.button(buttons.back().Which));
  box.exec();
  const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  for (const Button& button : buttons) {
    if (button.Which == pressed) return button.Result;
  }
  return buttons.back().Result;
}
