// The capture form's start-up, shown, on a region of 1,000,000 entries kept on a PostgreSQL
// server (loaded by bonarix-db init into a throwaway server the benchmark starts with
// scripts/pg-cluster), against a bare Qt window shown with a combo box given the same 20,000
// taxon names (target: within 1.25x), and against the start-up on the region's files, whose
// BASE.DAT holds the same 1,000,000 entries (the second baseline), each once in every
// iteration. A shared start-up must not read the entries: the numbers in use come from the
// server in one query. So beside the times the counters give the bytes each start-up read
// (/proc/self/io's rchar, the server's answers included), and the benchmark stops when a
// shared start-up reads as much as BASE.DAT holds, or when the form did not open its run on
// the server. Figures are reported, not asserted.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/TDlgClient.h"
#include "platform/files/ExecutablePath.h"
#include "platform/postgres/PgConnection.h"
#include "refdata/EntryLine.h"
#include "resources/Resources.h"
#include "tools/DbTool.h"

namespace {

constexpr int kTaxa = 20000;
constexpr int kBones = 2000;
constexpr int kSites = 2000;
constexpr int kLayersPerSpace = 20;
constexpr int kFamilies = 300;
constexpr int kMethods = 12;
constexpr int kEntries = 1000000;
// Each site's counter, past the 500 bags each site's entries use.
constexpr int kCounter = 1000;

// A failure ends the benchmark by its error, the server stopped and the files removed on the
// way out: a figure over a failing start-up says nothing.
struct BenchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw BenchFailure(what); }

void Write(const std::string& path, const std::string& bytes) {
  if (!WriteBytes(path, bytes)) Fail("cannot write the generated region");
}

std::string Printed(const char* format, int a, int b = 0, int c = 0) {
  char line[200];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

// Taxon i's name as FISH.DAT holds it: the name width's 40 columns.
std::string TaxonName(int i) { return Printed("Taxon %-34d", i); }

// Site i's code (four characters, as BAG.DAT's column holds them: A000 to B999); space i
// (code: the site's and "-01") belongs to site i.
std::string SiteCode(int i) {
  return std::string(1, static_cast<char>('A' + (i - 1) / 1000)) + Printed("%03d", (i - 1) % 1000);
}
std::string SpaceCode(int i) { return SiteCode(i) + "-01"; }

// The bytes this process has read so far, by any read call (files and sockets alike).
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  Fail("cannot read /proc/self/io");
}

// The region BIG's files (name width 40, CR LF), entry k at space k mod 2000, its bag the
// site's next; two work folders beside them, the program's profile in each: one records on
// the files, one on the server.
class LargeRegion {
 public:
  explicit LargeRegion(const std::string& root) : data_(root + "/data/") {
    std::filesystem::create_directory(data_);
    const std::string prefix = data_ + "BIG";

    std::string fish = "Taxa\r\n" + std::to_string(kTaxa) + "\r\n";
    for (int i = 1; i <= kTaxa; ++i)
      fish += TaxonName(i) + Printed(" %4d %4d\r\n", i, i % kFamilies + 1);
    Write(prefix + "FISH.DAT", fish);

    std::string bones = "Elements\r\n" + std::to_string(kBones) + "\r\n";
    for (int i = 1; i <= kBones; ++i) bones += Printed("%-4d Element %-32d\r\n", i, i);
    Write(prefix + "ANAT.DAT", bones);

    std::string families = "Families\r\n" + std::to_string(kFamilies) + "\r\n";
    for (int i = 1; i <= kFamilies; ++i)
      families += Printed("Family %-33d %4d %4d\r\n", i, i, i % kMethods + 1);
    Write(prefix + "TAX.DAT", families);

    std::string methods = "Methods\r\n" + std::to_string(kMethods) + "\r\n";
    for (int i = 1; i <= kMethods; ++i) methods += Printed("Method %-33d %4d\r\n", i, i);
    Write(prefix + "CATCH.DAT", methods);

    std::string sites = "Sites\r\n" + std::to_string(kSites) + "\r\n";
    for (int i = 1; i <= kSites; ++i)
      sites += Printed("%-6d ", i) + SiteCode(i) + Printed(" Site %-35d", i) +
               Printed("%7d\r\n", kCounter);
    Write(prefix + "BAG.DAT", sites);

    std::string spaces = "Spaces\r\n" + std::to_string(kSites) + "\r\n";
    for (int i = 1; i <= kSites; ++i) {
      spaces += Printed("%-4d", i) + SpaceCode(i) + Printed(" Space %d\r\n", i);
      spaces += std::to_string(kLayersPerSpace) + "\r\n";
      for (int j = 1; j <= kLayersPerSpace; ++j) spaces += Printed("%-3d Layer %d\r\n", j, j);
    }
    Write(prefix + "EQUIV.DAT", spaces);

    std::string entries;
    entries.reserve(static_cast<std::size_t>(kEntries) * 45);
    for (int k = 0; k < kEntries; ++k) {
      const int space = k % kSites + 1;
      entries += FormatEntryLine(EntryLine{SpaceCode(space), space, k % kLayersPerSpace + 1,
                                           k % kBones + 1, 1, k % kTaxa + 1, k / kSites + 1});
    }
    Write(prefix + "BASE.DAT", entries);
    baseBytes_ = static_cast<long long>(entries.size());
  }

