#include "platform/ui/TStatic.h"

#include <QLabel>
#include <algorithm>

#include "platform/ui/LabText.h"
#include "platform/ui/TDialog.h"

TStatic::TStatic(TDialog* parent, int id, int textLimit)
    : TControl(parent, id), TextLimit(textLimit) {}

bool TStatic::Attach(QWidget* widget) {
  if (!qobject_cast<QLabel*>(widget)) return false;
  TemplateWidth = widget->width();
  return TControl::Attach(widget);
}

// A data text wider than its control (a space code in wide capitals) is shown whole: the label
// grows to the right, up to the dialog's edge, over the empty space the form leaves there.
// Trailing blanks (names padded to their column width) do not count.
void TStatic::FitWidthToText(QLabel& label) const {
  const QString text = label.text();
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  const int needed = label.fontMetrics().horizontalAdvance(text.left(end));
  const int room = label.parentWidget() ? label.parentWidget()->width() - label.x() : needed;
  label.resize(std::max(TemplateWidth, std::min(needed, room)), label.height());
}

void TStatic::SetText(std::string_view text, StaticText kind) {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label) return;
  // Qt makes a mnemonic of an '&' only in a label that has a buddy.
  auto* dialog = dynamic_cast<TDialog*>(GetParent());
  const bool mnemonic = kind == StaticText::Label && text.find('&') != std::string_view::npos;
  label->setBuddy(mnemonic && dialog ? dialog->MnemonicBuddy(GetId()) : nullptr);
  label->setText(FromLab(text));
  // A screen reader says a name read from the files without the blanks that pad it.
  label->setAccessibleName(kind == StaticText::Data ? label->text().trimmed() : QString());
  if (dialog) dialog->NameLabelledControl(GetId());
  if (kind == StaticText::Data) FitWidthToText(*label);
}

std::string TStatic::GetText() const {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label) return {};
  std::string text = ToLab(label->text());
  if (TextLimit > 0 && text.size() > static_cast<size_t>(TextLimit - 1)) text.resize(TextLimit - 1);
  if (TextLimit <= 0) text.clear();
  return text;
}
