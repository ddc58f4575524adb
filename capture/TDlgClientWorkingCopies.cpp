// OpenWorkingFiles, CloseWorkingFiles and the close query CanClose of the
// capture form; the copies, the region's lock and the recovery are the workflow's.
#include "capture/TDlgClient.h"

bool TDlgClient::OpenWorkingFiles() { return Flow.OpenWorkingFiles(); }

bool TDlgClient::CloseWorkingFiles() { return Finished(Flow.CloseWorkingFiles()); }

bool TDlgClient::Finished(CaptureWorkflow::Closed closed) {
  if (closed == CaptureWorkflow::Closed::PutInPlace) WriteSettings();
  return closed != CaptureWorkflow::Closed::Failed;
}

bool TDlgClient::CanClose() {
  if (!TDialog::CanClose()) return false;
  if (Flow.Cancelled() || Flow.DiscardChanges()) return true;
  // After a fatal end in putting the copies in place the form goes, as after any fatal end:
  // the close that asked (the frame's, say) carries on, once the workflow has returned.
  return Flow.AskSaveChanges() && (CloseWorkingFiles() || Flow.EndedFatally());
}
