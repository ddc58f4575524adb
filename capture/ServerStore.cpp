#include "capture/ServerStore.h"

#include <cstdio>
#include <random>
#include <utility>

#include "capture/Recovery.h"
#include "refdata/Cp1252.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/TextUtils.h"

namespace {

using Icon = WorkflowUser::Icon;
using Buttons = WorkflowUser::Buttons;
using Answer = WorkflowUser::Answer;

// The class of the advisory locks by which a program holds its run ("BXRU" in ASCII): a run
// whose lock is free was left by a program that is gone.
constexpr const char* kRunLock = "1113084501";

// The client waits a little longer than the server's own timeout, so that the server's word
// on a statement it gave up comes first.
constexpr std::chrono::milliseconds kAnswerWithin =
    ServerStore::kStatementTimeout + std::chrono::seconds(1);

constexpr const char* kDataNotSaved = "\nData not saved";

// The schema's channel of counter moves (tools/ServerSchema.h, kCounterChannel); its payload
// begins with the region's code and a tab.
constexpr const char* kCounterChannel = "bonarix_counter";

// A new key for a take and its entry: a random UUID (version 4). The system's source seeds a
// generator once per thread: read for every key, it costs more than the save's statements.
std::string NewKey() {
  thread_local std::mt19937_64 random = [] {
    std::random_device source;
    std::seed_seq seed{source(), source(), source(), source(),
                       source(), source(), source(), source()};
    return std::mt19937_64(seed);
  }();
  std::string key = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
  std::uint64_t bits = random();
  int left = 16;
  for (char& c : key) {
    if (c != 'x' && c != 'y') continue;
    if (left == 0) {
      bits = random();
      left = 16;
    }
    const unsigned nibble = static_cast<unsigned>(bits & 15U);
    bits >>= 4;
    --left;
    c = "0123456789abcdef"[c == 'x' ? nibble : 8 + nibble % 4];  // y: the variant's bits
  }
  return key;
}

std::string NotReadyText(const std::string& region) {
  return "Region " + region + " is not open on the data base server" + std::string(kDataNotSaved);
}

std::string Utf8(std::string_view bytes) {
  std::string text;
  AppendUtf8FromCp1252(bytes, text);
  return text;
}

// A site's code as the server names it (and a message shows it): without its blanks.
std::string SiteCodeText(std::string_view code) { return Utf8(TrimBlanks(code)); }

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The entry's fields as the statements take them ($3 to $9): space code, space number,
// context, bone, taxon, bag number, bones.
std::optional<std::vector<PgParam>> FieldParams(std::string_view line, std::string* problem) {
  const std::optional<EntryLine> entry = ParseEntryLine(line, problem);
  if (!entry) return std::nullopt;
  return std::vector<PgParam>{
      PgParam::Text(Utf8(entry->spaceCode)), PgParam::Number(entry->spaceNumber),
      PgParam::Number(entry->layerNumber),   PgParam::Number(entry->boneNumber),
      PgParam::Number(entry->taxonNumber),   PgParam::Number(entry->bagNumber),
      PgParam::Number(entry->bonesCount)};
}

std::string RecoverText(std::int64_t run, std::string_view started, std::vector<long> numbers) {
  const std::size_t entries = numbers.size();
  return "An earlier run ended before its work was put in place.\n" + std::to_string(entries) +
         " entries (bag numbers " + BagNumberList(std::move(numbers)) + ") are kept in\nrun " +
         std::to_string(run) + " on the data base server, started " + std::string(started) +
         "\nAdd them to this region's data now?";
}

// The advisory lock call fn ("pg_try_advisory_lock", "pg_advisory_unlock") on the run the
// statement's parameter names.
std::string RunLock(std::string_view fn, std::string_view parameter) {
  return std::string(fn) + "(" + kRunLock + ", " + std::string(parameter) + "::int4)";
}

// The numbers run $1 took that no entry has become void, as the part v of a statement: a
// number once given is never given again.
constexpr const char* kVoidUnusedTakes = R"(v AS (
  INSERT INTO bonarix.void_numbers (region, site_code, bag_number, why, run_id)
  SELECT t.region, t.site_code, t.bag_number, 'unused', t.run_id FROM bonarix.bag_takes t
  WHERE t.run_id = $1 AND t.returned_at IS NULL AND NOT EXISTS (
    SELECT 1 FROM bonarix.entries e WHERE e.region = t.region AND e.site_code = t.site_code
      AND e.bag_number = t.bag_number AND e.origin = 'server')
  ON CONFLICT DO NOTHING),
)";

