// The file work of a session, each against a baseline in the same run:
// - making the working copy of a 200 MB BASE.DAT with CopyToEndOfData, against a plain `cp`
//   of the same file (counter "ratio", target within 1.5x);
// - one save on a BAG.DAT of 100,000 sites whose site is the last: the entry line appended and
//   the bag number rewritten in place, against a raw read of the bag file (time per save).
// The data are generated in a fresh temporary directory and removed at the end of the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/AppendEntryLine.h"
#include "capture/BagFileUpdate.h"
#include "capture/CopyToEndOfData.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"

namespace {

constexpr long kBaseBytes = 200L * 1000 * 1000;
constexpr int kSites = 100000;

std::string SiteLine(int number, const std::string& code, long bag) {
  char line[128];
  std::snprintf(line, sizeof line, "%-6d %-4.4s %-40.40s %6ld\r\n", number, code.c_str(),
                ("Site " + std::to_string(number)).c_str(), bag);
  return line;
}

class Data {
 public:
  Data() {
    if (!dir_.Made()) std::abort();
    WriteBase();
    WriteBag();
  }
  std::string Path(const char* name) const { return dir_.File(name); }
  const std::string& LastSiteLine() const { return lastSite_; }

 private:
  void WriteBase() {
    std::string block;
    for (int i = 0; block.size() < (1 << 20); ++i) {
      block += FormatEntryLine(
          EntryLine{"WN12A  ", i % 9000, i % 40, i % 700, i % 9 + 1, i % 3000, i % 99999 + 1});
    }
    std::FILE* out = std::fopen(Path("BASE.DAT").c_str(), "wb");
    if (out == nullptr) std::abort();
    for (long written = 0; written < kBaseBytes; written += static_cast<long>(block.size())) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) std::abort();
    }
    std::fputc(26, out);  // the end-of-data mark an old editor leaves
    if (std::fclose(out) != 0) std::abort();
  }
  void WriteBag() {
    std::FILE* out = std::fopen(Path("delme.bag").c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fprintf(out, "Sites of the benchmark region\r\n%d\r\n", kSites);
    for (int i = 1; i <= kSites; ++i) {
      // Codes repeat every 1000 sites, except the last site's, so the search runs to the end.
      const std::string code = i == kSites ? "LAST" : "S" + std::to_string(i % 1000);
      const std::string line = SiteLine(i, code, 1000);
      std::fputs(line.c_str(), out);
      lastSite_ = line;
    }
    if (std::fclose(out) != 0) std::abort();
    lastSite_.resize(lastSite_.size() - 2);  // as the text-mode readers hand it over
  }

  BenchDirectory dir_{"copy-bench"};
  std::string lastSite_;
};

const Data& Files() {
  static const Data data;
  return data;
}

void PlainCp(const std::string& from, const std::string& to) {
  const std::string command = "cp '" + from + "' '" + to + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

using Clock = BenchClock;

// Both copies in each iteration, so the ratio compares like with like in the same conditions.
void BM_CopyToEndOfDataOverCp(benchmark::State& state) {
  const Data& data = Files();
  Clock::duration cp{}, copy{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PlainCp(data.Path("BASE.DAT"), data.Path("cp.dat"));
    const auto t1 = Clock::now();
    if (CopyToEndOfData(data.Path("BASE.DAT"), data.Path("delme.dat")) != 0) std::abort();
    const auto t2 = Clock::now();
    cp += t1 - t0;
    copy += t2 - t1;
  }
  ReportAgainstBaseline(state, "cp_ms", Ms(cp), "copy_ms", Ms(copy));
  state.SetBytesProcessed(state.iterations() * kBaseBytes);
}
BENCHMARK(BM_CopyToEndOfDataOverCp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One save as the form makes it: append the entry line, then open the bag copy, advance the
// site (the last in the file) and rewrite its line, checked.
void BM_SaveOnLastOfManySites(benchmark::State& state) {
  const Data& data = Files();
  const std::string base = data.Path("delme.dat");
  const std::string bag = data.Path("delme.bag");
  Bag site;
  site.Parse(data.LastSiteLine().c_str(), kDefaultNameWidth);
  EntryLine entry;
  entry.spaceCode = "WN12A";
  entry.spaceNumber = 3;
  entry.layerNumber = 12;
  entry.boneNumber = 45;
  entry.bonesCount = 2;
  entry.taxonNumber = 301;
  Clock::duration raw{}, save{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (RawRead(bag) < 0) std::abort();
    const auto t1 = Clock::now();
    entry.bagNumber = site.BagNumber();
    if (!AppendEntryLine(base, FormatEntryLine(entry))) std::abort();
    BagFileUpdate update;
    if (!update.Open(bag, kDefaultNameWidth)) std::abort();
    if (update.Prepare(site.Number(), site.Code(), site.BagNumber() + 1) !=
        BagFileUpdate::Result::Done)
      std::abort();
    site.NextBagNumber();
    if (update.Write() != BagFileUpdate::Result::Done) std::abort();
    const auto t2 = Clock::now();
    raw += t1 - t0;
    save += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "save_ms", Ms(save));
}
BENCHMARK(BM_SaveOnLastOfManySites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
