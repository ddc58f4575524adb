#include "tools/ServerSchema.h"

#include "platform/postgres/PgConnection.h"
#include "tools/LoadSchema.h"

namespace {

// The key of the advisory lock under which the schema is brought up to date ("BXSCHEMA" in
// ASCII; the export's loads take another).
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(4780863418431047233)";

// The tables of the store. A region's lines are bytes (bytea) exactly as the file held them or
// as FormatEntryLine wrote them; every text is UTF-8, decoded from the lab's Windows-1252 as the
// export decodes it, so the views read like a lab database's.
const char* const kTables[] = {
    R"(CREATE TABLE bonarix.regions (
  code text PRIMARY KEY,
  name_width integer NOT NULL DEFAULT 40,
  bag_file bytea NOT NULL,
  base_tail bytea NOT NULL DEFAULT ''::bytea,
  base_unterminated boolean NOT NULL DEFAULT false,
  loaded_at timestamptz NOT NULL DEFAULT now()
))",
    "COMMENT ON TABLE bonarix.regions IS 'a region whose entries and bag counters the server "
    "keeps'",
    "COMMENT ON COLUMN bonarix.regions.code IS 'the region''s code, as the profile names it'",
    "COMMENT ON COLUMN bonarix.regions.name_width IS 'the region''s NameWidth, with which its "
    "files'' lines are read'",
    "COMMENT ON COLUMN bonarix.regions.bag_file IS 'BAG.DAT''s bytes as loaded (the counters "
    "live in sites.next_bag from then on)'",
    "COMMENT ON COLUMN bonarix.regions.base_tail IS 'BASE.DAT''s bytes from its first Ctrl-Z "
    "on, as loaded; empty when it had none'",
    "COMMENT ON COLUMN bonarix.regions.base_unterminated IS 'whether BASE.DAT''s data (before "
    "any Ctrl-Z) ended without a line end'",
    R"(CREATE TABLE bonarix.sites (
  region text NOT NULL REFERENCES bonarix.regions (code) ON DELETE CASCADE,
  line_index integer NOT NULL CHECK (line_index >= 0),
  number integer NOT NULL,
  code text NOT NULL,
  name text NOT NULL,
  line bytea NOT NULL,
  next_bag integer NOT NULL CHECK (next_bag >= 0),
  PRIMARY KEY (region, line_index)
))",
    "CREATE INDEX sites_number_code ON bonarix.sites (region, number, code)",
    "COMMENT ON COLUMN bonarix.sites.line_index IS 'the site''s line in BAG.DAT, 0 for the "
    "file''s first line'",
    "COMMENT ON COLUMN bonarix.sites.number IS 'the site''s number'",
    "COMMENT ON COLUMN bonarix.sites.code IS 'the site''s code without its blanks, as entries "
    "name it in site_code'",
    "COMMENT ON COLUMN bonarix.sites.name IS 'the site''s name without its blanks'",
    "COMMENT ON COLUMN bonarix.sites.line IS 'the site''s line as loaded, its line end "
    "included; its bag number is the one loaded, next_bag the one now'",
    "COMMENT ON COLUMN bonarix.sites.next_bag IS 'the bag number the site gives next; past "
    "999999 the site is full'",
    R"(CREATE TABLE bonarix.runs (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  region text NOT NULL REFERENCES bonarix.regions (code) ON DELETE CASCADE,
  user_name text NOT NULL,
  host text NOT NULL,
  started_at timestamptz NOT NULL DEFAULT now(),
  ended_at timestamptz,
  state text NOT NULL DEFAULT 'open' CHECK (state IN ('open', 'kept', 'dropped')),
  CHECK ((state = 'open') = (ended_at IS NULL))
))",
    "CREATE INDEX runs_open ON bonarix.runs (region, user_name, host) WHERE state = 'open'",
    "COMMENT ON TABLE bonarix.runs IS 'one run of the program on a region, from its start to "
    "\"Save changes to the data base?\"'",
    // The tables every save writes (entries, entry_history, bag_takes) have no foreign keys:
    // each check is a query of its own inside the save, and the one of the region would lock
    // its one row in share mode with every other save at once. The store's statements write
    // only the region, run and entry they have just read or made.
    R"(CREATE TABLE bonarix.entries (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  region text NOT NULL,
  position bigint NOT NULL,
  line bytea NOT NULL,
  space_code text,
  space_number integer,
  context_number integer,
  element_number integer,
  taxon_number integer,
  bag_number integer,
  bones integer,
  site_code text,
  origin text NOT NULL CHECK (origin IN ('file', 'server')),
  run_id bigint,
  user_name text NOT NULL,
  host text NOT NULL,
  recorded_at timestamptz NOT NULL DEFAULT now(),
  version bigint NOT NULL DEFAULT 1,
  state text NOT NULL DEFAULT 'kept' CHECK (state IN ('kept', 'open', 'dropped', 'withdrawn')),
  save_key uuid UNIQUE,
  UNIQUE (region, position),
  CHECK (num_nulls(space_code, space_number, context_number, element_number, taxon_number,
                   bag_number, bones) IN (0, 7)),
  CHECK (origin = 'file' OR (save_key IS NOT NULL AND run_id IS NOT NULL
                             AND site_code IS NOT NULL AND bag_number IS NOT NULL))
))",
    "CREATE SEQUENCE bonarix.entry_position OWNED BY bonarix.entries.position",
    "ALTER TABLE bonarix.entries ALTER COLUMN position SET DEFAULT "
    "nextval('bonarix.entry_position')",
    // A number the server gave is never given again; the numbers of entries brought from the
    // files stand as the files had them, twice or not.
    "CREATE UNIQUE INDEX entries_server_bag ON bonarix.entries (region, site_code, bag_number) "
    "WHERE origin = 'server'",
    "CREATE INDEX entries_run ON bonarix.entries (run_id, position) WHERE run_id IS NOT NULL",
    "COMMENT ON COLUMN bonarix.entries.position IS 'its place in the region''s order: the "
    "file''s lines in their order, then each saved entry after them'",
    "COMMENT ON COLUMN bonarix.entries.line IS 'the line''s bytes, line end included, as the "
    "file held it or as the program wrote it'",
    "COMMENT ON COLUMN bonarix.entries.space_code IS 'the entry''s fields as the program reads "
    "the line; all NULL for a line of the file that is no entry'",
    "COMMENT ON COLUMN bonarix.entries.site_code IS 'the code of the site whose counter gave "
    "the number (a file''s line: the site whose code begins the space code); NULL for none'",
    "COMMENT ON COLUMN bonarix.entries.origin IS 'file: brought from BASE.DAT; server: saved "
    "on the server'",
    "COMMENT ON COLUMN bonarix.entries.version IS 'one more at each correction or removal; a "
    "change is written only over the version the user saw'",
    "COMMENT ON COLUMN bonarix.entries.state IS 'kept: the region''s; open: its run goes on; "
    "dropped: its run ended with No; withdrawn: removed in the review'",
    "COMMENT ON COLUMN bonarix.entries.save_key IS 'names the save, so that a save tried again "
    "after its answer was lost is stored once'",
    R"(CREATE TABLE bonarix.entry_history (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  entry_id bigint NOT NULL,
  action text NOT NULL CHECK (action IN ('saved', 'corrected', 'removed', 'recovered',
                                         'dropped')),
  old_line bytea,
  new_line bytea,
  old_version bigint,
  new_version bigint NOT NULL,
  run_id bigint,
  user_name text NOT NULL,
  host text NOT NULL,
  at timestamptz NOT NULL DEFAULT now()
))",
    "CREATE INDEX entry_history_entry ON bonarix.entry_history (entry_id, id)",
    "COMMENT ON TABLE bonarix.entry_history IS 'every save, correction, removal, recovery and "
    "drop of an entry saved on the server, with its line before and after'",
    R"(CREATE TABLE bonarix.bag_takes (
  take_key uuid PRIMARY KEY,
  region text NOT NULL,
  site_line integer NOT NULL,
  site_code text NOT NULL,
  bag_number integer NOT NULL,
  run_id bigint NOT NULL,
  taken_at timestamptz NOT NULL DEFAULT now()
))",
    "CREATE INDEX bag_takes_run ON bonarix.bag_takes (run_id)",
    "CREATE INDEX bag_takes_site ON bonarix.bag_takes (region, site_code, bag_number)",
    "COMMENT ON TABLE bonarix.bag_takes IS 'every bag number a site''s counter gave and did not "
    "take back, so that one whose entry never came is found'",
    R"(CREATE TABLE bonarix.void_numbers (
  region text NOT NULL REFERENCES bonarix.regions (code) ON DELETE CASCADE,
  site_code text NOT NULL,
  bag_number integer NOT NULL,
  why text NOT NULL CHECK (why IN ('refused', 'unused')),
  run_id bigint REFERENCES bonarix.runs (id),
  voided_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (region, site_code, bag_number)
))",
    "COMMENT ON TABLE bonarix.void_numbers IS 'bag numbers given and never to be given again: "
    "refused by the user after a later one was given, or taken by a run whose entry never came'",
    // The export's views over the region's kept entries: line is the entry's line in the
    // region's data as a dump writes it.
    "CREATE VIEW bonarix.site_names AS SELECT DISTINCT ON (region, code) region, code, name "
    "FROM bonarix.sites ORDER BY region, code, line_index",
};

