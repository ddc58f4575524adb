// The "Re&view entries" button, and the review window's changes of this run's entries, which
// the workflow makes.
#include "capture/TDlgClient.h"

#include "capture/ReviewDialog.h"

void TDlgClient::ReviewEntries() {
  // Without both copies there is nothing of this run to show, and nothing may be written.
  if (!Flow.WorkingCopiesMade()) {
    Flow.ReportCopiesFailed();
    return;
  }
  ReviewDialog::Open(*this);
}

bool TDlgClient::ReplaceEntryLine(std::int64_t offset, std::string_view oldLine,
                                  std::string_view newLine) {
  return Flow.ReplaceEntryLine(offset, oldLine, newLine);
}

bool TDlgClient::RemoveEntryLine(std::int64_t offset, std::string_view line) {
  return Flow.RemoveEntryLine(offset, line);
}