// Ends a run ($1): its open entries take the state $2 (kept, dropped), each noted in the
// history under action $3 (none when NULL) by the acting run, user and host ($4 to $6); the
// numbers it took that no entry has become void; the run's hold is let go. Its row: the runs
// ended (0 or 1) and the run's state before.
std::string CloseRunStatement() {
  return R"(WITH k AS (
  UPDATE bonarix.entries SET state = $2 WHERE run_id = $1 AND state = 'open'
  RETURNING id, line, version),
h AS (
  INSERT INTO bonarix.entry_history (entry_id, action, old_line, new_line, old_version,
                                     new_version, run_id, user_name, host)
  SELECT id, $3::text, line, line, version, version, $4::bigint, $5::text, $6::text FROM k
  WHERE $3::text IS NOT NULL),
)" + std::string(kVoidUnusedTakes) +
         R"(r AS (
  UPDATE bonarix.runs SET state = $2, ended_at = now() WHERE id = $1 AND state = 'open'
  RETURNING id)
SELECT (SELECT count(*) FROM r), (SELECT state FROM bonarix.runs WHERE id = $1), )" +
         RunLock("pg_advisory_unlock", "$1");
}

// Gives the open entries of run $1, which a program that is gone left, to run $2, each noted in
// the history as recovered by user $3 and host $4; the numbers run $1 took that no entry has
// become void; run $1 ends (kept: its entries live on) and its hold is let go. Row: the
// entries given.
std::string HandOverStatement() {
  return R"(WITH k AS (
  UPDATE bonarix.entries SET run_id = $2 WHERE run_id = $1 AND state = 'open'
  RETURNING id, line, version),
h AS (
  INSERT INTO bonarix.entry_history (entry_id, action, old_line, new_line, old_version,
                                     new_version, run_id, user_name, host)
  SELECT id, 'recovered', line, line, version, version, $2, $3::text, $4::text FROM k),
)" + std::string(kVoidUnusedTakes) +
         R"(r AS (
  UPDATE bonarix.runs SET state = 'kept', ended_at = now() WHERE id = $1 AND state = 'open')
SELECT (SELECT count(*) FROM k), )" +
         RunLock("pg_advisory_unlock", "$1");
}

// The site's next number ($1 region, $2 site number, $3 site code) taken for the take's key
// $4 by run $5; none when the site is full or unknown, or the key took one before. The site's
// row is locked from the update to the commit, with every other program's take waiting: no
// more is done in that time than the take and its note.
constexpr const char* kTakeNumber = R"(WITH site AS (
  SELECT region, line_index FROM bonarix.sites
  WHERE region = $1 AND number = $2 AND code = $3 ORDER BY line_index LIMIT 1),
taken AS (
  UPDATE bonarix.sites s SET next_bag = s.next_bag + 1 FROM site
  WHERE s.region = site.region AND s.line_index = site.line_index AND s.next_bag <= 999999
    AND NOT EXISTS (SELECT 1 FROM bonarix.bag_takes WHERE take_key = $4::uuid)
  RETURNING s.line_index, s.code, s.next_bag - 1 AS bag),
noted AS (
  INSERT INTO bonarix.bag_takes (take_key, region, site_line, site_code, bag_number, run_id)
  SELECT $4::uuid, $1::text, line_index, code, bag, $5::bigint FROM taken RETURNING bag_number)
SELECT bag_number FROM noted)";

// The number of take $1 goes back while its site's counter stands right after it, the take
// marked given back (a recording user may not delete); else it is void (refused). Row: whether
// it went back.
constexpr const char* kReturnNumber = R"(WITH t AS (
  SELECT region, site_line, bag_number FROM bonarix.bag_takes
  WHERE take_key = $1 AND returned_at IS NULL),
back AS (
  UPDATE bonarix.sites s SET next_bag = s.next_bag - 1 FROM t
  WHERE s.region = t.region AND s.line_index = t.site_line AND s.next_bag = t.bag_number + 1
  RETURNING s.next_bag),
gone AS (
  UPDATE bonarix.bag_takes SET returned_at = now()
  WHERE take_key = $1 AND EXISTS (SELECT 1 FROM back)),
void AS (
  INSERT INTO bonarix.void_numbers (region, site_code, bag_number, why, run_id)
  SELECT region, site_code, bag_number, 'refused', run_id FROM bonarix.bag_takes
  WHERE take_key = $1 AND returned_at IS NULL AND NOT EXISTS (SELECT 1 FROM back)
  ON CONFLICT DO NOTHING)
SELECT count(*) FROM back)";

