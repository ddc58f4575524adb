/*
 * Turns the start place chosen beforehand into what the user first sees: a refusal message, or the
 * capture form in its frame, preceded by a notice on a first start.
 */
#include "app/TBonarixApp.h"

#include <utility>

#include "app/TSDIDecFrame.h"
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"

TBonarixApp::TBonarixApp(StartPlace place)
    : TApplication("Capture fish data"), Place(std::move(place)) {}

TBonarixApp::~TBonarixApp() = default;

void TBonarixApp::InitMainWindow() {
  // Also covers a folder made in this run that could not be entered: EnterStartPlace replaces the
  // whole place, clearing made.
  if (Place.kind == StartPlace::Kind::Refused) {
    ShowMessageBox(nullptr, Place.message, GetName(), MbStyle::Ok | MbStyle::IconExclamation);
    return;
  }
  if (Place.made)
    ShowMessageBox(nullptr, FirstStartNotice(Place.folder), GetName(),
                   MbStyle::Ok | MbStyle::IconInformation);
  auto* form = new TDlgClient(nullptr, CaptureFormTemplateId);
  // The frame owns the form from here on.
  auto* frame = new TSDIDecFrame(nullptr, GetName(), form, TrackMenuSelect::Off);
  frame->SetIcon(IconResource(AppIconId));
  SetMainWindow(frame);
}
