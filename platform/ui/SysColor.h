#pragma once

#include "platform/ui/TColor.h"

/// The system colours the owner-drawn controls use.
enum class SysColor { Highlight, HighlightText, Window, WindowText };

/// The colour of the running application's palette for that role (needs a QApplication).
TColor GetSysColor(SysColor which);
