/*
 * Keeps one width for the whole program, which SetNameWidth replaces without any check.
 */
#include "refdata/NameWidth.h"

namespace {

std::int32_t nameWidth = 40;

}  // namespace

std::int32_t NameWidth() { return nameWidth; }

void SetNameWidth(std::int32_t width) { nameWidth = width; }