  /// Writes the profile of a work folder at dir, the region on the server when conninfo is
  /// not empty.
  void WriteProfile(const std::string& dir, const std::string& conninfo) const {
    std::filesystem::create_directory(dir);
    std::string profile =
        "[Fishes]\r\nNameWidth=40\r\nLastRegion=BIG\r\nBagColour=255,255,0,0,0,127,0,0,63\r\n"
        "LastSite=" +
        std::to_string(kSites) + "\r\nLastSpace=" + std::to_string(kSites) +
        "\r\nLastLayer=7\r\nLastFish=" + std::to_string(kTaxa / 2) +
        "\r\nLastBone=3\r\nLastBones=2\r\n[Regions]\r\nBIG=Benchmark region," + data_ + "\r\n";
    if (!conninfo.empty()) profile += "[Shared]\r\nBIG=" + conninfo + "\r\n";
    Write(dir + "/BONARIX.RUV", profile);
  }

  /// BASE.DAT's size.
  long long BaseBytes() const { return baseBytes_; }

 private:
  std::string data_;
  long long baseBytes_ = 0;
};

// A throwaway server (scripts/pg-cluster) that keeps what finds it in dir, stopped at the end.
class Cluster {
 public:
  explicit Cluster(std::string dir) : dir_(std::move(dir)) {
    if (std::system((std::string(BONARIX_PG_CLUSTER) + " start " + dir_ + " >/dev/null").c_str()) !=
        0) {
      Fail("scripts/pg-cluster did not start a server");
    }
  }
  ~Cluster() { std::system((std::string(BONARIX_PG_CLUSTER) + " stop " + dir_).c_str()); }
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  /// The connection string to its database postgres.
  std::string Conninfo() const {
    std::ifstream in(dir_ + "/conninfo");
    std::string conninfo;
    std::getline(in, conninfo);
    if (conninfo.empty()) Fail("the server left no connection string");
    return conninfo + " dbname=postgres";
  }

 private:
  std::string dir_;
};

std::string ServerDirectory(const BenchDirectory& dir) {
  if (!dir.Made()) Fail("no temporary directory");
  return dir.File("server");
}

// The throwaway server, the region loaded into it by bonarix-db init, and the two work
// folders.
class Setup {
 public:
  Setup() {
    region_ = std::make_unique<LargeRegion>(dir_.Path());
    region_->WriteProfile(filesFolder_, "");
    region_->WriteProfile(sharedFolder_, conninfo_);
    const std::string profile = sharedFolder_ + "/BONARIX.RUV";
    const char* const init[] = {"bonarix-db", "init", "--profile", profile.c_str(), "BIG"};
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunDb(static_cast<int>(std::size(init)), init, out, err);
    if (status != 0) {
      Fail("bonarix-db init ended with " + std::to_string(status) + ": " + out.str() + err.str());
    }
  }
  ~Setup() { SetExecutablePathForTests(std::string()); }

