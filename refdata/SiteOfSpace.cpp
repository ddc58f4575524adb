/*
 * Derives a site's match code as a view into the caller's characters.
 */
#include "refdata/SiteOfSpace.h"

#include "refdata/TextUtils.h"

std::string_view SiteMatchCode(std::string_view siteCode) { return TrimTrailingBlanks(siteCode); }
