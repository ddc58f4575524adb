// SaveEntry, AdvanceBagNumber and the "&Save entry" button (WireSaving) of the capture form.
#include "capture/TDlgClient.h"
