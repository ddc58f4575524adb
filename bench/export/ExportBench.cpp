// bonarix-export, run as a lab runs it (a separate process writing to /dev/null), on a generated
// BASE.DAT, against `wc -l` of the same file in the same iteration (counter "ratio", target
// within 10x for the UTF-8 CSV). The export's peak resident memory (getrusage of the child) is
// reported for a database of 100,000 and of 1,000,000 entries: it should not grow with the file.
// The database loads are timed against the databases' own bulk loaders of the same entries as
// CSV (what the export's load put in the entries table, dumped once) into the same, empty,
// table of the export's schema, in the same iteration: --sqlite against the sqlite3 shell's
// .import, --postgres against psql's \copy (target within 1.5x for both). The PostgreSQL
// benchmark starts its own throwaway server with scripts/pg-cluster and stops it at the end.
// The database is laid out as the program writes it: a user records bag after bag in one
// context of one space (runs of 1 to 40 entries), taxa and bones vary from bag to bag, each
// site's bag numbers grow (up to six digits). The data are generated in a fresh temporary
// directory and removed at the end of the run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "refdata/EntryLine.h"

namespace {

constexpr int kWidth = 40;
constexpr int kTaxa = 300;
constexpr int kBones = 60;
constexpr int kSpaces = 200;
constexpr int kLayers = 12;
constexpr int kSites = 20;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (!WriteBytes(path, bytes)) std::abort();
}

// A region "BEN" with its reference files, and databases of the sizes asked for.
class Data {
 public:
  Data() {
    if (!temp_.Made()) std::abort();
    WriteReferenceFiles();
  }
  const std::string& Directory() const { return dir_; }

  // The database of entries lines (made once).
  const std::string& Database(long entries) {
    auto found = databases_.find(entries);
    if (found != databases_.end()) return found->second;
    const std::string path = dir_ + "base-" + std::to_string(entries) + ".dat";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::mt19937 random(entries);
    std::vector<long> nextBag(kSites, 100000 - entries / kSites);
    for (long i = 0; i < entries;) {
      const int space = static_cast<int>(random() % kSpaces);
      const int layer = static_cast<int>(random() % kLayers) + 1;
      const long run = std::min<long>(static_cast<long>(random() % 40) + 1, entries - i);
      for (long k = 0; k < run; ++k, ++i) {
        long& bag = nextBag[space % kSites];
        const std::string code = SpaceCode(space);
        EntryLine entry;
        entry.spaceCode = code;
        entry.spaceNumber = space + 1;
        entry.layerNumber = layer;
        entry.boneNumber = static_cast<int>(random() % kBones) + 1;
        entry.bonesCount = static_cast<int>(random() % 12) + 1;
        entry.taxonNumber = static_cast<int>(random() % kTaxa) + 1;
        entry.bagNumber = static_cast<std::int32_t>(std::max(1L, bag++));
        std::fputs(FormatEntryLine(entry).c_str(), out);
      }
    }
    if (std::fclose(out) != 0) std::abort();
    return databases_.emplace(entries, path).first->second;
  }

 private:
  static std::string SiteCode(int site) {
    return "S" + std::string(site < 10 ? "0" : "") + std::to_string(site) + "-";
  }
  static std::string SpaceCode(int space) {
    return SiteCode(space % kSites) + std::to_string(space);
  }

