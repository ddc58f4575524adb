#pragma once

#include <string_view>

class TWindow;

/// Message-box styles (the window system's values): one button set plus one icon.
namespace MbStyle {
constexpr int Ok = 0x00;
constexpr int OkCancel = 0x01;
constexpr int YesNoCancel = 0x03;
constexpr int YesNo = 0x04;
constexpr int IconQuestion = 0x20;
constexpr int IconExclamation = 0x30;
constexpr int IconInformation = 0x40;
/// The second button is the default (Enter answers it) instead of the first.
constexpr int DefButton2 = 0x100;
}  // namespace MbStyle

/// The buttons' results.
namespace MbResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace MbResult

/// Shows a modal message box owned by owner's window (none: application-modal) with text and
/// caption (the lab's bytes, "\n" breaks the line, shown as written) and returns the button
/// pressed. Styles 0x30, 0x40, 0x41, 0x23, 0x24 and 0x134 are the ones the program uses; any
/// other button set shows OK. Escape answers the last button (Cancel, No, or the only OK). With a
/// UiScript installed the script answers instead.
int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption, int style);