// The entry of save key $14 by run $11 ($1 region, $2 line, $3 to $9 its fields, $10 the
// site's code, $12 user, $13 host), once: a key saved before gives the first row. Rows: the
// entry's id (none when the run is no longer open, or the first save is still on its way).
std::string AddEntryStatement() {
  return std::string(R"(WITH e AS (
  INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number,
                               element_number, taxon_number, bag_number, bones, site_code,
                               origin, run_id, user_name, host, state, save_key)
  SELECT $1::text, $2::bytea, $3::text, $4::int, $5::int, $6::int, $7::int, $8::int, $9::int,
         $10::text, 'server', $11::bigint, $12::text, $13::text, 'open', )") +
         "$14::uuid" + R"(
  WHERE EXISTS (SELECT 1 FROM bonarix.runs WHERE id = $11 AND state = 'open')
  ON CONFLICT (save_key) DO NOTHING
  RETURNING id, version, line),
h AS (
  INSERT INTO bonarix.entry_history (entry_id, action, new_line, new_version, run_id,
                                     user_name, host)
  SELECT id, 'saved', line, version, $11, $12, $13 FROM e)
SELECT id FROM e UNION ALL SELECT id FROM bonarix.entries WHERE save_key = )" +
         "$14::uuid";
}

// Entry $1 at version $2, still in a run not ended, gets line $11 and its fields $3 to $9, noted
// in the history by run $10, user $12 and host $13. Row: its new version (none when it is not
// as shown). Any run's: the version shown, not the run, tells a change made elsewhere.
constexpr const char* kCorrectEntry = R"(WITH c AS (
  UPDATE bonarix.entries e SET line = $11, space_code = $3, space_number = $4,
    context_number = $5, element_number = $6, taxon_number = $7, bag_number = $8, bones = $9,
    version = e.version + 1
  FROM bonarix.entries o
  WHERE e.id = $1 AND e.version = $2 AND e.state = 'open' AND o.id = e.id
  RETURNING e.id, e.version, o.line AS old_line),
h AS (
  INSERT INTO bonarix.entry_history (entry_id, action, old_line, new_line, old_version,
                                     new_version, run_id, user_name, host)
  SELECT id, 'corrected', old_line, $11, $2, version, $10::bigint, $12::text, $13::text FROM c)
SELECT version FROM c)";

// Entry $1 at version $2, the newest open one of run $3, is withdrawn, noted in the history by
// user $4 and host $5. Row: its new version (none when it is not as shown or not the newest).
constexpr const char* kRemoveEntry = R"(WITH r AS (
  UPDATE bonarix.entries e SET state = 'withdrawn', version = e.version + 1
  WHERE e.id = $1 AND e.version = $2 AND e.run_id = $3 AND e.state = 'open'
    AND NOT EXISTS (SELECT 1 FROM bonarix.entries n WHERE n.run_id = e.run_id
                    AND n.state = 'open' AND n.position > e.position)
  RETURNING e.id, e.version, e.line),
h AS (
  INSERT INTO bonarix.entry_history (entry_id, action, old_line, old_version, new_version,
                                     run_id, user_name, host)
  SELECT id, 'removed', line, $2, version, $3, $4::text, $5::text FROM r)
SELECT version FROM r)";

}  // namespace

ServerStore::ServerStore(WorkflowUser& user, ServerStoreSetup setup)
    : user_(user), setup_(std::move(setup)), regionKey_(Utf8(TrimBlanks(setup_.region))) {}

ServerStore::~ServerStore() = default;

std::string ServerStore::RegionName() const { return regionKey_; }

void ServerStore::Tell(const std::string& message) {
  switch (telling_) {
    case Telling::Error:
      user_.ReportError(message);
      return;
    case Telling::Fatal:
      user_.FatalError(message);
      return;
    case Telling::Nobody:
      return;
  }
}

void ServerStore::Unreachable(const std::string& why) {
  Tell("The data base server cannot be reached:\n" + why + kDataNotSaved);
}

void ServerStore::Refused(const std::string& why) {
  Tell("The data base server refused:\n" + why + kDataNotSaved);
}

