#include "refdata/SiteOfSpace.h"

std::string_view SiteMatchCode(std::string_view siteCode) {
  while (!siteCode.empty() && (siteCode.back() == ' ' || siteCode.back() == '\t')) siteCode.remove_suffix(1);
  return siteCode;
}
