#pragma once

#include <QFont>

#include "platform/ui/TRect.h"

/// The one dialog font: Liberation Sans, 8 points at 96 dots per inch (an 11-pixel em), so that
/// layouts come out the same on every machine. Needs a QGuiApplication.
QFont DialogFont();

/// The dialog font's base units: cx the average width of A-Z a-z (their total over 26, plus
/// one, halved, as the window system rounds it), cy the font's cell height.
TSize DialogBaseUnits();

/// Dialog units to pixels with the given base units: x * cx / 4 and y * cy / 8, each rounded
/// to the nearest pixel (halves away from zero).
TRect MapDialogRect(const TRect& dialogUnits, TSize baseUnits);

/// Dialog units to pixels with the dialog font's base units.
TRect MapDialogRect(const TRect& dialogUnits);
