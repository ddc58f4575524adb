#include "platform/ui/TStatic.h"

#include <QLabel>

#include "platform/ui/LabText.h"
#include "platform/ui/TDialog.h"

TStatic::TStatic(TDialog* parent, int id, int textLimit) : TControl(parent, id), TextLimit(textLimit) {}

bool TStatic::Attach(QWidget* widget) {
  if (!qobject_cast<QLabel*>(widget)) return false;
  return TControl::Attach(widget);
}

void TStatic::SetText(std::string_view text, StaticText kind) {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label) return;
  // Qt makes a mnemonic of an '&' only in a label that has a buddy.
  auto* dialog = dynamic_cast<TDialog*>(GetParent());
  const bool mnemonic = kind == StaticText::Label && text.find('&') != std::string_view::npos;
  label->setBuddy(mnemonic && dialog ? dialog->MnemonicBuddy(GetId()) : nullptr);
  label->setText(FromLab(text));
}

std::string TStatic::GetText() const {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label) return {};
  std::string text = ToLab(label->text());
  if (TextLimit > 0 && text.size() > static_cast<size_t>(TextLimit - 1)) text.resize(TextLimit - 1);
  if (TextLimit <= 0) text.clear();
  return text;
}
