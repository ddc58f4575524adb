#pragma once

#include "platform/ui/TApplication.h"

/// The application "Capture fish data": one main window whose client is the capture form.
class TBonarixApp : public TApplication {
public:
  TBonarixApp();
  ~TBonarixApp() override;

  /// The capture form on template 2000 inside a frame titled with the application's name,
  /// sized to the form, not resizable, no maximise box, minimise allowed, icon 1001. The
  /// window opens at its normal size: Linux hands a program no start-up show state, so there
  /// is none to keep or replace (a desktop that starts it minimised does so itself).
  void InitMainWindow() override;
};
