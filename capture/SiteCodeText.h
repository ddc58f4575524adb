#pragma once

#include <string>
#include <string_view>

#include "refdata/TextUtils.h"

/// A site's code as the workflow's and the file store's messages name it: without the blanks
/// around it, in the lab's bytes.
inline std::string SiteCodeText(std::string_view code) { return std::string(TrimBlanks(code)); }
