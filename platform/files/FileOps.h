#pragma once

#include <cstdint>
#include <string_view>

/// Renames from to to, failing (EEXIST) when to exists in any case, and when that cannot be
/// looked up: never replaces a file.
bool RenameNoReplace(std::string_view from, std::string_view to);
/// Gives the file at from the second name to, failing (EEXIST) when to exists in any case;
/// counted as a rename. Where the file system has no hard links, false with its errno.
bool LinkNoReplace(std::string_view from, std::string_view to);
/// Renames from to to in one step, replacing what is at to: there is never a moment without
/// a file at to. Counted as a rename.
bool RenameReplacing(std::string_view from, std::string_view to);
/// Deletes a file; false when it could not be deleted (a missing file gives false, errno ENOENT).
bool Unlink(std::string_view path);
/// Deletes every file whose name equals path's last component in any case (BASE.OLD and
/// base.old alike), each through Unlink; false when one that exists could not be deleted.
bool UnlinkEveryCase(std::string_view path);
/// fsync of an existing file's contents; false on failure, the close after it included. Its
/// open, fsync and close are counted as an Open, a Flush and a Close.
bool SyncFile(std::string_view path);
/// fsync of the directory that holds path (so renames in it reach the disk), counted as
/// SyncFile is.
bool SyncDirectory(std::string_view path);
/// True when a file exists at the (resolved) path, and when that cannot be told (a look-up
/// failed, errno kept): a name that cannot be seen is never taken for a free one.
bool FileExists(std::string_view path);
/// The size in bytes of the file at the (resolved) path; 0 when it cannot be had.
std::uint64_t FileSizeAt(std::string_view path);
