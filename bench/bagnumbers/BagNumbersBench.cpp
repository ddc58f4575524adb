// The numbers in use on a region whose BASE.DAT holds 1,000,000 entries, each against a raw
// read of that BASE.DAT in the same run:
// - the capture form's start-up to a ready form (the working copies made, the highest bag
//   number per site read from the database copy, the lists loaded); target under 0.2 s;
// - the index alone (the part of the start-up that reads every entry line);
// - a change of site through both choosers (answered through the test seam), the new site's
//   counter checked against the numbers in use; target under 0.2 s, and no reread of the
//   database (its ratio stays far below 1).
// Reported, not asserted; the data are generated in a fresh temporary directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/TDlgClient.h"
#include "capture/UsedBagNumbers.h"
#include "platform/files/ExecutablePath.h"
#include "platform/ui/UiScript.h"
#include "refdata/EntryLine.h"
#include "resources/Resources.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kSites = 200;
constexpr int kSpacesPerSite = 5;
constexpr int kPickList = 137;  // the list box of the pick-list template
constexpr int kOk = 1;

void Fail(const char* what) {
  std::fprintf(stderr, "bagnumbers_bench: %s\n", what);
  std::exit(1);
}

void Write(const std::string& path, const std::string& bytes) {
  if (!WriteBytes(path, bytes)) Fail("cannot write the generated region");
}

std::string SiteCode(int site) {
  char code[8];
  std::snprintf(code, sizeof code, "S%03d", site);
  return code;
}

// Name width 40, CR LF; site i has the code S<i> and spaces S<i>A to S<i>E; the entries are
// spread over every space, and each site's counter stands just past its highest entry, so that
// a ready form asks nothing.
class LargeRegion {
 public:
  LargeRegion() {
    if (!temp_.Made()) Fail("no temporary directory");
    const std::string data = temp_.Path() + "/data/";
    std::filesystem::create_directory(data);
    const std::string prefix = data + "BIG";
    char record[120];
    std::snprintf(record, sizeof record, "Taxa\r\n1\r\n%-40s %4d %4d\r\n", "Cod", 1, 10);
    Write(prefix + "FISH.DAT", record);
    Write(prefix + "ANAT.DAT", "Elements\r\n1\r\n1    Dentary\r\n");
    std::snprintf(record, sizeof record, "Families\r\n1\r\n%-40s %4d %4d\r\n", "Gadidae", 10, 1);
    Write(prefix + "TAX.DAT", record);
    std::snprintf(record, sizeof record, "Methods\r\n1\r\n%-40s %4d\r\n", "Line", 1);
    Write(prefix + "CATCH.DAT", record);

    std::string entries;
    entries.reserve(static_cast<size_t>(kEntries) * 45);
    long highest[kSites + 1] = {};
    for (int i = 0; i < kEntries; ++i) {
      const int site = i % kSites + 1;
      const int space = i / kSites % kSpacesPerSite;
      const long bag = i / kSites + 1;
      highest[site] = bag;
      // Padded to seven, as the form writes a space code of EQUIV.DAT.
      const std::string code = SiteCode(site) + static_cast<char>('A' + space) + "  ";
      entries += FormatEntryLine(
          EntryLine{code, site * 10 + space, 1, 1, 2, 1, static_cast<std::int32_t>(bag)});
    }
    Write(prefix + "BASE.DAT", entries);
    base_ = prefix + "BASE.DAT";

    std::string sites = "Sites\r\n" + std::to_string(kSites) + "\r\n";
    std::string spaces = "Spaces\r\n" + std::to_string(kSites * kSpacesPerSite) + "\r\n";
    for (int site = 1; site <= kSites; ++site) {
      char line[120];
      std::snprintf(line, sizeof line, "%-6d %s Site %-35d %6ld\r\n", site, SiteCode(site).c_str(),
                    site, highest[site] + 1);
      sites += line;
      for (int space = 0; space < kSpacesPerSite; ++space) {
        std::snprintf(line, sizeof line,
                      "%-4d%s%c   Space %d\r\n3\r\n1   Topsoil\r\n2   Midden\r\n"
                      "3   Sand\r\n",
                      site * 10 + space, SiteCode(site).c_str(), 'A' + space, site * 10 + space);
        spaces += line;
      }
    }
    Write(prefix + "BAG.DAT", sites);
    Write(prefix + "EQUIV.DAT", spaces);
    Write(temp_.Path() + "/BONARIX.RUV",
          "[Fishes]\r\nNameWidth=40\r\nLastRegion=BIG\r\nLastSite=1\r\nLastSpace=10\r\n"
          "LastLayer=1\r\nLastFish=1\r\nLastBone=1\r\nLastBones=2\r\n[Regions]\r\nBIG=Benchmark "
          "region," +
              data + "\r\n");
    SetExecutablePathForTests(temp_.Path() + "/bonarix");
  }
  ~LargeRegion() { SetExecutablePathForTests(std::string()); }

