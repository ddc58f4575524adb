#pragma once

#include <string>
#include <vector>

/// The two databases the export loads; their SQL differs only where noted.
enum class SqlDialect { Sqlite, Postgres };

/// The statements that make the tables and views of a lab database, each harmless when run
/// again: the tables regions, sites, spaces, contexts, taxa, families, methods, elements and
/// entries (every table keyed by region), the view entries_named (every entry with its names),
/// and the NISP views nisp_taxon, nisp_family, nisp_method, nisp_element, nisp_context,
/// nisp_space and nisp_site (entries with no bones or fewer left out).
std::vector<std::string> SchemaStatements(SqlDialect dialect);

/// The entries table's columns in their order, as the bulk load gives them.
const std::vector<std::string>& EntryColumns();

/// The upsert of one entry row ($1 to $10 in the order of EntryColumns) that writes nothing when
/// the row is there unchanged. For PostgreSQL, from is "VALUES (...)" or a SELECT of a staging
/// table of the same columns.
std::string EntryUpsert(SqlDialect dialect, const std::string& from);
