/*
 * Builds the SQL text that creates a lab database's tables, index and views, and the upsert that
 * fills its entries table; it runs none of it. Two static lists drive the output: NameTables for
 * the reference names and EntryFields for an entry's fields, so a field added to EntryFields
 * reaches the table, the view, the column comments and the upsert together. SchemaStatements puts
 * the pieces in dependency order: name tables, entries, index, views, and for PostgreSQL the
 * comments on entries. SQLite gets its column comments inside the CREATE text, PostgreSQL also as
 * COMMENT ON statements.
 */
#include "tools/LoadSchema.h"

#include <utility>

namespace {

// A column of a name table: its name, its SQL type and what it holds.
struct Column {
  const char* name;
  const char* type;
  // Must stay on one line: Definition writes it after "--", where a line break would end the
  // comment and leave the rest to be read as SQL.
  const char* comment;
};

// A table of names from the reference files, keyed by region and key (regions, with an empty key,
// by region alone).
struct NameTable {
  const char* name;
  std::vector<Column> columns;
  // The key's columns after region, pasted as they stand into the PRIMARY KEY clause: "code,
  // number" gives PRIMARY KEY (region, code, number).
  const char* key;
};

// The comment is shared with the regions table, whose region column is the primary key by itself,
// and with the region field of EntryFields.
const Column kRegion = {"region", "TEXT NOT NULL", "the region's code, as the profile names it"};

// Tables first: the views read them.
const std::vector<NameTable>& NameTables() {
  static const std::vector<NameTable> tables = {
      {"regions",
       {{"region", "TEXT PRIMARY KEY", kRegion.comment},
        {"directory", "TEXT NOT NULL", "the folder its files were loaded from"}},
       ""},
      {"sites",
       {kRegion,
        {"code", "TEXT NOT NULL",
         "the site's code, which begins the space codes of its spaces (BAG.DAT)"},
        {"number", "INTEGER NOT NULL", "the site's number"},
        {"name", "TEXT NOT NULL", "the site's name"},
        {"next_bag", "INTEGER NOT NULL", "the bag number the program gives next"}},
       "code"},
      {"spaces",
       {kRegion,
        {"code", "TEXT NOT NULL", "the space code (EQUIV.DAT)"},
        {"number", "INTEGER NOT NULL", "the space number"},
        {"name", "TEXT NOT NULL", "the space's name"}},
       "code, number"},
      {"contexts",
       {kRegion,
        {"space_code", "TEXT NOT NULL", "the space code whose context this is (EQUIV.DAT)"},
        {"number", "INTEGER NOT NULL", "the context number"},
        {"name", "TEXT NOT NULL", "the context's name"}},
       "space_code, number"},
      {"taxa",
       {kRegion,
        {"number", "INTEGER NOT NULL", "the taxon number (FISH.DAT)"},
        {"name", "TEXT NOT NULL", "the taxon's name"},
        {"family_number", "INTEGER NOT NULL", "the number of its family"}},
       "number"},
      {"families",
       {kRegion,
        {"number", "INTEGER NOT NULL", "the family number (TAX.DAT)"},
        {"name", "TEXT NOT NULL", "the family's name"},
        {"method_number", "INTEGER NOT NULL", "the number of its catching method"}},
       "number"},
      {"methods",
       {kRegion,
        {"number", "INTEGER NOT NULL", "the catching method number (CATCH.DAT)"},
        {"name", "TEXT NOT NULL", "the catching method's name"}},
       "number"},
      {"elements",
       {kRegion,
        {"number", "INTEGER NOT NULL", "the bone number (ANAT.DAT)"},
        {"name", "TEXT NOT NULL", "the bone's name"}},
       "number"},
  };
  return tables;
}

// The tables of the region itself (its line in the profile, BAG.DAT), which the server's store
// keeps in a form of its own.
bool IsRegionTable(const NameTable& table) {
  // Copied into a string so that == compares the characters; on two const char* it would compare
  // addresses.
  const std::string name = table.name;
  return name == "regions" || name == "sites";
}

// The joins of entries_named after the relations of entries and of site names.
std::string Joins(const ViewSources& sources) {
  // LEFT JOIN keeps an entry whose names are not found, with NULL in their place. Taxon, family
  // and method form a chain: without a taxon row t.family_number is NULL, so the family and the
  // method stay NULL too. Each joined relation must hold at most one row per key, or an entry
  // would appear twice and its bones count double in the NISP views. The aliases are the ones the
  // sources in EntryFields use.
  return " FROM " + sources.entries +
         " e "
         "LEFT JOIN " +
         sources.sites +
         " si ON si.region = e.region AND si.code = e.site_code "
         "LEFT JOIN spaces sp ON sp.region = e.region AND sp.code = e.space_code AND sp.number = "
         "e.space_number "
         "LEFT JOIN contexts c ON c.region = e.region AND c.space_code = e.space_code AND c.number "
         "= e.context_number "
         "LEFT JOIN elements el ON el.region = e.region AND el.number = e.element_number "
         "LEFT JOIN taxa t ON t.region = e.region AND t.number = e.taxon_number "
         "LEFT JOIN families f ON f.region = e.region AND f.number = t.family_number "
         "LEFT JOIN methods m ON m.region = e.region AND m.number = f.method_number";
}

// The columns each NISP view groups by.
constexpr const char* kNispViews[][2] = {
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
  // The same column list is selected and grouped by, as SQL asks of columns outside an aggregate.
  // Entries of 2, 0 and 5 bones in one group give entries 2 and nisp 7. GROUP BY puts NULLs
  // together, so entries without a name still form a row.
  return "SELECT " + columns +
         ", COUNT(*) AS entries, SUM(bones) AS nisp FROM entries_named WHERE bones > 0 GROUP BY " +
         columns;
}

// A definition's pieces, each on a line of its own that ends in its comment (if any): SQLite
// keeps the statement's text, comments too, in sqlite_master.
class Definition {
 public:
  // Keeps the comment's pointer, not a copy, so the text must live until Text is called; nullptr
  // means no comment.
  void Add(std::string piece, const char* comment) {
    pieces_.push_back({std::move(piece), comment});
  }
  std::string Text() const {
    std::string text = "\n";
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      // The comma goes before the comment, because "--" hides everything up to the line's end. The
      // last piece gets none, since SQL takes no trailing comma.
      text += "  " + pieces_[i].first + (i + 1 < pieces_.size() ? "," : "");
      if (pieces_[i].second != nullptr) text += std::string(" -- ") + pieces_[i].second;
      // Ends the "--" comment; without it the closing parenthesis or the FROM that callers append
      // would become part of the last comment.
      text += "\n";
    }
    return text;
  }

