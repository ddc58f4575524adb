/*
 * Loads one region's files into the tables of a PostgreSQL server, and reads the lines or a
 * summary of them back over the same connection. Load, ReadImage and ReadStatus are the ways in:
 * each opens a transaction, looks at the region and ends in COMMIT or in Fail, which rolls back.
 * The failure text stays in error_, while notLoaded_ tells a region that is absent from one that
 * could not be read. Lines are stored as raw bytes, which ReadImage returns, beside parsed
 * columns, which ReadStatus counts.
 */
#include "tools/DbServer.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/postgres/PgConnection.h"
#include "refdata/BagLine.h"
#include "refdata/Cp1252.h"
#include "refdata/NameWidth.h"
#include "refdata/TextUtils.h"
#include "tools/ServerSchema.h"

namespace {

// Rows per INSERT: a statement holds at most 65535 parameters.
constexpr std::size_t kRowsPerInsert = 5000;
// Lines per read of a dump: the server joins them, so that a million lines come in a few answers.
constexpr std::int64_t kLinesPerRead = 100000;

// One init of a region at a time (ServerSchema's lock is another key).
constexpr const char* kRegionLock =
    "SELECT pg_advisory_xact_lock(hashtextextended('bonarix-db init ' || $1, 0))";

std::string Utf8(std::string_view bytes) {
  std::string text;
  AppendUtf8FromCp1252(bytes, text);
  return text;
}

// A code or a name as the server keeps it (and the export's tables, and the store): trimmed, UTF-8.
std::string Trimmed(std::string_view bytes) { return Utf8(TrimBlanks(bytes)); }

// Who ran the load, for the loaded lines' user_name and host.
std::string LoginName() {
  // getpwuid may reuse its storage at the next call, so the name is copied out at once. Without a
  // usable entry USER is tried, then a fixed word: the result is never empty.
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name[0] != '\0')
    return entry->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
  return "unknown";
}

std::string HostName() {
  // The buffer starts zeroed and gethostname is told it is one byte shorter, so the last byte
  // stays zero and a cut name still ends.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "unknown";
  return name;
}

// "($4, $5, ...), (...)": rows placeholders of width parameters each, numbered after first.
std::string Placeholders(std::size_t rows, std::size_t width, std::size_t first,
                         const std::string& constants) {
  std::string text;
  // n is raised before it is used, so first is the number of parameters already taken.
  // Placeholders(2, 2, 1, "$1") gives "($1, $2, $3), ($1, $4, $5)": the constants repeat without
  // using more parameters. The caller must push its values in this order, row by row.
  std::size_t n = first;
  for (std::size_t row = 0; row < rows; ++row) {
    text += row == 0 ? "(" : ", (";
    text += constants;
    for (std::size_t column = 0; column < width; ++column) text += ", $" + std::to_string(++n);
    text += ")";
  }
  return text;
}

}  // namespace

DbServer::DbServer(std::unique_ptr<PgConnection> db) : db_(std::move(db)) {}

// Defined here, where PgConnection is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
DbServer::~DbServer() = default;

std::unique_ptr<DbServer> DbServer::Connect(const std::string& conninfo, std::string* error) {
  std::unique_ptr<PgConnection> db = PgConnection::Open(conninfo, error);
  if (db == nullptr) return nullptr;
  return std::unique_ptr<DbServer>(new DbServer(std::move(db)));
}

bool DbServer::Run(std::string_view sql, const std::vector<PgParam>& params) {
  const PgResult result = db_->Exec(sql, params);
  if (result.Ok()) return true;
  error_ = result.Error();
  return false;
}

bool DbServer::Fail(std::string error) {
  error_ = std::move(error);
  // Sent directly and not through Run, which would overwrite the message just kept if the rollback
  // failed too. On a lost connection the server drops the unfinished transaction itself.
  if (!db_->Lost()) db_->Exec("ROLLBACK");
  return false;
}

