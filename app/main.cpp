// The program takes no arguments: everything it needs is in the profile beside it, or, for the
// installed program, in the user's work folder.
#include "app/TBonarixApp.h"
#include "app/WorkFolder.h"
#include "platform/files/ExecutablePath.h"

int main() {
  StartPlace place = PrepareStartPlace(ExecutablePath(), HomeDirectory());
  EnterStartPlace(place);
  TBonarixApp app(place);
  return app.Run();
}