 private:
  std::vector<std::pair<std::string, const char*>> pieces_;
};

// Makes an SQL string literal, doubling each apostrophe so that it does not end the literal: "the
// site's name" becomes 'the site''s name'.
std::string Quoted(const char* text) {
  std::string quoted = "'";
  for (const char* c = text; *c != '\0'; ++c) quoted += *c == '\'' ? "''" : std::string(1, *c);
  return quoted + "'";
}

// The relation and column go in unquoted, so they must be plain identifiers. PostgreSQL takes the
// same statement for a view's column, which ViewStatements relies on.
std::string CommentOn(const std::string& relation, const char* column, const char* comment) {
  return "COMMENT ON COLUMN " + relation + "." + column + " IS " + Quoted(comment);
}

// Takes the fields whose home is the table, in the order of EntryFields, which is also the order
// of EntryColumns.
std::string EntriesTable() {
  Definition columns;
  for (const EntryField& field : EntryFields()) {
    if (field.home == FieldHome::Entries)
      columns.Add(std::string(field.name) + " " + field.type, field.comment);
  }
  // Added after the columns, as a table constraint. EntryUpsert names the same two columns in its
  // ON CONFLICT clause, which needs a unique key on exactly them.
  columns.Add("PRIMARY KEY (region, line)", nullptr);
  return "CREATE TABLE IF NOT EXISTS entries (" + columns.Text() + ")";
}

