#pragma once

#include <string>

#include "labels/BagLabel.h"
#include "settings/LabelSettings.h"

/// The file a label goes to under "pdf:directory": directory (as the lab wrote it, `\`
/// accepted) and the label's fileStem, then "-" and copy for a copy from 2 on, then ".pdf"; the
/// file alone for an empty directory. A bag's first label is copy 1, PAC-OTPT-1235.pdf; one
/// printed again while that file stands is PAC-OTPT-1235-2.pdf, and so on.
std::string LabelPdfPath(const std::string& directory, const BagLabel& label, int copy = 1);

/// What became of one label that PrintLabelOutcome printed.
struct LabelOutcome {
  /// Why the label did not go out, in the lab's bytes, for the message the user reads; empty
  /// when it went out.
  std::string failure;
  /// For "pdf:", the file the label was written to as LabelPdfPath gives it (with the copy it
  /// was given); empty for a printer or a failure.
  std::string pdfPath;
};

/// Prints label on a label of settings' size and waits until it is done: for "pdf:" a new file
/// under the first of LabelPdfPath's copies 1, 2, 3, ... whose name exists in no case (an
/// existing file, directory or link is never replaced, written to or followed), readable as the
/// umask lets new files be, whole or not there at all; else the printer named (empty: the
/// system's default) through Qt's print support, which hands it to the print service (CUPS).
/// The Print flag is not looked at. May run on any thread while a QGuiApplication exists.
LabelOutcome PrintLabelOutcome(const BagLabel& label, const LabelSettings& settings);

/// PrintLabelOutcome's failure alone: empty when the label went out, else why not.
std::string PrintLabel(const BagLabel& label, const LabelSettings& settings);
