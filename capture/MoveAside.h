#pragma once

#include <string_view>

/// Clears the name of a working copy before a new copy is made under it. A file found there
/// was left by a run that ended without putting its copies in place or deleting them (a fatal
/// error, a crash), so it may hold entries the user confirmed and labelled bags for: it is
/// renamed to path.1, or path.2 when that is taken, and so on (the first number free in any
/// case), by a rename that never replaces, so one recovery file never overwrites another.
/// True when nothing is at path any more (nothing was there, or it was moved); false when the
/// file is still there and must not be overwritten.
bool MoveAside(std::string_view path);
