#include "platform/ui/TStatic.h"

#include <QLabel>

#include "platform/ui/LabText.h"

TStatic::TStatic(TDialog* parent, int id, int textLimit) : TControl(parent, id), TextLimit(textLimit) {}

bool TStatic::Attach(QWidget* widget) {
  if (!qobject_cast<QLabel*>(widget)) return false;
  return TControl::Attach(widget);
}

void TStatic::SetText(std::string_view text) {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label) return;
  // A text set at run time is data: no mnemonic is made of an '&' in it.
  label->setBuddy(nullptr);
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
