#pragma once

#include <string>
#include <vector>

/// The two databases the export loads; their SQL differs only where noted.
enum class SqlDialect { Sqlite, Postgres };

/// Where an entry's field is kept: in the entries table, or joined from the name tables by the
/// view entries_named.
enum class FieldHome { Entries, Joined };

/// Which outputs carry a field: the CSV rows and the databases, or the databases alone.
enum class FieldReach { CsvAndDatabase, DatabaseOnly };

/// One field of an exported entry. Its name is the CSV's column name and the database's, so
/// that a CSV export and a lab database join without renaming.
struct EntryField {
  const char* name;    ///< snake_case
  const char* type;    ///< its SQL type in the entries table; empty when joined
  const char* source;  ///< its value in the view entries_named (e the entries table)
  FieldHome home;
  FieldReach reach;
  const char* comment;  ///< what it holds, as the databases' column comment says it
};

/// Every field of an exported entry, in the order of the CSV's columns and of entries_named's.
const std::vector<EntryField>& EntryFields();

/// The statements that make the tables, index and views of a lab database, each harmless when
/// run again: the tables regions, sites, spaces, contexts, taxa, families, methods, elements and
/// entries (every table keyed by region; each column of entries with its comment: PostgreSQL's
/// COMMENT ON COLUMN, and for SQLite, which has none, SQL comments in the CREATE TABLE that
/// sqlite_master keeps), the index entries_site_bag (region, site code, bag number), the view
/// entries_named (every entry with its names) and the NISP views nisp_taxon, nisp_family,
/// nisp_method, nisp_element, nisp_context, nisp_space and nisp_site (entries with no bones or
/// fewer left out).
std::vector<std::string> SchemaStatements(SqlDialect dialect);

/// Which name tables NameTableStatements makes.
enum class NameTableSet {
  All,         ///< every one, regions and sites included (a lab database)
  Catalogues,  ///< spaces, contexts, taxa, families, methods and elements alone (the server's
               ///< store, which keeps regions and sites in tables of its own)
};

/// The statements that make the name tables of set, each with its columns' comments
/// (PostgreSQL), in the schema first on the search path.
std::vector<std::string> NameTableStatements(SqlDialect dialect, NameTableSet set);

/// The relations the views read: a relation with EntryColumns() as its columns, and one of
/// site names (region, code, name; one row per code).
struct ViewSources {
  std::string entries = "entries";
  std::string sites = "sites";
};

/// The statements that make the view entries_named over sources and the NISP views over it, in
/// the schema first on the search path, each harmless when run again.
std::vector<std::string> ViewStatements(SqlDialect dialect, const ViewSources& sources);

/// The entries table's columns in their order, as the bulk load gives them: the fields whose
/// home is the entries table.
const std::vector<std::string>& EntryColumns();

/// The upsert of one entry row ($1 to $10 in the order of EntryColumns) that writes nothing when
/// the row is there unchanged. For PostgreSQL, from is "VALUES (...)" or a SELECT of a staging
/// table of the same columns.
std::string EntryUpsert(SqlDialect dialect, const std::string& from);
