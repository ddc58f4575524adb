#pragma once

#include "app/WorkFolder.h"
#include "platform/ui/TApplication.h"

/// The application "Capture fish data": one main window whose client is the capture form.
class TBonarixApp : public TApplication {
 public:
  /// place: where the program runs (see WorkFolder); by default beside its executable.
  explicit TBonarixApp(StartPlace place = StartPlace{});
  ~TBonarixApp() override;

  /// The capture form on template 2000 inside a frame titled with the application's name,
  /// sized to the form, not resizable, no maximise box, minimise allowed, icon 1001. The
  /// window opens at its normal size: Linux hands a program no start-up show state, so there
  /// is none to keep or replace (a desktop that starts it minimised does so itself).
  /// First a work folder just made is announced with where it is and how to point it at the
  /// lab's regions; a work folder that cannot be used is reported and no window is made.
  void InitMainWindow() override;

 private:
  StartPlace Place;
};
