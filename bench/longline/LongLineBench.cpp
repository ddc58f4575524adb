// The tools on files a lab did not mean to write: bonarix-export, run as a lab runs it (a
// separate process writing to /dev/null), over a region whose TAX.DAT holds one line of 20 MB
// (or of 100 MB), against a raw read of that TAX.DAT in the same iteration (counter "ratio":
// the export reads the file once, piece by piece, so it should stay within a small multiple of
// the read, and grow with the line, not with its square); its peak resident memory (peak_kb)
// should not grow with the line. And the region look-up of --all over a profile of 12,000
// regions, against a raw read of the profile: the profile is read once, not once a region.
// The files are generated in a fresh temporary directory and removed at the end of the run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "refdata/EntryLine.h"
#include "tools/ArgumentList.h"
#include "tools/RegionFiles.h"

namespace {

constexpr int kWidth = 40;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (!WriteBytes(path, bytes)) std::abort();
}

// A region "LNG" of one record a file and one entry, whose TAX.DAT ends in one line of
// megabytes characters that its count reaches, so the export's walk reads it to its end.
class LongLineRegion {
 public:
  explicit LongLineRegion(long megabytes) {
    if (!temp_.Made()) std::abort();
    WriteFile(dir_ + "LNGFISH.DAT", "Taxa\r\n1\r\n" + Padded("Cod", kWidth) + " 1    1\r\n");
    WriteFile(dir_ + "LNGANAT.DAT", "Bones\r\n1\r\n" + Padded("1", 5) + "Dentary\r\n");
    WriteFile(dir_ + "LNGTAX.DAT",
              "Families\r\n999999\r\n" + Padded("Gadidae", kWidth) + " " + Padded("1", 5) +
                  "1\r\n" + std::string(static_cast<std::size_t>(megabytes) << 20, 'x') + "\r\n");
    WriteFile(dir_ + "LNGCATCH.DAT", "Methods\r\n1\r\n" + Padded("Line", kWidth) + " 1\r\n");
    WriteFile(dir_ + "LNGEQUIV.DAT", "Spaces\r\n1\r\n" + Padded("1", 4) + Padded("S1-A", 8) +
                                         "Trench\r\n1\r\n" + Padded("1", 4) + "Midden\r\n");
    WriteFile(dir_ + "LNGBAG.DAT", "Sites\r\n1\r\n" + Padded("1", 7) + Padded("S1-", 5) +
                                       Padded("Site", kWidth) + "       2\r\n");
    EntryLine entry;
    entry.spaceCode = "S1-A";
    entry.spaceNumber = 1;
    entry.layerNumber = 1;
    entry.boneNumber = 1;
    entry.bonesCount = 1;
    entry.taxonNumber = 1;
    entry.bagNumber = 1;
    WriteFile(dir_ + "LNGBASE.DAT", FormatEntryLine(entry));
  }
  const std::string& Directory() const { return dir_; }
  std::string TaxFile() const { return dir_ + "LNGTAX.DAT"; }

 private:
  BenchDirectory temp_{"longline-bench"};
  const std::string dir_ = temp_.Path() + "/";
};

struct Child {
  double ms = 0;
  long peakKb = 0;
};

// Runs argv with its output and errors sent to /dev/null; its time and peak resident memory.
// Any exit status but 0 aborts: the run did not export its entry.
Child Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = BenchClock::now();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::abort();
  Child child;
  child.ms = Ms(BenchClock::now() - start);
  child.peakKb = usage.ru_maxrss;
  return child;
}

void BM_ExportLongTaxLineAgainstRawRead(benchmark::State& state) {
  const LongLineRegion region(state.range(0));
  const std::vector<std::string> words = {BONARIX_EXPORT, region.Directory(), "LNG"};
  double readMs = 0;
  double exportMs = 0;
  long peakKb = 0;
  for (auto _ : state) {
    const auto start = BenchClock::now();
    if (RawRead(region.TaxFile()) < 0) std::abort();
    readMs += Ms(BenchClock::now() - start);
    const Child run = Run(words);
    exportMs += run.ms;
    peakKb = std::max(peakKb, run.peakKb);
    state.SetIterationTime(run.ms / 1000);
  }
  ReportAgainstBaseline(state, "read_ms", readMs, "export_ms", exportMs);
  state.counters["peak_kb"] = static_cast<double>(peakKb);
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ExportLongTaxLineAgainstRawRead)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_AllRegionsOfALargeProfileAgainstRawRead(benchmark::State& state) {
  BenchDirectory temp("longline-bench");
  if (!temp.Made()) std::abort();
  const std::string profile = temp.File("BONARIX.RUV");
  std::string bytes = "[Fishes]\r\nNameWidth=40\r\n[Regions]\r\n";
  for (long i = 0; i < state.range(0); ++i) {
    bytes += "R" + std::to_string(i) + "=Region " + std::to_string(i) + ",data/\r\n";
  }
  WriteFile(profile, bytes);
  ArgumentList arguments;
  arguments.options["profile"] = profile;
  double readMs = 0;
  double lookupMs = 0;
  for (auto _ : state) {
    const auto start = BenchClock::now();
    if (RawRead(profile) < 0) std::abort();
    const auto read = BenchClock::now();
    const std::vector<RegionLookup> lookups = LocateAllRegions(arguments);
    const auto looked = BenchClock::now();
    if (static_cast<long>(lookups.size()) != state.range(0)) std::abort();
    readMs += Ms(read - start);
    lookupMs += Ms(looked - read);
    state.SetIterationTime(Ms(looked - read) / 1000);
  }
  ReportAgainstBaseline(state, "read_ms", readMs, "lookup_ms", lookupMs);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllRegionsOfALargeProfileAgainstRawRead)
    ->Arg(12000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
