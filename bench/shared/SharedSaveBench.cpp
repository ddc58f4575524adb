// One save into a shared region on a server (the store takes the site's number, then adds the
// entry), with eight programs saving at once over the local socket, into one site (Arg 1: all
// wait for its one counter) or a site each (Arg 8), against
// the floor of a bare INSERT ... RETURNING of a row of the same size by the same eight, in the
// same iteration. Counters: each save's p50 and p99 in milliseconds, the floor's, and p99's
// ratio to the floor's (target within 3x). The benchmark starts its own throwaway server with
// scripts/pg-cluster and stops it at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "capture/ServerStore.h"
#include "platform/postgres/PgConnection.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "tools/ServerSchema.h"

namespace {

// Starts a throwaway PostgreSQL server, fills it with one region and its sites, and times eight
// threads that save entries at once. Each iteration first runs the bare inserts that make the
// floor, then the store's saves, both through the same timing template, so the two sides share
// threads, counts and clock. Connections and runs are opened before a thread's first timed call,
// so only the work itself is measured. The sorted times of all iterations together give the
// percentiles reported as counters. A failed step aborts the process.
constexpr int kPrograms = 8;
// With 8 programs and 4 iterations this gives 8 * 250 * 4 = 8000 times for each side, so about 80
// lie above the p99.
constexpr int kSavesEach = 250;
// Must be at least kPrograms, since program p takes site p + 1 when each has its own, and must
// stay below 10 for the code S00n to keep four characters.
constexpr int kSites = 8;

// Site n's line of BAG.DAT (code S00n), its counter at 17.
std::string SiteLine(int n) {
  // Columns for n = 3: the number padded to 7, then S003 at offsets 7 to 10, a space, the name
  // padded up to offset 52, and the counter there.
  std::string line = std::to_string(n);
  line.resize(7, ' ');
  line += "S00" + std::to_string(n) + " Site";
  line.resize(52, ' ');
  return line + "17\r\n";
}

std::string EntryFor(std::int32_t bagNumber) {
  EntryLine entry;
  entry.spaceCode = "WN12A";
  entry.spaceNumber = 5;
  entry.layerNumber = 2;
  entry.boneNumber = 3;
  entry.bonesCount = 4;
  entry.taxonNumber = 2;
  entry.bagNumber = bagNumber;
  return FormatEntryLine(entry);
}

// A random UUID, as the store makes one for each save.
std::string Uuid() {
  // Each thread has its own generator, so programs draw without a lock and without sharing a
  // sequence.
  static thread_local std::mt19937_64 random(std::random_device{}());
  char text[40];
  const std::uint64_t high = random();
  const std::uint64_t low = random();
  // The fixed 4 and 8 are the version and variant digits of a random UUID. The 36 characters and
  // the closing null fit in text.
  std::snprintf(text, sizeof text, "%08llx-%04llx-4%03llx-8%03llx-%012llx",
                static_cast<unsigned long long>(high >> 32),
                static_cast<unsigned long long>((high >> 16) & 0xffff),
                static_cast<unsigned long long>(high & 0xfff),
                static_cast<unsigned long long>(low >> 52),
                static_cast<unsigned long long>(low & 0xffffffffffffULL));
  return text;
}

// Any message ends the benchmark: a figure over a failing store says nothing.
class BenchUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view, std::string_view, Icon, Buttons) override { return Answer::No; }
  void ReportError(std::string_view message) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
  }
  void FatalError(std::string_view message) override { ReportError(message); }
};