DbServer::LoadResult DbServer::Load(const LoadInput& input, BagTally& tally, Loaded& loaded) {
  std::string error;
  if (!ApplyServerSchema(*db_, &error)) {
    error_ = "the server's tables cannot be made: " + error;
    return LoadResult::Failed;
  }
  const std::string code = Trimmed(input.code);
  const auto failed = [&] {
    Fail(error_);
    return LoadResult::Failed;
  };
  // The lock is held until the transaction ends and is taken before the count below. Counting
  // first would let two loads of one region both find it empty; this way the second waits for the
  // first to end.
  if (!Run("BEGIN") || !Run(kRegionLock, {PgParam::Text(code)})) return failed();
  const PgResult there = db_->Exec(
      "SELECT (SELECT count(*) FROM bonarix.entries WHERE region = $1), "
      "(SELECT count(*) FROM bonarix.runs WHERE region = $1)",
      {PgParam::Text(code)});
  if (!there.Ok()) {
    error_ = there.Error();
    return failed();
  }
  loaded.entries = there.Number(0, 0).value_or(0);
  // Runs count as well as entries, since a run may be there before its first entry. loaded.entries
  // goes back for the caller's message and can then be 0.
  if (loaded.entries > 0 || there.Number(0, 1).value_or(0) > 0) {
    // An empty message, because being there already is an answer and not a failure; the
    // transaction still has to end.
    Fail("");
    return LoadResult::AlreadyThere;
  }
  // A region loaded from files that held no line, and never worked in since, is loaded anew.
  const std::string_view data = DataBeforeCtrlZ(input.base);
  const bool unterminated = !data.empty() && data.back() != '\n';
  // The chain stops at the first step that fails, and its order matters: LoadLines notes each line
  // in tally, so NextBagNumbers, evaluated after it, knows the numbers of the whole file.
  // base_tail takes what follows data: of 128 bytes with 100 before the Ctrl-Z, the last 28.
  if (!Run("DELETE FROM bonarix.regions WHERE code = $1", {PgParam::Text(code)}) ||
      !Run("INSERT INTO bonarix.regions (code, name_width, bag_file, base_tail, base_unterminated) "
           "VALUES ($1, $2, $3, $4, $5)",
           {PgParam::Text(code), PgParam::Number(input.nameWidth), PgParam::Bytes(input.bag),
            PgParam::Bytes(input.base.substr(data.size())),
            PgParam::Text(unterminated ? "true" : "false")}) ||
      !LoadLines(code, input, tally, loaded) ||
      !LoadSites(code, input.sites, tally.NextBagNumbers(input.sites)) || !Run("COMMIT")) {
    return failed();
  }
  loaded.sites = static_cast<std::int64_t>(input.sites.size());
  return LoadResult::Done;
}

bool DbServer::LoadSites(const std::string& code, const std::vector<BagSite>& sites,
                         const std::vector<std::int32_t>& next) {
  constexpr std::size_t kWidth = 6;
  for (std::size_t at = 0; at < sites.size(); at += kRowsPerInsert) {
    // The last batch may be short: 12000 sites go in as 5000, 5000 and 2000. A full one has 1 +
    // 5000 * 6 = 30001 parameters.
    const std::size_t rows = std::min(kRowsPerInsert, sites.size() - at);
    std::vector<PgParam> params = {PgParam::Text(code)};
    for (std::size_t i = at; i < at + rows; ++i) {
      const BagSite& site = sites[i];
      params.insert(params.end(),
                    {PgParam::Number(site.lineIndex), PgParam::Number(site.number),
                     PgParam::Text(Trimmed(site.code)), PgParam::Text(Trimmed(site.name)),
                     PgParam::Bytes(site.line), PgParam::Number(next[i])});
    }
    if (!Run("INSERT INTO bonarix.sites (region, line_index, number, code, name, line, next_bag) "
             "VALUES " +
                 Placeholders(rows, kWidth, 1, "$1"),
             params)) {
      return false;
    }
  }
  return true;
}

