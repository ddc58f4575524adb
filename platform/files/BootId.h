#pragma once

#include <string>
#include <string_view>

/// Whether text has a boot id's form (a UUID: 8-4-4-4-12 hexadecimal digits), so that a field
/// a later program adds for something else is never taken for one.
bool IsBootId(std::string_view text);

/// This machine's boot id, which changes at every restart, read once (it cannot change while
/// a process runs); empty where the system does not tell it. A fact of the kernel, not a lab
/// file: it is read outside the fault seam, so a sweep counts the same calls in every run.
const std::string& ThisBootId();
