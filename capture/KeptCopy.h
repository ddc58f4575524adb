#pragma once

#include <optional>
#include <string>
#include <string_view>

/// How a copy written from what a run knows is kept.
enum class KeptAs {
  Recovery,  // delme.dat.N: offered back at the next start
  Dropped,   // delme.dat.N.dropped: the user said No; never offered, its numbers stay in use
};

/// Writes a database copy from what a run knows, for when its working copy cannot be trusted
/// or is to go: the data of the database file at basePath (to its end of data), a CR LF when
/// that data does not end with a line feed, then lines; under workBasePath + "." + N (then
/// ".dropped" for a dropped run), N the first free recovery number. The copy is written whole
/// to a new file beside it, flushed and renamed without replacing, so no half copy ever stands
/// under a recovery name. The path written; nothing when it could not be (errno kept).
std::optional<std::string> WriteKeptCopy(const std::string& workBasePath, std::string_view basePath,
                                         std::string_view lines, KeptAs kind);
