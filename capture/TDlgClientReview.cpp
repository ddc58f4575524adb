// The "Re&view entries" button; the review window's reads and changes are the workflow's
// (TDlgClient::Reviewed).
#include "capture/ReviewDialog.h"
#include "capture/TDlgClient.h"

void TDlgClient::ReviewEntries() {
  // Without the run (files: both copies) there is nothing of it to show, and nothing may be
  // written.
  if (!Flow.WorkingCopiesMade()) {
    Flow.ReportCopiesFailed();
    return;
  }
  ReviewDialog::Open(*this);
}