// The throwaway server with the store's schema and the region PAC, one site.
class Server {
 public:
  Server() {
    if (!dir_.Made()) std::abort();
    const std::string cluster = dir_.File("server");
    if (std::system(
            (std::string(BONARIX_PG_CLUSTER) + " start " + cluster + " >/dev/null").c_str()) != 0) {
      std::abort();
    }
    std::FILE* in = std::fopen((cluster + "/conninfo").c_str(), "r");
    char line[512] = "";
    if (in == nullptr || std::fgets(line, sizeof line, in) == nullptr) std::abort();
    std::fclose(in);
    // fgets keeps the line's newline, which has to go before the database name is appended to the
    // same string.
    conninfo_ = line;
    while (!conninfo_.empty() && conninfo_.back() == '\n') conninfo_.pop_back();
    conninfo_ += " dbname=postgres";
    std::string error;
    std::unique_ptr<PgConnection> db = PgConnection::Open(conninfo_, &error);
    if (!db || !ApplyServerSchema(*db, &error)) std::abort();
    std::string bagFile = "Sites\r\n" + std::to_string(kSites) + "\r\n";
    for (int n = 1; n <= kSites; ++n) bagFile += SiteLine(n);
    bool made = db->Exec("INSERT INTO bonarix.regions (code, bag_file) VALUES ('PAC', $1)",
                         {PgParam::Bytes(bagFile)})
                    .Ok();
    for (int n = 1; n <= kSites; ++n) {
      // The line index counts from 0 over the whole bag file: the title is 0 and the count 1, so
      // site 1 is at 1 + 1 = 2. After one failed insert the rest are skipped, and the check below
      // ends the run.
      made = made && db->Exec(
                           "INSERT INTO bonarix.sites (region, line_index, number, code, "
                           "name, line, next_bag) VALUES ('PAC', $1 + 1, $1, $2, 'Site', $3, "
                           "17)",
                           {PgParam::Number(n), PgParam::Text("S00" + std::to_string(n)),
                            PgParam::Bytes(SiteLine(n))})
                         .Ok();
    }
    made = made &&
           db->Exec(
                 "CREATE TABLE floor_rows (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "region text, line bytea, space_code text, space_number int, context_number "
                 "int, element_number int, taxon_number int, bag_number int, bones int, "
                 "site_code text, origin text, run_id bigint, user_name text, host text, state "
                 "text, save_key uuid)")
               .Ok();
    if (!made) std::abort();
  }
  ~Server() {
    // The body runs before the members are destroyed, so the directory object still exists while
    // the server is stopped.
    std::system((std::string(BONARIX_PG_CLUSTER) + " stop " + dir_.File("server")).c_str());
  }
  const std::string& Conninfo() const { return conninfo_; }

 private:
  BenchDirectory dir_{"shared-pg"};
  std::string conninfo_;
};

// The milliseconds each call of work took, from kPrograms threads at once, kSavesEach each.
template <class Make, class Work>
std::vector<double> Timed(Make&& make, Work&& work) {
  // One list for each thread, all made before the threads start: each thread appends only to its
  // own, so no lock is needed, and the lists are read only after the joins.
  std::vector<std::vector<double>> times(kPrograms);
  std::vector<std::thread> programs;
  programs.reserve(kPrograms);
  for (int p = 0; p < kPrograms; ++p) {
    programs.emplace_back([&, p] {
      // Made inside the thread but before the clock starts, and destroyed after the last timed
      // call, so neither opening nor closing counts. Threads don't wait for one another before
      // their first call.
      auto own = make(p);
      for (int i = 0; i < kSavesEach; ++i) {
        const auto start = BenchClock::now();
        work(*own);
        times[static_cast<std::size_t>(p)].push_back(Ms(BenchClock::now() - start));
      }
    });
  }
  for (std::thread& program : programs) program.join();
  std::vector<double> all;
  for (const std::vector<double>& own : times) all.insert(all.end(), own.begin(), own.end());
  std::sort(all.begin(), all.end());
  return all;
}

double Percentile(const std::vector<double>& sorted, double share) {
  if (sorted.empty()) return 0;
  return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
}

struct StoreProgram {
  // Declared before the store, which is given a reference to it, so that it is destroyed after the
  // store.
  BenchUser user;
  std::unique_ptr<ServerStore> store;
  Bag site;
};

