// The capture form's start-up to a ready form, and one taxon selection, on a large generated
// region, each against a raw read of the files it reads in the same run. Targets: start-up
// under 0.5 s, a selection under 30 ms (reported, not asserted); the ratio counters show how
// far the reading is from the cost of the bytes alone. And the start-up, the form then shown,
// against a bare Qt window shown with a combo box given the same 20,000 taxon names
// (QComboBox::addItems, the names made beforehand): target at most 0.5x, so the whole form,
// every file it reads included, costs no more than half of what Qt's own box takes for its list.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/TDlgClient.h"
#include "platform/files/ExecutablePath.h"
#include "refdata/EntryLine.h"
#include "resources/Resources.h"

namespace {

constexpr int kTaxa = 20000;
constexpr int kBones = 2000;
constexpr int kSites = 5000;
constexpr int kSpaces = 2000;
constexpr int kLayersPerSpace = 20;
constexpr int kFamilies = 300;
constexpr int kMethods = 12;
constexpr int kEntries = 5000;

void Fail(const char* what) {
  std::fprintf(stderr, "startup_bench: %s\n", what);
  std::exit(1);
}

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

// A region of the given size (name width 40, CR LF), its profile beside a pretend executable;
// the remembered site and space are the last of their files, the remembered taxon in the middle.
class LargeRegion {
 public:
  LargeRegion() {
    if (!temp_.Made()) Fail("no temporary directory");
    const std::string data = root_ + "/data/";
    std::filesystem::create_directory(data);
    const std::string prefix = data + "BIG";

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
      sites += Printed("%-6d S%03d Site %-35d", i, i % 1000, i) + Printed("%7d\r\n", 100 + i);
    Write(prefix + "BAG.DAT", sites);

    std::string spaces = "Spaces\r\n" + std::to_string(kSpaces) + "\r\n";
    for (int i = 1; i <= kSpaces; ++i) {
      spaces += Printed("%-4dX%06d Space %d\r\n", i, i, i);
      spaces += std::to_string(kLayersPerSpace) + "\r\n";
      for (int j = 1; j <= kLayersPerSpace; ++j) spaces += Printed("%-3d Layer %d\r\n", j, j);
    }
    Write(prefix + "EQUIV.DAT", spaces);

    std::string entries;
    for (int i = 1; i <= kEntries; ++i)
      entries += FormatEntryLine(EntryLine{"X000001", 1, i % 20 + 1, i % 2000 + 1, 1, 301, 1234});
    Write(prefix + "BASE.DAT", entries);

    Write(root_ + "/BONARIX.RUV",
          "[Fishes]\r\nNameWidth=40\r\nLastRegion=BIG\r\nBagColour=255,255,0,0,0,127,0,0,63\r\n"
          "LastSite=" +
              std::to_string(kSites) + "\r\nLastSpace=" + std::to_string(kSpaces) +
              "\r\nLastLayer=7\r\nLastFish=" + std::to_string(kTaxa / 2) +
              "\r\nLastBone=3\r\nLastBones=2\r\n[Regions]\r\nBIG=Benchmark region," + data +
              "\r\n");
    SetExecutablePathForTests(root_ + "/bonarix");
    files_ = {root_ + "/BONARIX.RUV", prefix + "BASE.DAT", prefix + "BAG.DAT",
              prefix + "FISH.DAT",    prefix + "ANAT.DAT", prefix + "BAG.DAT",
              prefix + "EQUIV.DAT",   prefix + "EQUIV.DAT"};
    details_ = {prefix + "FISH.DAT", prefix + "TAX.DAT", prefix + "CATCH.DAT"};
    files_.insert(files_.end(), details_.begin(), details_.end());
  }
  ~LargeRegion() { SetExecutablePathForTests(std::string()); }

  /// The files start-up reads, in its order (a file read twice is listed twice).
  const std::vector<std::string>& StartupFiles() const { return files_; }
  /// The files one taxon selection reads.
  const std::vector<std::string>& DetailFiles() const { return details_; }

 private:
  BenchDirectory temp_{"startup-bench"};
  const std::string& root_ = temp_.Path();
  std::vector<std::string> files_;
  std::vector<std::string> details_;
};

const LargeRegion& Region() {
  static const LargeRegion region;
  return region;
}

long RawRead(const std::vector<std::string>& paths) {
  long total = 0;
  for (const std::string& path : paths) {
    const long n = ::RawRead(path);
    if (n < 0) Fail("a generated file is missing");
    total += n;
  }
  return total;
}

std::unique_ptr<TDlgClient> ReadyForm() {
  auto form = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
  if (!form->Create() || form->SpaceCode.GetText().empty()) Fail("the form did not get ready");
  return form;
}

using Clock = BenchClock;

void Report(benchmark::State& state, Clock::duration raw, Clock::duration form) {
  ReportAgainstBaseline(state, "raw_ms", Ms(raw), "form_ms", Ms(form));
}

// Construction, the whole SetupWindow, and the form's end (its window destroyed).
void BM_StartupToReadyForm(benchmark::State& state) {
  Region();
  Clock::duration raw{}, form{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(RawRead(Region().StartupFiles()));
    const auto t1 = Clock::now();
    ReadyForm();
    const auto t2 = Clock::now();
    raw += t1 - t0;
    form += t2 - t1;
  }
  Report(state, raw, form);
}
BENCHMARK(BM_StartupToReadyForm)->Unit(benchmark::kMillisecond);

// A ready form shown on the screen, then its end.
void ShownForm() {
  const std::unique_ptr<TDlgClient> form = ReadyForm();
  form->GetWidget()->show();
  QCoreApplication::processEvents();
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

// The start-up as above against the bare window, each once in every iteration.
void BM_StartupAgainstBareWindow(benchmark::State& state) {
  Region();
  QStringList names;
  for (int i = 1; i <= kTaxa; ++i) names.append(QString::fromLatin1(TaxonName(i).c_str()));
  Clock::duration bare{}, form{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    BareWindow(names);
    const auto t1 = Clock::now();
    ShownForm();
    const auto t2 = Clock::now();
    bare += t1 - t0;
    form += t2 - t1;
  }
  ReportAgainstBaseline(state, "bare_window_ms", Ms(bare), "form_ms", Ms(form));
}
BENCHMARK(BM_StartupAgainstBareWindow)->Unit(benchmark::kMillisecond);

// One selection of a taxon in the ready form: FISH.DAT, TAX.DAT and CATCH.DAT reread.
void BM_ShowTaxonDetails(benchmark::State& state) {
  const std::unique_ptr<TDlgClient> ready = ReadyForm();
  Clock::duration raw{}, form{};
  std::int32_t taxon = 1;
  for (auto _ : state) {
    taxon = taxon % kTaxa + 997;  // wander over the file, late taxa included
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(RawRead(Region().DetailFiles()));
    const auto t1 = Clock::now();
    // As the user chooses it: taxon i is the list's line i - 1.
    ready->SelectLine(TDlgClient::IdFishCombo, taxon - 1);
    if (ready->FamilyText.GetText().empty()) Fail("taxon details failed");
    const auto t2 = Clock::now();
    raw += t1 - t0;
    form += t2 - t1;
  }
  Report(state, raw, form);
}
BENCHMARK(BM_ShowTaxonDetails)->Unit(benchmark::kMillisecond);

}  // namespace
