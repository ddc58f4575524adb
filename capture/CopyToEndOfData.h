#pragma once

#include <string_view>

/// Copies source to destination up to the first Ctrl-Z (26) byte, which ends the data and is
/// never copied, and no further than the size source had when it was opened. The destination
/// is made new (its name must have been cleared first, as MoveAside does: a file or symbolic
/// link found there is never opened nor followed, and the copy fails) with the mode and, where
/// the user may, the group of source, so that renamed over source it keeps the lab's access;
/// when source cannot be opened it is still made, empty (0666 & umask). Only a regular source
/// is read (a FIFO or a device fails at once). Returns 0 when every byte before the end of the
/// data reached the destination and it closed cleanly; -1 on any failure to open, read, write
/// or close, so a short copy is never taken for a good one.
int CopyToEndOfData(std::string_view source, std::string_view destination);