bool ServerStore::Connect() {
  db_.reset();
  std::string error;
  std::unique_ptr<PgConnection> db = PgConnection::Open(setup_.conninfo, &error);
  if (!db) {
    Unreachable(error);
    return false;
  }
  // A statement the server cannot finish in time is given up there too, so it holds nothing
  // after the client stopped waiting; the notices of a lock let go twice say nothing.
  const PgResult set =
      db->Exec("SET statement_timeout = " +
                   std::to_string(std::chrono::milliseconds(kStatementTimeout).count()) +
                   "; SET client_min_messages = error; LISTEN " + kCounterChannel,
               {}, kAnswerWithin);
  if (!set.Ok()) {
    Unreachable(set.Error());
    return false;
  }
  // A new session must hold the run again, unless another program took it for gone meanwhile
  // (and may have ended it and let it go since).
  // The session lost may not have ended on the server yet (a network that failed leaves it
  // waiting): it is ended first, when it is the one that held the run.
  if (runId_ != 0) {
    const PgResult held = db->Exec(
        "SELECT bool_and(pg_terminate_backend(pid, 5000)) FROM pg_locks WHERE locktype = "
        "'advisory' AND classid = " +
            std::string(kRunLock) + " AND objid = " + std::to_string(runId_) +
            " AND objsubid = 2 AND pid = " + std::to_string(backendPid_) + "; SELECT " +
            RunLock("pg_try_advisory_lock", std::to_string(runId_)) +
            ", (SELECT state FROM bonarix.runs WHERE id = " + std::to_string(runId_) + ")",
        {}, kAnswerWithin);
    if (!held.Ok()) {
      Unreachable(held.Error());
      return false;
    }
    // Ended while this program ends it: its own end, whose answer was lost.
    if (held.Text(0, 0) != "t" || (held.Text(0, 1) != "open" && !ending_)) {
      lost_ = true;
      Tell("This run on region " + RegionName() + " was taken for ended by another program of " +
           setup_.user + " on " + setup_.host + kDataNotSaved);
      return false;
    }
  }
  backendPid_ = db->BackendPid();
  db_ = std::move(db);
  return true;
}

std::optional<PgResult> ServerStore::Call(std::string_view sql, const std::vector<PgParam>& params,
                                          Repeat repeat, bool* repeated) {
  if (repeated != nullptr) *repeated = false;
  if (lost_) {
    Tell(NotReadyText(RegionName()));
    return std::nullopt;
  }
  bool reconnected = false;
  while (true) {
    if (!db_ || db_->Lost()) {
      reconnected = true;
      if (!Connect()) return std::nullopt;
    }
    // The store's statements are few and run again and again: each is planned once.
    PgResult result = params.empty() ? db_->Exec(sql, params, kAnswerWithin)
                                     : db_->ExecPrepared(std::string(sql), params, kAnswerWithin);
    if (result.Ok()) return result;
    if (!db_->Lost()) {
      if (result.SqlState() == "57014") {
        Unreachable("the server did not answer within " +
                    std::to_string(kStatementTimeout.count()) + " s");
      } else {
        Refused(result.Error());
      }
      return std::nullopt;
    }
    if (repeat == Repeat::Never || reconnected) {
      Unreachable(result.Error());
      return std::nullopt;
    }
    if (repeated != nullptr) *repeated = true;
  }
}

RunOpened ServerStore::OpenRun() {
  if (Ready()) return RunOpened::Made;
  runId_ = 0;
  lost_ = false;
  entrySaved_ = false;
  take_.reset();
  const std::optional<PgResult> region =
      Call("SELECT name_width FROM bonarix.regions WHERE code = $1", {PgParam::Text(regionKey_)},
           Repeat::Safe);
  if (!region) return RunOpened::Refused;
  if (region->Rows() != 1) {
    Tell("Region " + RegionName() + " is not kept on the data base server" + kDataNotSaved);
    return RunOpened::Refused;
  }
  nameWidth_ = static_cast<std::int32_t>(region->Number(0, 0).value_or(kDefaultNameWidth));
  // A run made twice (its answer lost) leaves an empty one, closed by the next start's offer.
  const std::optional<PgResult> run = Call(
      "WITH r AS (INSERT INTO bonarix.runs (region, user_name, host) VALUES ($1, $2, $3) "
      "RETURNING id) SELECT id, " +
          RunLock("pg_try_advisory_lock", "id") + " FROM r",
      {PgParam::Text(regionKey_), PgParam::Text(Utf8(setup_.user)),
       PgParam::Text(Utf8(setup_.host))},
      Repeat::Never);
  if (!run) return RunOpened::Refused;
  runId_ = run->Number(0, 0).value_or(0);
  return runId_ != 0 ? RunOpened::Made : RunOpened::Refused;
}

void ServerStore::ReportNotReady() { user_.ReportError(NotReadyText(RegionName())); }

bool ServerStore::StillOurs(Unsure) {
  if (Ready()) return true;
  ReportNotReady();
  return false;
}

bool ServerStore::OfferBack() {
  // Without a run there is none to give the entries to.
  if (!Ready()) return true;
  const std::optional<PgResult> runs = Call(
      "SELECT id, to_char(started_at, 'YYYY-MM-DD HH24:MI') FROM bonarix.runs WHERE region = $1 "
      "AND user_name = $2 AND host = $3 AND state = 'open' AND id <> $4 ORDER BY id",
      {PgParam::Text(regionKey_), PgParam::Text(Utf8(setup_.user)),
       PgParam::Text(Utf8(setup_.host)), PgParam::Number(runId_)},
      Repeat::Safe);
  if (!runs) return false;
  for (int i = 0; i < runs->Rows(); ++i) {
    if (!TakeAbandonedRun(runs->Number(i, 0).value_or(0), runs->Text(i, 1))) return false;
  }
  return true;
}