bool DbServer::LoadLines(const std::string& code, const LoadInput& input, BagTally& tally,
                         Loaded& loaded) {
  constexpr std::size_t kWidth = 9;
  // Sent once per statement as $1 to $3 and shared by its rows. A full batch has 3 + 5000 * 9 =
  // 45003 parameters; a further column must keep this sum within the limit.
  const std::vector<PgParam> constants = {PgParam::Text(code), PgParam::Text(Utf8(LoginName())),
                                          PgParam::Text(Utf8(HostName()))};
  LoadedLines lines(input.base, input.sites);
  loaded.lines = 0;
  loaded.entries = 0;
  LoadedLine line;
  // One line is read ahead: while more is true, line holds one not yet sent. When a batch fills
  // up, the line already read becomes the first row of the next statement.
  bool more = lines.Next(line);
  while (more) {
    std::vector<PgParam> params = constants;
    params.reserve(constants.size() + kRowsPerInsert * kWidth);
    std::size_t rows = 0;
    for (; more && rows < kRowsPerInsert; ++rows, more = lines.Next(line)) {
      tally.Note(line);
      ++loaded.lines;
      params.push_back(PgParam::Bytes(line.bytes));
      // A line without an entry keeps its bytes and takes NULL in the other eight columns.
      // ReadStatus leaves such rows out by their NULL space_code. continue still runs the loop's
      // step, so the row counts and the next line is read.
      if (!line.entry) {
        params.insert(params.end(), kWidth - 1, PgParam::Null());
        continue;
      }
      ++loaded.entries;
      const EntryLine& entry = *line.entry;
      // An index into input.sites, or negative when the entry has no site there; site_code is then
      // NULL.
      const std::ptrdiff_t site = line.site;
      params.insert(
          params.end(),
          {PgParam::Text(Utf8(entry.spaceCode)), PgParam::Number(entry.spaceNumber),
           PgParam::Number(entry.layerNumber), PgParam::Number(entry.boneNumber),
           PgParam::Number(entry.taxonNumber), PgParam::Number(entry.bagNumber),
           PgParam::Number(entry.bonesCount),
           site < 0 ? PgParam::Null()
                    : PgParam::Text(Trimmed(input.sites[static_cast<std::size_t>(site)].code))});
    }
    // The position comes from its sequence, row by row in the order given: the file's order.
    if (!Run("INSERT INTO bonarix.entries (region, origin, user_name, host, line, space_code, "
             "space_number, "
             "context_number, element_number, taxon_number, bag_number, bones, site_code) VALUES " +
                 Placeholders(rows, kWidth, constants.size(), "$1, 'file', $2, $3"),
             params)) {
      return false;
    }
  }
  return true;
}

std::optional<std::int32_t> DbServer::FindRegion(const std::string& code) {
  notLoaded_ = false;
  const PgResult region =
      db_->Exec("SELECT name_width FROM bonarix.regions WHERE code = $1", {PgParam::Text(code)});
  if (!region.Ok()) {
    // No schema yet: no region either.
    if (region.SqlState() == "42P01" || region.SqlState() == "3F000") {
      notLoaded_ = true;
    } else {
      error_ = region.Error();
    }
    return std::nullopt;
  }
  if (region.Rows() == 0) {
    notLoaded_ = true;
    return std::nullopt;
  }
  return static_cast<std::int32_t>(region.Number(0, 0).value_or(kDefaultNameWidth));
}

bool DbServer::ReadLines(const std::string& code, const std::string& which, std::string& bytes) {
  // Each query starts after the last position read. 250000 lines come as 100000, 100000 and 50000,
  // and a fourth query that counts 0 ends the loop. which is pasted into the statement, so callers
  // pass fixed text, and a condition with OR would need its own brackets.
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  for (;;) {
    const PgResult piece = db_->Exec(
        "SELECT string_agg(line, ''::bytea ORDER BY position), max(position), count(*) FROM "
        "(SELECT line, position "
        "FROM bonarix.entries WHERE region = $1 AND position > $2 AND " +
            which + " ORDER BY position LIMIT $3) lines",
        {PgParam::Text(code), PgParam::Number(after), PgParam::Number(kLinesPerRead)});
    if (!piece.Ok()) {
      error_ = piece.Error();
      return false;
    }
    if (piece.Number(0, 2).value_or(0) == 0) return true;
    bytes += piece.Bytes(0, 0);
    after = piece.Number(0, 1).value_or(after);
  }
}