// The entries' columns of a lab database over the kept lines; line counts the region's kept
// lines, entries or not, as a dump writes them.
std::string KeptEntriesView() {
  std::string columns;
  std::string inner;
  for (const std::string& column : EntryColumns()) {
    columns += (columns.empty() ? "" : ", ") + column;
    inner += (inner.empty() ? "" : ", ") +
             (column == "line"
                  ? std::string("row_number() OVER (PARTITION BY e.region ORDER BY e.position) "
                                "AS line")
                  : "e." + column);
  }
  return "CREATE VIEW bonarix.kept_entries AS SELECT " + columns + " FROM (SELECT " + inner +
         " FROM bonarix.entries e WHERE e.state = 'kept') k WHERE k.space_code IS NOT NULL";
}

std::vector<std::string> FirstStep() {
  // The name tables and views are the export's own, made in the schema bonarix.
  std::vector<std::string> statements = {"SET LOCAL search_path = bonarix"};
  statements.insert(statements.end(), std::begin(kTables), std::end(kTables));
  statements.push_back(KeptEntriesView());
  for (const std::vector<std::string>& more :
       {NameTableStatements(SqlDialect::Postgres, NameTableSet::Catalogues),
        ViewStatements(SqlDialect::Postgres, ViewSources{"kept_entries", "site_names"})}) {
    statements.insert(statements.end(), more.begin(), more.end());
  }
  statements.push_back("RESET search_path");
  return statements;
}