// A run whose program still holds it is left alone; one nobody holds is this program's to end.
bool ServerStore::TakeAbandonedRun(std::int64_t run, std::string_view started) {
  const std::optional<PgResult> held =
      Call("SELECT " + RunLock("pg_try_advisory_lock", "$1"), {PgParam::Number(run)}, Repeat::Safe);
  if (!held) return false;
  if (held->Text(0, 0) != "t") return true;
  const std::optional<PgResult> entries = Call(
      "SELECT e.bag_number FROM bonarix.runs r JOIN bonarix.entries e ON e.run_id = r.id "
      "WHERE r.id = $1 AND r.state = 'open' AND e.state = 'open' ORDER BY e.position",
      {PgParam::Number(run)}, Repeat::Safe);
  if (!entries) return false;
  std::vector<long> numbers;
  numbers.reserve(static_cast<std::size_t>(entries->Rows()));
  for (int i = 0; i < entries->Rows(); ++i) numbers.push_back(entries->Number(i, 0).value_or(0));
  if (numbers.empty() || user_.Ask(RecoverText(run, started, numbers), "Recover entries?",
                                   Icon::Question, Buttons::YesNo) != Answer::Yes) {
    return CloseRun(run, RunEnd::Drop, !numbers.empty());
  }
  const std::optional<PgResult> given =
      Call(HandOverStatement(),
           {PgParam::Number(run), PgParam::Number(runId_), PgParam::Text(Utf8(setup_.user)),
            PgParam::Text(Utf8(setup_.host))},
           Repeat::Safe);
  if (!given) return false;
  entrySaved_ = true;
  return true;
}

// Ends run as end says (Keep or Drop), noting a drop of entries in the history.
bool ServerStore::CloseRun(std::int64_t run, RunEnd end, bool heldEntries) {
  const std::string state = end == RunEnd::Keep ? "kept" : "dropped";
  const bool noted = heldEntries && end == RunEnd::Drop;
  const std::optional<PgResult> closed =
      Call(CloseRunStatement(),
           {PgParam::Number(run), PgParam::Text(state),
            noted ? PgParam::Text("dropped") : PgParam::Null(),
            runId_ == 0 ? PgParam::Null() : PgParam::Number(runId_),
            PgParam::Text(Utf8(setup_.user)), PgParam::Text(Utf8(setup_.host))},
           Repeat::Safe);
  if (!closed) return false;
  // Ended by a first try whose answer was lost, the run stands as asked.
  if (closed->Number(0, 0) != 1 && closed->Text(0, 1) != state) {
    Tell("The run on region " + RegionName() + " was ended by another program" + kDataNotSaved);
    return false;
  }
  return true;
}

RunClosed ServerStore::EndRun(RunEnd end) {
  if (runId_ == 0) return RunClosed::Left;
  // Taken for ended by another program (told when found): its entries are that program's now.
  if (lost_) {
    runId_ = 0;
    return RunClosed::Left;
  }
  const Telling was = std::exchange(telling_, Telling::Fatal);
  ending_ = true;
  bool ended = true;
  // A save whose answer was lost may have stored its entry, its bag labelled: a run ended
  // without a question keeps whatever the server holds of it for the next start to offer.
  if (end == RunEnd::Discard && !entrySaved_) entrySaved_ = RunHoldsEntries();
  if (end == RunEnd::Discard && entrySaved_) {
    // The entries stay in the open run, which the next start offers back.
    ended = Call("SELECT " + RunLock("pg_advisory_unlock", "$1"), {PgParam::Number(runId_)},
                 Repeat::Safe)
                .has_value();
  } else {
    ended = CloseRun(runId_, end == RunEnd::Keep ? RunEnd::Keep : RunEnd::Drop, entrySaved_);
  }
  telling_ = was;
  ending_ = false;
  if (!ended) return RunClosed::Failed;
  const bool joined = end == RunEnd::Keep && entrySaved_;
  runId_ = 0;
  take_.reset();
  entrySaved_ = false;
  return joined ? RunClosed::PutInPlace : RunClosed::Left;
}

bool ServerStore::RunHoldsEntries() {
  const std::optional<PgResult> held =
      Call("SELECT EXISTS (SELECT 1 FROM bonarix.entries WHERE run_id = $1 AND state = 'open')",
           {PgParam::Number(runId_)}, Repeat::Safe);
  // Not knowing counts as holding: the run then stays open, and nothing labelled is dropped.
  return !held || held->Text(0, 0) == "t";
}