std::optional<DbServer::Image> DbServer::ReadImage(std::string_view regionCode) {
  const std::string code = Trimmed(regionCode);
  // One snapshot for the lines, the tail and the counters.
  if (!Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return std::nullopt;
  const auto failed = [&]() -> std::optional<Image> {
    Fail(error_);
    return std::nullopt;
  };
  const std::optional<std::int32_t> nameWidth = FindRegion(code);
  if (!nameWidth) return failed();
  Image image;
  image.nameWidth = *nameWidth;
  const PgResult region = db_->Exec(
      "SELECT base_tail, bag_file FROM bonarix.regions WHERE code = $1", {PgParam::Text(code)});
  if (!region.Ok() || region.Rows() != 1) {
    error_ = region.Error();
    return failed();
  }
  image.tail = region.Bytes(0, 0);
  image.bag = region.Bytes(0, 1);
  // Loaded lines are taken whatever their state, later ones only when kept.
  if (!ReadLines(code, "origin = 'file'", image.data) ||
      !ReadLines(code, "origin = 'server' AND state = 'kept'", image.later)) {
    return failed();
  }
  const PgResult sites = db_->Exec(
      "SELECT number, line, next_bag FROM bonarix.sites WHERE region = $1 ORDER BY line_index",
      {PgParam::Text(code)});
  if (!sites.Ok()) {
    error_ = sites.Error();
    return failed();
  }
  TextModeSite reader(image.nameWidth);
  for (int row = 0; row < sites.Rows(); ++row) {
    const std::string line = sites.Bytes(row, 1);
    const Bag& site = reader.Read(line.c_str());
    // Only number, code and counter are filled in. The server's columns win for number and
    // counter, with the stored line's values as the fallback; the code comes from that line, not
    // from the code column.
    BagSite counter;
    counter.number = static_cast<std::int32_t>(sites.Number(row, 0).value_or(site.Number()));
    counter.code = site.Code();
    counter.counter = static_cast<std::int32_t>(sites.Number(row, 2).value_or(site.BagNumber()));
    image.counters.push_back(std::move(counter));
  }
  if (!Run("COMMIT")) return failed();
  return image;
}

std::optional<DbServer::Status> DbServer::ReadStatus(std::string_view regionCode) {
  const std::string code = Trimmed(regionCode);
  if (!Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return std::nullopt;
  const auto failed = [&]() -> std::optional<Status> {
    Fail(error_);
    return std::nullopt;
  };
  if (!FindRegion(code)) return failed();
  const std::vector<PgParam> region = {PgParam::Text(code)};
  constexpr const char* kTime = "'YYYY-MM-DD HH24:MI:SS TZH:TZM'";
  const PgResult counts =
      db_->Exec(std::string("SELECT count(*) FILTER (WHERE state = 'kept'), "
                            "count(*) FILTER (WHERE state = 'kept' AND origin = 'file'), "
                            "(SELECT to_char(loaded_at, ") +
                    kTime +
                    ") FROM bonarix.regions WHERE code = $1) FROM bonarix.entries WHERE region = "
                    "$1 AND space_code IS "
                    "NOT NULL",
                region);
  const PgResult runs = db_->Exec(
      std::string("SELECT user_name, host, to_char(started_at, ") + kTime +
          ") FROM bonarix.runs WHERE region = $1 AND state = 'open' ORDER BY started_at, id",
      region);
  const PgResult voids = db_->Exec(
      "SELECT site_code, bag_number, why FROM bonarix.void_numbers WHERE region = $1 ORDER BY "
      "site_code, bag_number",
      region);
  const PgResult last =
      db_->Exec(std::string("SELECT to_char(recorded_at, ") + kTime +
                    "), user_name, host FROM bonarix.entries WHERE region = $1 AND origin = "
                    "'server' ORDER BY recorded_at DESC, id DESC LIMIT 1",
                region);
  // Checked after all four have run: once a statement fails, PostgreSQL refuses the rest of the
  // transaction, so the first failed result in this order carries the cause.
  for (const PgResult* result : {&counts, &runs, &voids, &last}) {
    if (!result->Ok()) {
      error_ = result->Error();
      return failed();
    }
  }
  Status status;
  status.entries = counts.Number(0, 0).value_or(0);
  status.loadedEntries = counts.Number(0, 1).value_or(0);
  status.loadedAt = std::string(counts.Text(0, 2));
  for (int row = 0; row < runs.Rows(); ++row) {
    status.runs.push_back(OpenRun{std::string(runs.Text(row, 0)), std::string(runs.Text(row, 1)),
                                  std::string(runs.Text(row, 2))});
  }
  for (int row = 0; row < voids.Rows(); ++row) {
    status.voidNumbers.push_back(std::string(voids.Text(row, 0)) + " " +
                                 std::string(voids.Text(row, 1)) + " (" +
                                 std::string(voids.Text(row, 2)) + ")");
  }
  if (last.Rows() == 1) {
    status.lastRecording = std::string(last.Text(0, 0)) + " by " + std::string(last.Text(0, 1)) +
                           " on " + std::string(last.Text(0, 2));
  }
  if (!Run("COMMIT")) return failed();
  return status;
}