// A take given back is marked, not deleted: a recording user has no DELETE right. And each
// move of a site's counter is told on kCounterChannel (region, tab, the site's line, tab, its
// next number), so the programs recording at the site show its next number at once.
std::vector<std::string> SecondStep() {
  return {
      "ALTER TABLE bonarix.bag_takes ADD COLUMN returned_at timestamptz",
      "COMMENT ON COLUMN bonarix.bag_takes.returned_at IS 'when the number went back to its "
      "site''s counter (NULL: still taken); a given-back take is no number in use'",
      std::string(R"(CREATE FUNCTION bonarix.tell_counter() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify(')") +
          kCounterChannel + R"(', NEW.region || E'\t' || NEW.line_index || E'\t' || NEW.next_bag);
  RETURN NULL;
END $$)",
      "CREATE TRIGGER sites_counter_moved AFTER UPDATE OF next_bag ON bonarix.sites FOR EACH ROW "
      "WHEN (OLD.next_bag IS DISTINCT FROM NEW.next_bag) EXECUTE FUNCTION bonarix.tell_counter()",
  };
}

// A site's highest bag number is read at every start, one index probe a site, however many
// entries the region holds.
std::vector<std::string> ThirdStep() {
  return {
      "CREATE INDEX entries_site_highest ON bonarix.entries (region, site_code, bag_number DESC) "
      "WHERE bag_number IS NOT NULL",
  };
}

bool Failed(const std::string& what, std::string* error) {
  if (error != nullptr) *error = what;
  return false;
}

bool Run(PgConnection& db, const std::string& statement, std::string* error) {
  const PgResult result = db.Exec(statement);
  return result.Ok() || Failed(result.Error(), error);
}

}  // namespace

const std::vector<ServerMigration>& ServerMigrations() {
  static const std::vector<ServerMigration> steps = {
      {1, FirstStep()}, {2, SecondStep()}, {3, ThirdStep()}};
  return steps;
}

int ServerSchemaVersion() { return ServerMigrations().back().number; }

std::optional<int> AppliedServerSchema(PgConnection& db, std::string* error) {
  const PgResult made = db.Exec(
      "SELECT count(*) FROM pg_tables WHERE schemaname = 'bonarix' AND tablename = "
      "'schema_migrations'");
  if (!made.Ok()) {
    Failed(made.Error(), error);
    return std::nullopt;
  }
  if (made.Number(0, 0) == 0) return 0;
  const PgResult result = db.Exec("SELECT coalesce(max(number), 0) FROM bonarix.schema_migrations");
  if (!result.Ok()) {
    Failed(result.Error(), error);
    return std::nullopt;
  }
  return static_cast<int>(result.Number(0, 0).value_or(0));
}

std::optional<int> ApplyServerSchema(PgConnection& db, std::string* error) {
  if (!Run(db, "BEGIN", error)) return std::nullopt;
  const auto fail = [&]() -> std::optional<int> {
    db.Exec("ROLLBACK");
    return std::nullopt;
  };
  if (!Run(db, kSchemaLock, error) || !Run(db, "CREATE SCHEMA IF NOT EXISTS bonarix", error) ||
      !Run(db,
           "CREATE TABLE IF NOT EXISTS bonarix.schema_migrations (number integer PRIMARY KEY, "
           "applied_at timestamptz NOT NULL DEFAULT now())",
           error)) {
    return fail();
  }
  const std::optional<int> applied = AppliedServerSchema(db, error);
  if (!applied) return fail();
  if (*applied > ServerSchemaVersion()) {
    Failed("the database's schema is at step " + std::to_string(*applied) +
               ", newer than this program knows (" + std::to_string(ServerSchemaVersion()) + ")",
           error);
    return fail();
  }
  int count = 0;
  for (const ServerMigration& step : ServerMigrations()) {
    if (step.number <= *applied) continue;
    for (const std::string& statement : step.statements) {
      if (!Run(db, statement, error)) {
        if (error != nullptr) *error = "step " + std::to_string(step.number) + ": " + *error;
        return fail();
      }
    }
    const PgResult noted = db.Exec("INSERT INTO bonarix.schema_migrations (number) VALUES ($1)",
                                   {PgParam::Number(step.number)});
    if (!noted.Ok()) {
      Failed(noted.Error(), error);
      return fail();
    }
    ++count;
  }
  if (!Run(db, "COMMIT", error)) return fail();
  return count;
}