std::optional<UsedBagNumbers> ServerStore::NumbersInUse() {
  const std::optional<PgResult> sites = Call(
      "SELECT s.line, r.name_width FROM bonarix.sites s JOIN bonarix.regions r ON r.code = "
      "s.region WHERE s.region = $1 ORDER BY s.line_index",
      {PgParam::Text(regionKey_)}, Repeat::Safe);
  if (!sites) return std::nullopt;
  std::vector<SiteKey> keys;
  Bag site;
  for (int i = 0; i < sites->Rows(); ++i) {
    const std::string line = sites->Bytes(i, 0);
    site.Parse(WithoutLineEnd(line),
               static_cast<std::int32_t>(sites->Number(i, 1).value_or(kDefaultNameWidth)));
    keys.push_back(SiteKey{site.Number(), site.Code()});
  }
  UsedBagNumbers used(std::move(keys));
  // Each site's entry of the highest number, read by the program's own rule of its site.
  const std::optional<PgResult> entries = Call(
      "SELECT e.line FROM (SELECT DISTINCT code FROM bonarix.sites WHERE region = $1) s "
      "CROSS JOIN LATERAL (SELECT line FROM bonarix.entries WHERE region = $1 AND site_code = "
      "s.code AND bag_number IS NOT NULL ORDER BY bag_number DESC LIMIT 1) e",
      {PgParam::Text(regionKey_)}, Repeat::Safe);
  if (!entries) return std::nullopt;
  for (int i = 0; i < entries->Rows(); ++i) used.NoteLine(entries->Bytes(i, 0));
  // Numbers given without an entry (taken now, lost, void) count at the site that gave them.
  const std::optional<PgResult> held = Call(
      "SELECT site_code, max(bag_number) FROM (SELECT site_code, bag_number FROM "
      "bonarix.bag_takes WHERE region = $1 AND returned_at IS NULL UNION ALL SELECT site_code, "
      "bag_number FROM bonarix.void_numbers WHERE region = $1) n GROUP BY site_code",
      {PgParam::Text(regionKey_)}, Repeat::Safe);
  if (!held) return std::nullopt;
  for (int i = 0; i < held->Rows(); ++i) {
    const std::string_view code = held->Text(i, 0);
    for (const SiteKey& key : used.Sites()) {
      if (SiteCodeText(key.code) != code) continue;
      // An entry line of the site's own code stands for the number.
      const std::string_view match = SiteMatchCode(key.code);
      if (match.empty() || match.front() == ' ' || match.size() > EntryLine::kCodeSize) break;
      EntryLine entry;
      entry.spaceCode = match;
      entry.bagNumber = static_cast<std::int32_t>(held->Number(i, 1).value_or(0));
      used.NoteLine(FormatEntryLine(entry));
      break;
    }
  }
  return used;
}

// A statement on the first site line of the region with site's number and code ($1 region, $2
// number, $3 code, $4 number).
std::optional<PgResult> ServerStore::Site(const Bag& site, const char* sql, std::int32_t number) {
  return Call(sql,
              {PgParam::Text(regionKey_), PgParam::Number(site.Number()),
               PgParam::Text(SiteCodeText(site.Code())), PgParam::Number(number)},
              Repeat::Safe);
}

std::optional<std::int32_t> ServerStore::Counter(const Bag& site) {
  const Telling was = std::exchange(telling_, Telling::Nobody);
  const std::optional<PgResult> counter =
      Site(site,
           "SELECT next_bag, $4::int FROM bonarix.sites WHERE region = $1 AND number = $2 AND "
           "code = $3 ORDER BY line_index LIMIT 1",
           0);
  telling_ = was;
  if (!counter) return std::nullopt;
  return static_cast<std::int32_t>(counter->Rows() == 0 ? 0 : counter->Number(0, 0).value_or(0));
}

void ServerStore::RaiseCounter(const Bag& site, std::int32_t bagNumber) {
  // Unreached, the next take is: it takes past the numbers in use all the same.
  const Telling was = std::exchange(telling_, Telling::Nobody);
  Site(site,
       "UPDATE bonarix.sites SET next_bag = $4 WHERE region = $1 AND line_index = (SELECT "
       "line_index FROM bonarix.sites WHERE region = $1 AND number = $2 AND code = $3 ORDER BY "
       "line_index LIMIT 1) AND next_bag < $4",
       bagNumber);
  telling_ = was;
}