  void WriteReferenceFiles() {
    std::string fish = "Taxa\r\n" + std::to_string(kTaxa) + "\r\n";
    for (int i = 1; i <= kTaxa; ++i) {
      fish +=
          Padded("Taxon " + std::to_string(i) + (i % 3 == 0 ? ", a fish \xE0 bouche" : ", a fish"),
                 kWidth) +
          " " + std::to_string(i) + "    " + std::to_string(i % 50 + 1) + "\r\n";
    }
    std::string anat = "Bones\r\n" + std::to_string(kBones) + "\r\n";
    for (int i = 1; i <= kBones; ++i)
      anat += Padded(std::to_string(i), 5) + "Element " + std::to_string(i) + "\r\n";
    std::string tax = "Families\r\n50\r\n";
    for (int i = 1; i <= 50; ++i) {
      tax += Padded("Family " + std::to_string(i), kWidth) + " " + Padded(std::to_string(i), 5) +
             std::to_string(i % 5 + 1) + "\r\n";
    }
    std::string methods = "Methods\r\n5\r\n";
    for (int i = 1; i <= 5; ++i)
      methods += Padded("Method " + std::to_string(i), kWidth) + " " + std::to_string(i) + "\r\n";
    std::string equiv = "Spaces\r\n" + std::to_string(kSpaces) + "\r\n";
    for (int s = 0; s < kSpaces; ++s) {
      equiv += Padded(std::to_string(s + 1), 4) + Padded(SpaceCode(s), 8) + "Space " +
               std::to_string(s) + " \xE9t\xE9\r\n" + std::to_string(kLayers) + "\r\n";
      for (int l = 1; l <= kLayers; ++l)
        equiv += Padded(std::to_string(l), 4) + "Layer " + std::to_string(l) + "\r\n";
    }
    std::string bag = "Sites\r\n" + std::to_string(kSites) + "\r\n";
    for (int i = 0; i < kSites; ++i) {
      bag += Padded(std::to_string(i + 1), 7) + Padded(SiteCode(i), 5) +
             Padded("Site " + std::to_string(i), kWidth) + "       1\r\n";
    }
    WriteFile(dir_ + "BENFISH.DAT", fish);
    WriteFile(dir_ + "BENANAT.DAT", anat);
    WriteFile(dir_ + "BENTAX.DAT", tax);
    WriteFile(dir_ + "BENCATCH.DAT", methods);
    WriteFile(dir_ + "BENEQUIV.DAT", equiv);
    WriteFile(dir_ + "BENBAG.DAT", bag);
  }

  BenchDirectory temp_{"export-bench"};
  const std::string dir_ = temp_.Path() + "/";
  std::map<long, std::string> databases_;
};

Data& Files() {
  static Data data;
  return data;
}

struct Child {
  double ms = 0;
  long peakKb = 0;
};

using Clock = BenchClock;

// Runs argv with its output sent to /dev/null (standard error to errorPath when given); its time
// and peak resident memory.
Child Run(const std::vector<std::string>& words, const std::string& errorPath = "/dev/null") {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::abort();
  Child child;
  child.ms = Ms(Clock::now() - start);
  child.peakKb = usage.ru_maxrss;
  return child;
}

