#pragma once

#include <string>

#include "labels/BagLabel.h"
#include "settings/LabelSettings.h"

/// The file a label goes to under "pdf:directory": directory (as the lab wrote it, `\`
/// accepted) and the label's fileStem with ".pdf"; the file alone for an empty directory.
std::string LabelPdfPath(const std::string& directory, const BagLabel& label);

/// Prints label on a label of settings' size and waits until it is done: for "pdf:" the file
/// LabelPdfPath gives, replaced whole or not at all; else the printer named (empty: the
/// system's default) through Qt's print support, which hands it to the print service (CUPS).
/// The Print flag is not looked at. Empty when the label went out, else why not, in the lab's
/// bytes, for the message the user reads. May run on any thread while a QGuiApplication exists.
std::string PrintLabel(const BagLabel& label, const LabelSettings& settings);