std::optional<std::int32_t> ServerStore::TakeBagNumber(const Bag& site) {
  if (!StillOurs(Unsure::Refuses)) return std::nullopt;
  const std::string code = SiteCodeText(site.Code());
  // A take whose entry was not stored (the server out of reach, its answer lost) is the next
  // save's at its site: added under its key again, an entry that did land is not stored twice.
  if (take_ && take_->siteCode == code) return take_->number;
  Take take{NewKey(), 0, code};
  const std::optional<PgResult> taken =
      Call(kTakeNumber,
           {PgParam::Text(regionKey_), PgParam::Number(site.Number()), PgParam::Text(code),
            PgParam::Text(take.key), PgParam::Number(runId_)},
           Repeat::Safe);
  if (!taken) return std::nullopt;
  std::optional<std::int64_t> number = taken->Number(0, 0);
  // None: a first try whose answer was lost took it, or the site cannot give one.
  if (!number) {
    const std::optional<PgResult> why = Call(
        "SELECT 'before', bag_number FROM bonarix.bag_takes WHERE take_key = $1::uuid UNION ALL "
        "(SELECT 'site', next_bag FROM bonarix.sites WHERE region = $2 AND number = $3 AND code "
        "= $4 ORDER BY line_index LIMIT 1)",
        {PgParam::Text(take.key), PgParam::Text(regionKey_), PgParam::Number(site.Number()),
         PgParam::Text(code)},
        Repeat::Safe);
    if (!why) return std::nullopt;
    if (why->Rows() > 0 && why->Text(0, 0) == "before") number = why->Number(0, 1);
    if (!number) {
      Tell((why->Rows() == 0 ? "Site " + code + " is not kept on the data base server"
                             : "No bag numbers left for site " + code) +
           kDataNotSaved);
      return std::nullopt;
    }
  }
  take.number = static_cast<std::int32_t>(*number);
  take_ = take;
  return take.number;
}

void ServerStore::ReturnBagNumber(std::int32_t bagNumber) {
  if (!take_ || take_->number != bagNumber) return;
  const std::string key = take_->key;
  take_.reset();
  // Unreached, the number stays taken: the run's end makes it void.
  Call(kReturnNumber, {PgParam::Text(key)}, Repeat::Safe);
}

bool ServerStore::AddEntry(std::string_view line) {
  std::string problem;
  std::optional<std::vector<PgParam>> params = FieldParams(line, &problem);
  if (!params) {
    Refused("the entry's line cannot be read: " + problem);
    return false;
  }
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  if (!take_ || entry->bagNumber != take_->number) {
    Tell("Bag number " + std::to_string(entry->bagNumber) +
         " was not taken from the data base server" + kDataNotSaved);
    return false;
  }
  params->insert(params->begin(), {PgParam::Text(regionKey_), PgParam::Bytes(line)});
  params->insert(params->end(), {PgParam::Text(take_->siteCode), PgParam::Number(runId_),
                                 PgParam::Text(Utf8(setup_.user)), PgParam::Text(Utf8(setup_.host)),
                                 PgParam::Text(take_->key)});
  const std::optional<PgResult> added = Call(AddEntryStatement(), *params, Repeat::Safe);
  if (!added) return false;
  // None: the first try may have been committed after this statement began; look once more.
  if (added->Rows() == 0) {
    const std::optional<PgResult> found =
        Call("SELECT count(*) FROM bonarix.entries WHERE save_key = $1::uuid",
             {PgParam::Text(take_->key)}, Repeat::Safe);
    if (!found) return false;
    if (found->Number(0, 0).value_or(0) == 0) {
      Tell("The run on region " + RegionName() + " was ended by another program" + kDataNotSaved);
      return false;
    }
  }
  take_.reset();
  entrySaved_ = true;
  return true;
}

bool ServerStore::AdvanceCounter(const Bag&) { return true; }

bool ServerStore::CountersMoved() {
  if (!db_ || db_->Lost()) return false;
  const std::string prefix = regionKey_ + '\t';
  bool moved = false;
  while (const std::optional<PgNotification> told = db_->NextNotification({})) {
    if (told->channel == kCounterChannel && told->payload.compare(0, prefix.size(), prefix) == 0) {
      moved = true;
    }
  }
  return moved;
}

void ServerStore::NoteLabelled(std::string_view) {}

GivenBack ServerStore::GiveBackBagNumber(std::string_view, const UsedBagNumbers&) {
  return GivenBack{};
}

std::optional<std::vector<StoredEntry>> ServerStore::RunEntries() {
  const std::optional<PgResult> rows = Call(
      "SELECT id, version, line FROM bonarix.entries WHERE run_id = $1 AND state = 'open' "
      "ORDER BY position",
      {PgParam::Number(runId_)}, Repeat::Safe);
  if (!rows) return std::nullopt;
  std::vector<StoredEntry> entries;
  entries.reserve(static_cast<std::size_t>(rows->Rows()));
  for (int i = 0; i < rows->Rows(); ++i) {
    entries.push_back(StoredEntry{rows->Number(i, 0).value_or(0), rows->Number(i, 1).value_or(0),
                                  rows->Bytes(i, 2)});
  }
  return entries;
}