void BM_SharedSave(benchmark::State& state) {
  const auto sites = state.range(0);
  // One server serves all iterations of a run, so both the floor's table and the store's entries
  // grow from one iteration to the next.
  const Server server;
  std::vector<double> saves;
  std::vector<double> floor;
  for (auto _ : state) {
    const std::vector<double> floorNow = Timed(
        [&](int) {
          std::string error;
          std::unique_ptr<PgConnection> db = PgConnection::Open(server.Conninfo(), &error);
          if (!db) std::abort();
          return db;
        },
        [](PgConnection& db) {
          // No transaction is opened around it, so each insert commits by itself and its time
          // includes the commit. The line and the UUID are also made within the timed call.
          const PgResult row = db.Exec(
              "INSERT INTO floor_rows (region, line, space_code, space_number, context_number, "
              "element_number, taxon_number, bag_number, bones, site_code, origin, run_id, "
              "user_name, host, state, save_key) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
              "$10, 'server', $11, $12, $13, 'open', $14::uuid) RETURNING id",
              {PgParam::Text("PAC"), PgParam::Bytes(EntryFor(123456)), PgParam::Text("WN12A"),
               PgParam::Number(5), PgParam::Number(2), PgParam::Number(3), PgParam::Number(2),
               PgParam::Number(123456), PgParam::Number(4), PgParam::Text("WN12"),
               PgParam::Number(1), PgParam::Text("lab"), PgParam::Text("bench1"),
               PgParam::Text(Uuid())});
          if (!row.Ok()) std::abort();
        });
    const std::vector<double> savesNow = Timed(
        [&](int p) {
          auto program = std::make_unique<StoreProgram>();
          // With Arg 1 every program gets S001; with Arg 8 program 0 gets S001 and program 7 gets
          // S008.
          const std::string line = SiteLine(sites == 1 ? 1 : p + 1);
          // The line is parsed without its CR LF, the last two characters.
          program->site.Parse(line.substr(0, line.size() - 2), 40);
          program->store = std::make_unique<ServerStore>(
              program->user,
              ServerStoreSetup{server.Conninfo(), "PAC", "lab", "bench" + std::to_string(p)});
          if (program->store->OpenRun() != RunOpened::Made) std::abort();
          return program;
        },
        [](StoreProgram& program) {
          ServerStore& store = *program.store;
          // The three calls are timed as one save, and their order matters: the entry carries the
          // number just taken, and the counter advances only once the entry is added.
          const std::optional<std::int32_t> number = store.TakeBagNumber(program.site);
          if (!number || !store.AddEntry(EntryFor(*number)) ||
              !store.AdvanceCounter(program.site)) {
            std::abort();
          }
        });
    floor.insert(floor.end(), floorNow.begin(), floorNow.end());
    saves.insert(saves.end(), savesNow.begin(), savesNow.end());
  }
  // Each iteration's times came sorted, but joined end to end they are not, and Percentile needs
  // one sorted list.
  std::sort(floor.begin(), floor.end());
  std::sort(saves.begin(), saves.end());
  state.counters["save_p50_ms"] = Percentile(saves, 0.50);
  state.counters["save_p99_ms"] = Percentile(saves, 0.99);
  state.counters["floor_p50_ms"] = Percentile(floor, 0.50);
  state.counters["floor_p99_ms"] = Percentile(floor, 0.99);
  const double floorP99 = Percentile(floor, 0.99);
  state.counters["ratio"] = floorP99 > 0 ? Percentile(saves, 0.99) / floorP99 : 0;
}

}  // namespace

// Real time is used because the work runs in other threads, whose CPU time the main thread's clock
// would miss. The time shown for an iteration covers floor, saves and connecting together, so the
// counters hold the figures to compare.
BENCHMARK(BM_SharedSave)
    ->Arg(1)
    ->Arg(kSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

BENCHMARK_MAIN();
