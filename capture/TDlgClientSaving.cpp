// SaveEntry and the "&Save entry" button (WireSaving) of the capture form; the checks, the
// entry line and the bag number's rewrite are the workflow's.
#include "capture/TDlgClient.h"

void TDlgClient::WireSaving() {
  SetCommand(IdSaveEntry, Notify::Clicked, [this] {
    // The label only once the entry is in the copy and the number advanced.
    if (SaveEntry() && Flow.AdvanceBagNumber()) PrintBagLabel(Flow.LastEntryLine());
  });
}

bool TDlgClient::SaveEntry() {
  ReadControls();
  return Flow.SaveEntry();
}

bool TDlgClient::PollCounterMoves() { return IsWindow() && Flow.TakeInCounterMoves(); }
