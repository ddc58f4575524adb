// ChangeRegion, ChangeSite, ChangeSpace and the three Change buttons (WireChoosers) of the
// capture form.
#include "capture/TDlgClient.h"
