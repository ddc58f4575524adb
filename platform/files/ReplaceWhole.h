#pragma once

#include <string_view>

/// Replaces the file at path by bytes in one step, so that a failure never leaves half a file:
/// a temporary file beside it is made new (<path>.<pid>.tmp, or <path>.<pid>.<random>.tmp when
/// that name is taken; a file or symbolic link found under such a name is never opened, so a
/// name planted in a shared directory cannot lead the write elsewhere), given the mode and,
/// where the user may, the group of the regular file path names (through a link) before
/// anything is written to it (with no file there, 0666 & umask and the group the system
/// gives), written and flushed, renamed over path, and the directory flushed. What is not a
/// regular file at path (through a link) is never replaced: false, with EISDIR for a
/// directory, ENXIO for a FIFO, device or socket. False on any failure, errno kept; the
/// temporary file is then removed and the file at path is as it was (unless only the
/// directory's flush failed). Every step but the setting of the access goes through the
/// FileFaults seam. path is resolved as the layer's other operations resolve it (a failed
/// look-up on the way fails the replacement, so nothing is made beside the file under another
/// spelling).
bool ReplaceWhole(std::string_view path, std::string_view bytes);