  /// The runs the server has seen of the region.
  long long Runs() const {
    std::string error;
    const std::unique_ptr<PgConnection> db = PgConnection::Open(conninfo_, &error);
    if (!db) Fail("cannot reach the server: " + error);
    const PgResult runs = db->Exec("SELECT count(*) FROM bonarix.runs WHERE region = 'BIG'");
    if (!runs.Ok() || runs.Rows() != 1) Fail("cannot count the server's runs");
    return runs.Number(0, 0).value_or(-1);
  }

  /// The form finds its profile beside its executable: the files' work folder or the shared.
  void OnFiles() const { SetExecutablePathForTests(filesFolder_ + "/bonarix"); }
  void OnServer() const { SetExecutablePathForTests(sharedFolder_ + "/bonarix"); }
  long long BaseBytes() const { return region_->BaseBytes(); }

 private:
  BenchDirectory dir_{"shared-startup-bench"};
  Cluster cluster_{ServerDirectory(dir_)};
  std::string conninfo_ = cluster_.Conninfo();
  std::string filesFolder_ = dir_.File("files");
  std::string sharedFolder_ = dir_.File("shared");
  std::unique_ptr<LargeRegion> region_;
};

// The ready form shown on the screen, then its end; the bytes read on the way.
long long ShownForm() {
  const long long before = BytesRead();
  {
    auto form = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
    if (!form->Create() || form->SpaceCode.GetText().empty()) Fail("the form did not get ready");
    form->GetWidget()->show();
    QCoreApplication::processEvents();
  }
  return BytesRead() - before;
}

// The baseline's window: a combo box given every taxon name, then the window's end.
void BareWindow(const QStringList& names) {
  QWidget window;
  auto* box = new QComboBox(&window);
  box->addItems(names);
  if (box->count() != kTaxa) Fail("the bare box did not take every name");
  window.show();
  QCoreApplication::processEvents();
}

void MeasureStartups(benchmark::State& state) {
  const Setup setup;
  QStringList names;
  for (int i = 1; i <= kTaxa; ++i) names.append(QString::fromLatin1(TaxonName(i).c_str()));

  // One start-up on the server first, to see that it is one.
  const long long runs = setup.Runs();
  setup.OnServer();
  ShownForm();
  if (setup.Runs() != runs + 1) Fail("the form on the shared profile opened no run on the server");

  BenchClock::duration bare{}, files{}, shared{};
  long long filesRead = 0;
  long long sharedRead = 0;
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    BareWindow(names);
    const auto t1 = BenchClock::now();
    setup.OnFiles();
    filesRead += ShownForm();
    const auto t2 = BenchClock::now();
    setup.OnServer();
    const long long read = ShownForm();
    const auto t3 = BenchClock::now();
    if (read >= setup.BaseBytes()) Fail("a shared start-up read as much as BASE.DAT holds");
    sharedRead += read;
    bare += t1 - t0;
    files += t2 - t1;
    shared += t3 - t2;
  }
  ReportAgainstBaseline(state, "bare_window_ms", Ms(bare), "shared_form_ms", Ms(shared));
  const double iterations = static_cast<double>(state.iterations());
  const double filesMs = Ms(files) / iterations;
  state.counters["files_form_ms"] = filesMs;
  state.counters["shared_to_files"] = filesMs > 0 ? Ms(shared) / iterations / filesMs : 0;
  state.counters["files_read_mb"] = static_cast<double>(filesRead) / iterations / 1e6;
  state.counters["shared_read_mb"] = static_cast<double>(sharedRead) / iterations / 1e6;
  state.counters["base_mb"] = static_cast<double>(setup.BaseBytes()) / 1e6;
}
void BM_SharedStartupAgainstBareWindow(benchmark::State& state) {
  try {
    MeasureStartups(state);
  } catch (const BenchFailure& failure) {
    state.SkipWithError(failure.what());
  }
}
BENCHMARK(BM_SharedStartupAgainstBareWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
