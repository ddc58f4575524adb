/*
 * Composes the SQL text that builds and fills the lab database and leaves running it to the
 * caller. SchemaStatements gives the tables as they stand in kTables, then the views, whose NISP
 * bodies NispBody derives from a column list. EntryUpsert takes its columns from EntryColumns, so
 * that list, the entries table in kTables and the order of the bound values must be changed
 * together.
 */
#include "tools/LoadSchema.h"

namespace {

// Tables first: the views read them.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS regions (region TEXT PRIMARY KEY, directory TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sites (region TEXT NOT NULL, code TEXT NOT NULL, number INTEGER NOT NULL, "
    "name TEXT NOT NULL, next_bag INTEGER NOT NULL, PRIMARY KEY (region, code))",
    "CREATE TABLE IF NOT EXISTS spaces (region TEXT NOT NULL, code TEXT NOT NULL, number INTEGER NOT NULL, "
    "name TEXT NOT NULL, PRIMARY KEY (region, code, number))",
    "CREATE TABLE IF NOT EXISTS contexts (region TEXT NOT NULL, space_code TEXT NOT NULL, number INTEGER NOT NULL, "
    "name TEXT NOT NULL, PRIMARY KEY (region, space_code, number))",
    "CREATE TABLE IF NOT EXISTS taxa (region TEXT NOT NULL, number INTEGER NOT NULL, name TEXT NOT NULL, "
    "family_number INTEGER NOT NULL, PRIMARY KEY (region, number))",
    "CREATE TABLE IF NOT EXISTS families (region TEXT NOT NULL, number INTEGER NOT NULL, name TEXT NOT NULL, "
    "method_number INTEGER NOT NULL, PRIMARY KEY (region, number))",
    "CREATE TABLE IF NOT EXISTS methods (region TEXT NOT NULL, number INTEGER NOT NULL, name TEXT NOT NULL, "
    "PRIMARY KEY (region, number))",
    "CREATE TABLE IF NOT EXISTS elements (region TEXT NOT NULL, number INTEGER NOT NULL, name TEXT NOT NULL, "
    "PRIMARY KEY (region, number))",
    "CREATE TABLE IF NOT EXISTS entries (region TEXT NOT NULL, line BIGINT NOT NULL, site_code TEXT, "
    "space_code TEXT NOT NULL, space_number INTEGER NOT NULL, context_number INTEGER NOT NULL, "
    "element_number INTEGER NOT NULL, bones INTEGER NOT NULL, taxon_number INTEGER NOT NULL, "
    "bag_number INTEGER NOT NULL, PRIMARY KEY (region, line))",
};

// Name and body of each view.
constexpr const char* kViews[][2] = {
    {"entries_named",
     "SELECT e.region, e.line, e.site_code, si.name AS site, e.space_code, e.space_number, sp.name AS space, "
     "e.context_number, c.name AS context, e.element_number, el.name AS element, e.taxon_number, t.name AS taxon, "
     "t.family_number, f.name AS family, f.method_number, m.name AS catching_method, e.bag_number, e.bones "
     "FROM entries e "
     "LEFT JOIN sites si ON si.region = e.region AND si.code = e.site_code "
     "LEFT JOIN spaces sp ON sp.region = e.region AND sp.code = e.space_code AND sp.number = e.space_number "
     "LEFT JOIN contexts c ON c.region = e.region AND c.space_code = e.space_code AND c.number = e.context_number "
     "LEFT JOIN elements el ON el.region = e.region AND el.number = e.element_number "
     "LEFT JOIN taxa t ON t.region = e.region AND t.number = e.taxon_number "
     "LEFT JOIN families f ON f.region = e.region AND f.number = t.family_number "
     "LEFT JOIN methods m ON m.region = e.region AND m.number = f.method_number"},
    {"nisp_taxon", "region, taxon_number, taxon, family"},
    {"nisp_family", "region, family_number, family"},
    {"nisp_method", "region, method_number, catching_method"},
    {"nisp_element", "region, element_number, element"},
    {"nisp_context", "region, space_code, context_number, context"},
    {"nisp_space", "region, space_code, space_number, space"},
    {"nisp_site", "region, site_code, site"},
};

// A NISP view's body from the columns it groups by.
std::string NispBody(const std::string& columns) {
  // The same list is selected and grouped by, so no plain column is left ungrouped: "region,
  // site_code, site" gives one row per site of a region. The WHERE runs before the grouping, so a
  // group whose entries all have no bones gets no row at all.
  return "SELECT " + columns + ", COUNT(*) AS entries, SUM(bones) AS nisp FROM entries_named WHERE bones > 0 GROUP BY " +
         columns;
}

}  // namespace

std::vector<std::string> SchemaStatements(SqlDialect dialect) {
  std::vector<std::string> statements(std::begin(kTables), std::end(kTables));
  // SQLite has no CREATE OR REPLACE VIEW, PostgreSQL no CREATE VIEW IF NOT EXISTS.
  const std::string create = dialect == SqlDialect::Sqlite ? "CREATE VIEW IF NOT EXISTS " : "CREATE OR REPLACE VIEW ";
  // entries_named must stay first in kViews, since the NISP views select from it.
  for (const auto& view : kViews) {
    const std::string name = view[0];
    // Only entries_named holds a whole SELECT in its second string; for the others it is the
    // column list that NispBody expands.
    const std::string body = name == "entries_named" ? view[1] : NispBody(view[1]);
    // On SQLite an existing view is kept as it is, so a changed body does not reach a database
    // that already has the view. PostgreSQL replaces it, but refuses a body that renames, drops or
    // reorders existing columns; new ones may only be added at the end.
    statements.push_back(create + name + " AS " + body);
  }
  return statements;
}

const std::vector<std::string>& EntryColumns() {
  static const std::vector<std::string> columns = {"region",         "line",           "site_code", "space_code",
                                                   "space_number",   "context_number", "element_number",
                                                   "bones",          "taxon_number",   "bag_number"};
  return columns;
}

std::string EntryUpsert(SqlDialect dialect, const std::string& from) {
  std::string names;
  std::string set;
  std::string old;
  std::string incoming;
  for (const std::string& column : EntryColumns()) {
    names += (names.empty() ? "" : ", ") + column;
    // These two are the conflict key, so they are equal in both rows and need neither setting nor
    // comparing.
    if (column == "region" || column == "line") continue;
    set += (set.empty() ? "" : ", ") + column + " = excluded." + column;
    // In the conflict clause "entries." names the stored row and "excluded." the row that was to
    // be inserted; old and incoming must list the columns in the same order, as the rows are
    // compared position by position.
    old += (old.empty() ? "" : ", ") + ("entries." + column);
    incoming += (incoming.empty() ? "" : ", ") + ("excluded." + column);
  }
  // site_code may be NULL, so rows are compared with a comparison that treats NULLs as equal.
  const std::string differs = dialect == SqlDialect::Sqlite ? "(" + old + ") IS NOT (" + incoming + ")"
                                                            : "(" + old + ") IS DISTINCT FROM (" + incoming + ")";
  // from is pasted in unchanged and must yield the columns in the order of names. PostgreSQL
  // rejects a statement whose own rows repeat a region and line, so a staging table must hold each
  // pair once.
  return "INSERT INTO entries (" + names + ") " + from + " ON CONFLICT (region, line) DO UPDATE SET " + set +
         " WHERE " + differs;
}
