#include "app/TBonarixApp.h"

#include "app/TSDIDecFrame.h"
#include "capture/TDlgClient.h"
#include "resources/Resources.h"

TBonarixApp::TBonarixApp() : TApplication("Capture fish data") {}

TBonarixApp::~TBonarixApp() = default;

void TBonarixApp::InitMainWindow() {
  auto* form = new TDlgClient(nullptr, CaptureFormTemplateId);
  // The frame owns the form from here on.
  auto* frame = new TSDIDecFrame(nullptr, GetName(), form, TrackMenuSelect::Off);
  frame->SetIcon(IconResource(AppIconId));
  SetMainWindow(frame);
}
