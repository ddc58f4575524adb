#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TControl.h"

/// A static text control. Texts set at run time are shown as they are ('&' and '<' included).
class TStatic : public TControl {
public:
  /// textLimit counts the terminator of the window system's buffer: GetText gives at most
  /// textLimit - 1 bytes.
  TStatic(TDialog* parent, int id, int textLimit);

  bool Attach(QWidget* widget) override;

  /// Replaces the whole text.
  void SetText(std::string_view text);
  /// The text shown, at most textLimit - 1 bytes; empty without a window.
  std::string GetText() const;

private:
  int TextLimit;
};