  const std::string& Base() const { return base_; }

 private:
  BenchDirectory temp_{"bagnumbers-bench"};
  std::string base_;
};

const LargeRegion& Region() {
  static const LargeRegion region;
  return region;
}

using Clock = BenchClock;

std::unique_ptr<TDlgClient> ReadyForm() {
  auto form = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
  if (!form->Create() || form->SpaceCode.GetText().empty()) Fail("the form did not get ready");
  return form;
}

// Its working copies deleted (nothing was saved), so that the next start finds none to move
// aside.
void Drop(std::unique_ptr<TDlgClient>& form) {
  if (!form->CloseWorkingFiles()) Fail("the working copies could not be dropped");
  form.reset();
}

void BM_StartupOnAMillionEntries(benchmark::State& state) {
  Region();
  Clock::duration raw{}, startup{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (RawRead(Region().Base()) < 0) Fail("BASE.DAT is missing");
    const auto t1 = Clock::now();
    std::unique_ptr<TDlgClient> form = ReadyForm();
    const auto t2 = Clock::now();
    Drop(form);
    raw += t1 - t0;
    startup += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "startup_ms", Ms(startup));
}
BENCHMARK(BM_StartupOnAMillionEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the start-up that is the index: the sites of BAG.DAT, then every entry line.
void BM_IndexOfAMillionEntries(benchmark::State& state) {
  Region();
  const std::string bag = Region().Base().substr(0, Region().Base().size() - 8) + "BAG.DAT";
  Clock::duration raw{}, index{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (RawRead(Region().Base()) < 0) Fail("BASE.DAT is missing");
    const auto t1 = Clock::now();
    std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(bag, kDefaultNameWidth);
    if (!used || !used->NoteDatabase(Region().Base())) Fail("the index could not be read");
    benchmark::DoNotOptimize(used->Highest("S001"));
    const auto t2 = Clock::now();
    raw += t1 - t0;
    index += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "index_ms", Ms(index));
}
BENCHMARK(BM_IndexOfAMillionEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

UiScript::DialogHandler Choose(int line) {
  return [line](TDialog& dialog) {
    dialog.SelectLine(kPickList, line);
    dialog.PressButton(kOk);
  };
}

// "Change S&ite" to one of two sites far apart in the file, in turn: the site chooser, the
// space chooser, the counter against the numbers in use.
void BM_ChangeOfSite(benchmark::State& state) {
  Region();
  std::unique_ptr<TDlgClient> form = ReadyForm();
  Clock::duration raw{}, change{};
  int site = 0;
  for (auto _ : state) {
    site = site == kSites - 1 ? 0 : kSites - 1;
    const auto t0 = Clock::now();
    if (RawRead(Region().Base()) < 0) Fail("BASE.DAT is missing");
    const auto t1 = Clock::now();
    {
      UiScript script;
      script.HandleDialog(Choose(site)).HandleDialog(Choose(0));
      form->PressButton(TDlgClient::IdChangeSite);
    }
    const auto t2 = Clock::now();
    if (form->SiteCode.GetText() != SiteCode(site + 1)) Fail("the site did not change");
    raw += t1 - t0;
    change += t2 - t1;
  }
  Drop(form);
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "change_ms", Ms(change));
}
BENCHMARK(BM_ChangeOfSite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
