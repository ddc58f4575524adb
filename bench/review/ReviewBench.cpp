// "Review entries" opening on a working copy of many entries, against a raw read of the same
// file in the same run, as the window opens it through the run's FileStore: this run's entries
// and the count of the earlier lines (one index of line offsets), the region's names, the
// window with its row list over this run's and the earlier lines, and the first rows' texts
// resolved. Target:
// under 300 ms for 1,000,000 entries (counter "open_ms"; reported, not asserted), with memory
// flat in the count: "rss_growth_mb" is what the opening added, the index's 8 bytes a line
// and nothing per row.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/FileStore.h"
#include "capture/ReviewDialogRows.h"
#include "capture/ReviewNames.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TRowList.h"
#include "refdata/EntryLine.h"
#include "refdata/NameWidth.h"
#include "resources/Resources.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "review_bench: %s\n", what);
  std::exit(1);
}

// The region's reference files: 500 taxa and bones, one space with three contexts, one site.
void WriteRegion(const BenchDirectory& dir) {
  std::string taxa = "Taxa\r\n500\r\n", bones = "Bones\r\n500\r\n";
  for (int n = 1; n <= 500; ++n) {
    char line[128];
    std::snprintf(line, sizeof line, "%-40s %4d %4d\r\n", ("Taxon " + std::to_string(n)).c_str(), n,
                  1);
    taxa += line;
    std::snprintf(line, sizeof line, "%4d %-40s\r\n", n, ("Bone " + std::to_string(n)).c_str());
    bones += line;
  }
  std::string spaces = "Spaces\r\n1\r\n   5 OTPT-01 Square one\r\n3\r\n";
  for (int n = 1; n <= 3; ++n) {
    char line[64];
    std::snprintf(line, sizeof line, "%4d %-40s\r\n", n, ("Layer " + std::to_string(n)).c_str());
    spaces += line;
  }
  const std::string sites =
      "Sites\r\n1\r\n1      OTPT Otter Point                                 1235\r\n";
  if (!WriteBytes(dir.File("PACFISH.DAT"), taxa) || !WriteBytes(dir.File("PACANAT.DAT"), bones) ||
      !WriteBytes(dir.File("PACEQUIV.DAT"), spaces) || !WriteBytes(dir.File("PACBAG.DAT"), sites)) {
    Fail("cannot write the region's files");
  }
}

// A user whom the store never needs to tell anything.
class SilentUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view, Icon, Buttons) override {
    std::fprintf(stderr, "review_bench: asked %.*s\n", static_cast<int>(text.size()), text.data());
    std::exit(1);
  }
  void ReportError(std::string_view message) override { FatalError(message); }
  void FatalError(std::string_view message) override {
    std::fprintf(stderr, "review_bench: %.*s\n", static_cast<int>(message.size()), message.data());
    std::exit(1);
  }
};

// Resident memory now, in KiB.
long RssKb() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_OpenReview(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchDirectory dir("bonarix-review-bench");
  if (!dir.Made()) Fail("no temporary directory");
  WriteRegion(dir);
  EntryLine entry;
  entry.spaceCode = "OTPT-01";
  entry.spaceNumber = 5;
  entry.layerNumber = 2;
  entry.bonesCount = 3;
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    entry.boneNumber = i % 500 + 1;
    entry.taxonNumber = i % 499 + 1;
    entry.bagNumber = i % 999999 + 1;
    bytes += FormatEntryLine(entry);
  }
  // The region's database holds all but the last 50 entries, which this run saves.
  constexpr int kRunEntries = 50;
  if (!WriteBytes(dir.File("PACBASE.DAT"),
                  bytes.substr(0, bytes.size() - std::size_t{kRunEntries} * 45))) {
    Fail("cannot write the database");
  }
  bytes = std::string();
  const std::string work = dir.File("delme.dat");
  Region region;
  region.Parse("PAC=Pacific," + dir.Path() + "/", kDefaultNameWidth);
  SilentUser user;
  FileStore store(user, region, kDefaultNameWidth);
  if (store.OpenRun() != RunOpened::Made) Fail("no run");
  Bag site;
  site.Parse("1      OTPT Otter Point                                 1235", kDefaultNameWidth);
  for (int i = count - kRunEntries + 1; i <= count; ++i) {
    entry.boneNumber = i % 500 + 1;
    entry.taxonNumber = i % 499 + 1;
    entry.bagNumber = site.BagNumber();
    if (!store.TakeBagNumber(site) || !store.AddEntry(FormatEntryLine(entry))) Fail("no save");
    site.NextBagNumber();
    if (!store.AdvanceCounter(site)) Fail("no counter");
  }
  const long rssBefore = RssKb();
  long growth = 0;
  BenchClock::duration raw{}, open{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    if (RawRead(work) < 0) Fail("raw read failed");
    const auto t1 = BenchClock::now();
    const std::optional<ReviewNames> names = ReviewNames::Read(
        [&](std::string_view name) { return TextReader(dir.File("PAC" + std::string(name))); },
        kDefaultNameWidth, nullptr);
    ReviewRows entries(store);
    if (!names || !entries.Read()) Fail("no entries");
    TDialog window(nullptr, DialogResource(ReviewTemplateId));
    TRowList rows(&window, 150);
    if (!window.Create()) Fail("no window");
    rows.SetRows(entries.Count(ReviewRows::Earlier::Shown), [&](int row) {
      const std::optional<std::string> line = entries.Line(row);
      return line ? ReviewRowText(*line, *names) : std::string();
    });
    // This run's rows and the newest earlier ones.
    for (int row = 0; row < kRunEntries + 20; ++row) benchmark::DoNotOptimize(rows.GetString(row));
    const auto t2 = BenchClock::now();
    growth = std::max(growth, RssKb() - rssBefore);
    raw += t1 - t0;
    open += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "open_ms", Ms(open));
  state.counters["rss_growth_mb"] = static_cast<double>(growth) / 1024.0;
}
BENCHMARK(BM_OpenReview)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
