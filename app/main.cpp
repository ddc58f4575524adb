// The program takes no arguments: everything it needs is in the profile beside it.
#include "app/TBonarixApp.h"

int main() {
  TBonarixApp app;
  return app.Run();
}
