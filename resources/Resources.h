#pragma once

#include "platform/ui/DialogTemplate.h"

/// Dialog template of the capture form.
constexpr int CaptureFormTemplateId = 2000;
/// Dialog template of the pick list.
constexpr int PickListTemplateId = 2001;
/// The pick list's controls: the list of lines and the prompt above it. Its buttons are the
/// message box codes Ok and Cancel; it ends with Ok's code when a line was chosen, 0 when none
/// was, and Cancel's code when cancelled.
namespace PickListId {
constexpr int List = 137;
constexpr int Prompt = 138;
}  // namespace PickListId
/// Dialog template of the review of entries.
constexpr int ReviewTemplateId = 2002;
/// Dialog template of the correction of one entry.
constexpr int CorrectTemplateId = 2003;
/// The application's icon.
constexpr int AppIconId = 1001;

/// The dialog template with that id; an empty template (no controls) for an unknown id.
const DialogTemplate& DialogResource(int id);

/// The icon with that id as XPM data (32 x 32, 16 colours), or none for an unknown id.
const char* const* IconResource(int id);