std::string NamedView(const ViewSources& sources) {
  Definition columns;
  for (const EntryField& field : EntryFields()) {
    const std::string name = field.name;
    const std::string source = field.source;
    // A source whose part after the dot is already the field's name needs no alias: "e.region"
    // stays as it is, while "si.name" becomes "si.name AS site".
    columns.Add(source.substr(source.find('.') + 1) == name ? source : source + " AS " + name,
                field.comment);
  }
  return "SELECT" + columns.Text() + Joins(sources);
}

}  // namespace

// Joined fields have an empty type, which goes unused because EntriesTable skips them. A change of
// order or home here also changes the upsert's parameters, and a database made earlier does not
// follow by itself: CREATE TABLE IF NOT EXISTS leaves a table that is there as it stands.
const std::vector<EntryField>& EntryFields() {
  // In the order of the pieces EntryNames gives, which CsvRows writes.
  static const std::vector<EntryField> fields = {
      {"region", "TEXT NOT NULL", "e.region", FieldHome::Entries, FieldReach::CsvAndDatabase,
       kRegion.comment},
      {"line", "BIGINT NOT NULL", "e.line", FieldHome::Entries, FieldReach::CsvAndDatabase,
       "the entry's line in the region's database file (BASE.DAT), 1 for the first: its place in "
       "the file"},
      {"site_code", "TEXT", "e.site_code", FieldHome::Entries, FieldReach::CsvAndDatabase,
       "the code of the site whose code begins the space code; empty (NULL) when no site's does"},
      {"site", "", "si.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the site's name (BAG.DAT)"},
      {"space_code", "TEXT NOT NULL", "e.space_code", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the space code the entry holds"},
      {"space_number", "INTEGER NOT NULL", "e.space_number", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the space number the entry holds"},
      {"space", "", "sp.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the space's name (EQUIV.DAT)"},
      {"context_number", "INTEGER NOT NULL", "e.context_number", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the stratigraphic context's number"},
      {"context", "", "c.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the context's name (EQUIV.DAT)"},
      {"element_number", "INTEGER NOT NULL", "e.element_number", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the bone's number"},
      {"element", "", "el.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the bone's name (ANAT.DAT)"},
      {"taxon_number", "INTEGER NOT NULL", "e.taxon_number", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the taxon's number"},
      {"taxon", "", "t.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the taxon's name (FISH.DAT)"},
      {"family_number", "", "t.family_number", FieldHome::Joined, FieldReach::DatabaseOnly,
       "the number of the taxon's family"},
      {"family", "", "f.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the family's name (TAX.DAT)"},
      {"method_number", "", "f.method_number", FieldHome::Joined, FieldReach::DatabaseOnly,
       "the number of the family's catching method"},
      {"catching_method", "", "m.name", FieldHome::Joined, FieldReach::CsvAndDatabase,
       "the catching method's name (CATCH.DAT)"},
      {"bag_number", "INTEGER NOT NULL", "e.bag_number", FieldHome::Entries,
       FieldReach::CsvAndDatabase, "the bag's number, given per site (BAG.DAT)"},
      {"bones", "INTEGER NOT NULL", "e.bones", FieldHome::Entries, FieldReach::CsvAndDatabase,
       "the number of bones identified: the entry's NISP"},
  };
  return fields;
}

// The statements must run in the order given: the index and the views name tables made before
// them, and a COMMENT ON needs its relation to exist.
std::vector<std::string> SchemaStatements(SqlDialect dialect) {
  std::vector<std::string> statements = NameTableStatements(dialect, NameTableSet::All);
  statements.push_back(EntriesTable());
  // Bag numbers are given per site, so site_code comes before bag_number; a search by region and
  // site alone can use the index too.
  statements.push_back(
      "CREATE INDEX IF NOT EXISTS entries_site_bag ON entries (region, site_code, bag_number)");
  const std::vector<std::string> views = ViewStatements(dialect, ViewSources{});
  statements.insert(statements.end(), views.begin(), views.end());
  // SQLite has no COMMENT ON. For PostgreSQL the comments of the name tables and of entries_named
  // are already in the list, so those of entries remain.
  if (dialect == SqlDialect::Sqlite) return statements;
  for (const EntryField& field : EntryFields()) {
    if (field.home == FieldHome::Entries)
      statements.push_back(CommentOn("entries", field.name, field.comment));
  }
  return statements;
}

// Gives all the CREATE statements first and then, for PostgreSQL, the comments on their columns.
std::vector<std::string> NameTableStatements(SqlDialect dialect, NameTableSet set) {
  std::vector<std::string> statements;
  for (const NameTable& table : NameTables()) {
    if (set == NameTableSet::Catalogues && IsRegionTable(table)) continue;
    Definition columns;
    for (const Column& column : table.columns) {
      columns.Add(std::string(column.name) + " " + column.type, column.comment);
    }
    // regions has an empty key and declares PRIMARY KEY on its column, so a second clause here
    // would give the table two primary keys.
    if (*table.key != '\0')
      columns.Add(std::string("PRIMARY KEY (region, ") + table.key + ")", nullptr);
    statements.push_back(std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (" +
                         columns.Text() + ")");
  }
  if (dialect == SqlDialect::Sqlite) return statements;
  for (const NameTable& table : NameTables()) {
    // The same test as in the first loop, or a COMMENT ON would name a table this call did not
    // create.
    if (set == NameTableSet::Catalogues && IsRegionTable(table)) continue;
    for (const Column& column : table.columns)
      statements.push_back(CommentOn(table.name, column.name, column.comment));
  }
  return statements;
}

// entries_named comes first because the NISP views select from it. PostgreSQL's CREATE OR REPLACE
// VIEW accepts new columns only at the end, so a field put in the middle of EntryFields makes the
// statement fail where the older view exists.
std::vector<std::string> ViewStatements(SqlDialect dialect, const ViewSources& sources) {
  // SQLite has no CREATE OR REPLACE VIEW, PostgreSQL no CREATE VIEW IF NOT EXISTS.
  const std::string create =
      dialect == SqlDialect::Sqlite ? "CREATE VIEW IF NOT EXISTS " : "CREATE OR REPLACE VIEW ";
  std::vector<std::string> statements = {create + "entries_named AS " + NamedView(sources)};
  for (const auto& view : kNispViews)
    statements.push_back(create + view[0] + " AS " + NispBody(view[1]));
  if (dialect == SqlDialect::Sqlite) return statements;
  for (const EntryField& field : EntryFields())
    statements.push_back(CommentOn("entries_named", field.name, field.comment));
  return statements;
}

// Built once, on the first call, and shared from then on; callers get a reference to the static
// list.
const std::vector<std::string>& EntryColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> names;
    for (const EntryField& field : EntryFields()) {
      if (field.home == FieldHome::Entries) names.push_back(field.name);
    }
    return names;
  }();
  return columns;
}

// Puts from into the statement as it stands; its values must come in the order of EntryColumns. In
// PostgreSQL a SELECT must not yield the same region and line twice, as one statement may not
// update a row a second time.
std::string EntryUpsert(SqlDialect dialect, const std::string& from) {
  std::string names;
  std::string set;
  std::string old;
  std::string incoming;
  for (const std::string& column : EntryColumns()) {
    names += (names.empty() ? "" : ", ") + column;
    // The key columns are equal in both rows whenever the conflict arises, so they are neither set
    // nor compared.
    if (column == "region" || column == "line") continue;
    set += (set.empty() ? "" : ", ") + column + " = excluded." + column;
    old += (old.empty() ? "" : ", ") + ("entries." + column);
    incoming += (incoming.empty() ? "" : ", ") + ("excluded." + column);
  }
  // site_code may be NULL, so rows are compared with a comparison that treats NULLs as equal.
  const std::string differs = dialect == SqlDialect::Sqlite
                                  ? "(" + old + ") IS NOT (" + incoming + ")"
                                  : "(" + old + ") IS DISTINCT FROM (" + incoming + ")";
  // The WHERE belongs to DO UPDATE: when old and incoming values are the same, the row is not
  // rewritten. "excluded" is the row that was to be inserted.
  return "INSERT INTO entries (" + names + ") " + from +
         " ON CONFLICT (region, line) DO UPDATE SET " + set + " WHERE " + differs;
}
