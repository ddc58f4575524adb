#pragma once

#include <cstdint>
#include <string_view>

/// Renames from to to, failing (EEXIST) when to exists in any case: never replaces a file.
bool RenameNoReplace(std::string_view from, std::string_view to);
/// Deletes a file; false when it could not be deleted (a missing file gives false, errno ENOENT).
bool Unlink(std::string_view path);
/// Deletes every file whose name equals path's last component in any case (BASE.OLD and
/// base.old alike), each through Unlink; false when one that exists could not be deleted.
bool UnlinkEveryCase(std::string_view path);
/// fsync of an existing file's contents; false on failure.
bool SyncFile(std::string_view path);
/// fsync of the directory that holds path (so renames in it reach the disk).
bool SyncDirectory(std::string_view path);
/// True when a file exists at the (resolved) path.
bool FileExists(std::string_view path);
/// The size in bytes of the file at the (resolved) path; 0 when it cannot be had.
std::uint64_t FileSizeAt(std::string_view path);
