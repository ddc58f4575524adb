#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

class QLabel;

/// How a text set at run time is shown. Data (names read from the lab's files) is shown as it
/// stands, '&' included; a Label is the program's own prompt, whose '&' marks a mnemonic that
/// focuses the next control in tab order, as a template label's does.
enum class StaticText { Data, Label };

/// A static text control. Texts are never read as markup ('<' is shown as it is).
class TStatic : public TControl {
 public:
  /// textLimit counts the terminator of the window system's buffer: GetText gives at most
  /// textLimit - 1 bytes.
  TStatic(TDialog* parent, int id, int textLimit);

  bool Attach(QWidget* widget) override;

  /// Replaces the whole text. A screen reader hears a data text without the blanks around it, and
  /// a label names the control it labels (TDialog::NameLabelledControl).
  void SetText(std::string_view text, StaticText kind = StaticText::Data);
  /// The text shown, at most textLimit - 1 bytes; empty without a window.
  std::string GetText() const;

 private:
  void FitWidthToText(QLabel& label) const;

  int TextLimit;
  int TemplateWidth = 0;
};
