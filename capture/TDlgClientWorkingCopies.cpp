// OpenWorkingFiles, AskSaveChanges, CloseWorkingFiles and the close query CanClose of the
// capture form.
#include "capture/TDlgClient.h"
