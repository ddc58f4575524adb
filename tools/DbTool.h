#pragma once

#include <ostream>

/// bonarix-db: moves a region's entries and bag counters onto the PostgreSQL server its
/// profile's [Shared] section names (init), writes them back as the region's BASE.DAT and
/// BAG.DAT (dump), and tells what the server holds of the region (status). The region's own
/// files are only read. Returns the exit status: 0 done, 1 done but init loaded entries that
/// give a bag number twice (each listed), 2 a usage error, a region the profile does not put on
/// a server, a refusal, or a file or server that could not be read or written.
int RunDb(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
