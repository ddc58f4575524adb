#include "settings/BonesText.h"

#include <string>

#include "refdata/TextUtils.h"

namespace {

// The box's text is read through a buffer of this many characters.
constexpr size_t kBonesDigits = 18;

}  // namespace

std::int32_t ReadBonesCount(std::string_view text) {
  const std::string head(text.substr(0, kBonesDigits));
  return ReadNumber(head.c_str());
}
