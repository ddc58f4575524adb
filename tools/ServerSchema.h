#pragma once

#include <optional>
#include <string>
#include <vector>

class PgConnection;

/// The schema on a PostgreSQL server that holds shared regions: every table and view in the
/// schema bonarix, so that a lab database's own tables (the export's entries, in public) in the
/// same database never clash with them.
inline constexpr const char* kServerSchemaName = "bonarix";

/// The channel on which the server tells each move of a site's counter; its payload is the
/// region's code, a tab, the site's line in BAG.DAT (sites.line_index), a tab and its next
/// number.
inline constexpr const char* kCounterChannel = "bonarix_counter";

/// One step of the schema: its number (1 the first, each one more) and its statements. A step
/// once released never changes: a later change is a step of its own.
struct ServerMigration {
  int number;
  std::vector<std::string> statements;
};

/// Every step, in order.
const std::vector<ServerMigration>& ServerMigrations();

/// The number of the newest step.
int ServerSchemaVersion();

/// Brings the database's schema up to the newest step: the steps it lacks, in order, in one
/// transaction under an advisory lock (so two tools never apply them at once), each recorded in
/// bonarix.schema_migrations; a database already up to date is left as it is. The number of
/// steps applied; nothing, with error set and the transaction rolled back, when one fails or the
/// database holds a step newer than this program knows.
std::optional<int> ApplyServerSchema(PgConnection& db, std::string* error);

/// The newest step the database records; 0 when it has none (no schema yet); nothing, with
/// error set, when it cannot be read.
std::optional<int> AppliedServerSchema(PgConnection& db, std::string* error);