// Both runs in each iteration, so the ratio compares like with like in the same conditions.
void Compare(benchmark::State& state, std::vector<std::string> exportWords) {
  Data& data = Files();
  const long entries = state.range(0);
  const std::string& database = data.Database(entries);
  exportWords.insert(exportWords.end(), {data.Directory(), "BEN", database});
  // Every entry must be named from the reference files, or the run would time another path.
  const std::string errors = data.Directory() + "errors.txt";
  Run(exportWords, errors);
  if (std::filesystem::file_size(errors) != 0) std::abort();
  double wcMs = 0;
  double exportMs = 0;
  long peakKb = 0;
  for (auto _ : state) {
    wcMs += Run({"wc", "-l", database}).ms;
    const Child run = Run(exportWords);
    exportMs += run.ms;
    peakKb = std::max(peakKb, run.peakKb);
    state.SetIterationTime(run.ms / 1000);
  }
  ReportAgainstBaseline(state, "wc_ms", wcMs, "export_ms", exportMs);
  state.counters["peak_kb"] = static_cast<double>(peakKb);
  state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ExportCsvAgainstWc(benchmark::State& state) { Compare(state, {BONARIX_EXPORT}); }

// A command line run through the shell (for the loaders' own syntax; it sends its own output where
// it should go), its time; aborts on failure.
double Shell(const std::string& command) {
  const auto start = Clock::now();
  if (std::system((command + " 2>/dev/null").c_str()) != 0) std::abort();
  return Ms(Clock::now() - start);
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The export's load of the database into a fresh target against the loader's CSV into the same
// fresh schema. fresh() empties the target; loadCsv(csv) times the loader; dump(csv) writes the
// entries table as CSV.
struct LoadBench {
  std::vector<std::string> target;
  std::function<void()> fresh;
  std::function<double(const std::string&)> loadCsv;
  std::function<void(const std::string&)> dump;
};

void CompareLoad(benchmark::State& state, const LoadBench& bench) {
  Data& data = Files();
  const long entries = state.range(0);
  const std::string& database = data.Database(entries);
  const std::string empty = data.Directory() + "empty.dat";
  const std::string csv = data.Directory() + "entries.csv";
  WriteFile(empty, "");
  std::vector<std::string> load = {BONARIX_EXPORT, data.Directory(), "BEN", database};
  load.insert(load.end(), bench.target.begin(), bench.target.end());
  std::vector<std::string> schemaOnly = {BONARIX_EXPORT, data.Directory(), "BEN", empty};
  schemaOnly.insert(schemaOnly.end(), bench.target.begin(), bench.target.end());
  bench.fresh();
  Run(load);
  bench.dump(csv);
  double loaderMs = 0;
  double exportMs = 0;
  for (auto _ : state) {
    bench.fresh();
    Run(schemaOnly);
    loaderMs += bench.loadCsv(csv);
    bench.fresh();
    const Child run = Run(load);
    exportMs += run.ms;
    state.SetIterationTime(run.ms / 1000);
  }
  ReportAgainstBaseline(state, "loader_ms", loaderMs, "export_ms", exportMs);
  state.SetItemsProcessed(state.iterations() * entries);
}

void BM_SqliteLoadAgainstImport(benchmark::State& state) {
  const std::string db = Files().Directory() + "lab.db";
  CompareLoad(
      state,
      LoadBench{
          {"--sqlite", db},
          [db] { std::filesystem::remove(db); },
          [db](const std::string& csv) {
            return Shell("sqlite3 " + Quote(db) + " " + Quote(".import --csv " + csv + " entries"));
          },
          [db](const std::string& csv) {
            Shell("sqlite3 -csv " + Quote(db) + " 'SELECT * FROM entries' > " + Quote(csv));
          },
      });
}
BENCHMARK(BM_SqliteLoadAgainstImport)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The first line of a small text file; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A throwaway PostgreSQL server for the run.
class Server {
 public:
  Server() {
    if (!dir_.Made()) std::abort();
    Shell(Quote(BONARIX_PG_CLUSTER) + " start " + Quote(dir_.File("server")) + " >/dev/null");
    conninfo_ = FirstLine(dir_.File("server/conninfo"));
    if (conninfo_.empty()) std::abort();
  }
  ~Server() {
    std::system((Quote(BONARIX_PG_CLUSTER) + " stop " + Quote(dir_.File("server"))).c_str());
  }
  std::string Conninfo(const std::string& database) const {
    return conninfo_ + " dbname=" + database;
  }
  std::string Psql(const std::string& database, const std::string& command) const {
    return "psql -X -q -v ON_ERROR_STOP=1 " + Quote(Conninfo(database)) + " -c " + Quote(command);
  }

 private:
  BenchDirectory dir_{"export-pg"};
  std::string conninfo_;
};

void BM_PostgresLoadAgainstCopy(benchmark::State& state) {
  static Server server;
  CompareLoad(state, LoadBench{
                         {"--postgres", server.Conninfo("lab")},
                         [] {
                           Shell(server.Psql("postgres", "DROP DATABASE IF EXISTS lab"));
                           Shell(server.Psql("postgres", "CREATE DATABASE lab"));
                         },
                         [](const std::string& csv) {
                           return Shell(server.Psql("lab", "\\copy entries FROM " + csv + " CSV"));
                         },
                         [](const std::string& csv) {
                           Shell(server.Psql("lab", "\\copy entries TO " + csv + " CSV"));
                         },
                     });
}
BENCHMARK(BM_PostgresLoadAgainstCopy)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_ExportCsvAgainstWc)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_ExportNispAgainstWc(benchmark::State& state) {
  Compare(state, {BONARIX_EXPORT, "--nisp", "context"});
}
BENCHMARK(BM_ExportNispAgainstWc)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