// After a change that wrote nothing: true when a first try, whose answer was lost, had already
// made it (the entry one version on, as the change leaves it); else the refusal is told.
bool ServerStore::ChangedOrDone(const StoredEntry& entry, std::string_view line,
                                std::string_view state, bool repeated) {
  if (repeated) {
    const std::optional<PgResult> now =
        Call("SELECT version, line, state FROM bonarix.entries WHERE id = $1",
             {PgParam::Number(entry.ref)}, Repeat::Safe);
    if (!now) return false;
    if (now->Rows() == 1 && now->Number(0, 0) == entry.version + 1 && now->Bytes(0, 1) == line &&
        now->Text(0, 2) == state) {
      return true;
    }
  }
  const std::optional<EntryLine> shown = ParseEntryLine(entry.line);
  char text[120];
  std::snprintf(text, sizeof text,
                "The entry of bag %ld was changed on another workstation.\nThe entry is as it was",
                static_cast<long>(shown ? shown->bagNumber : 0));
  Tell(text);
  return false;
}

bool ServerStore::CorrectEntry(const StoredEntry& entry, std::string_view newLine) {
  std::string problem;
  std::optional<std::vector<PgParam>> params = FieldParams(newLine, &problem);
  if (!params) {
    Refused("the entry's line cannot be read: " + problem);
    return false;
  }
  params->insert(params->begin(), {PgParam::Number(entry.ref), PgParam::Number(entry.version)});
  params->insert(params->end(),
                 {PgParam::Number(runId_), PgParam::Bytes(newLine),
                  PgParam::Text(Utf8(setup_.user)), PgParam::Text(Utf8(setup_.host))});
  bool repeated = false;
  const std::optional<PgResult> corrected = Call(kCorrectEntry, *params, Repeat::Safe, &repeated);
  if (!corrected) return false;
  if (corrected->Rows() == 1) return true;
  return ChangedOrDone(entry, newLine, "open", repeated);
}

bool ServerStore::RemoveEntry(const StoredEntry& entry) {
  bool repeated = false;
  const std::optional<PgResult> removed =
      Call(kRemoveEntry,
           {PgParam::Number(entry.ref), PgParam::Number(entry.version), PgParam::Number(runId_),
            PgParam::Text(Utf8(setup_.user)), PgParam::Text(Utf8(setup_.host))},
           Repeat::Safe, &repeated);
  if (!removed) return false;
  if (removed->Rows() == 1) return true;
  return ChangedOrDone(entry, entry.line, "withdrawn", repeated);
}

std::optional<std::int64_t> ServerStore::EarlierCount() {
  const std::optional<PgResult> counted = Call(
      "SELECT count(*), coalesce(max(position), 0) FROM bonarix.entries WHERE region = $1 "
      "AND state = 'kept'",
      {PgParam::Text(regionKey_)}, Repeat::Safe);
  if (!counted) return std::nullopt;
  earlierUpTo_ = counted->Number(0, 1).value_or(0);
  earlierNext_ = {};
  return counted->Number(0, 0).value_or(0);
}

std::optional<std::vector<std::string>> ServerStore::EarlierEntries(std::int64_t skip,
                                                                    std::size_t count) {
  // A row drawn is no moment for a message: it stays blank.
  const Telling was = std::exchange(telling_, Telling::Nobody);
  // The page right after the last one goes on below its last position: a search through every
  // page would otherwise skip ever more rows.
  const bool next = skip == earlierNext_.skip && earlierNext_.below != 0;
  const std::optional<PgResult> rows = Call(
      "SELECT line, position FROM bonarix.entries WHERE region = $1 AND state = 'kept' AND "
      "position <= $2 ORDER BY position DESC OFFSET $3 LIMIT $4",
      {PgParam::Text(regionKey_), PgParam::Number(next ? earlierNext_.below - 1 : earlierUpTo_),
       PgParam::Number(next ? 0 : skip), PgParam::Number(static_cast<std::int64_t>(count))},
      Repeat::Safe);
  telling_ = was;
  if (!rows) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(rows->Rows()));
  for (int i = 0; i < rows->Rows(); ++i) lines.push_back(rows->Bytes(i, 0));
  earlierNext_ = {};
  if (rows->Rows() > 0) {
    earlierNext_ = {skip + rows->Rows(), rows->Number(rows->Rows() - 1, 1).value_or(0)};
  }
  return lines;
}
