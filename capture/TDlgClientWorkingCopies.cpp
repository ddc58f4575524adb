// OpenWorkingFiles, CloseWorkingFiles and the close query CanClose of the
// capture form; the copies, the region's lock and the recovery are the workflow's.
#include <QTimer>

#include "capture/TDlgClient.h"

bool TDlgClient::OpenWorkingFiles() {
  const bool opened = Flow.OpenWorkingFiles();
  WatchCounters();
  return opened;
}

void TDlgClient::WatchCounters() {
  // Only a region on a server has counters that move elsewhere: a region of files never ticks.
  if (!CounterWatch) return;
  if (!Flow.Shared()) {
    CounterWatch->stop();
    return;
  }
  if (!CounterWatch->isActive()) CounterWatch->start(kCounterWatchMs);
}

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
