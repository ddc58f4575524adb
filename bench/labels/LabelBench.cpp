// A bag label ready for the printer after a save, against the save alone, in the same run:
// the entry line appended and the bag number rewritten in the working copies (the baseline),
// then the label composed, drawn with its QR code and written as a PDF, as the label spooler's
// thread does it. Target: the label within 100 ms of the save (counter "label_ms"; reported,
// not asserted).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/AppendEntryLine.h"
#include "capture/BagFileUpdate.h"
#include "labels/BagLabel.h"
#include "labels/LabelPrinter.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "labels_bench: %s\n", what);
  std::exit(1);
}

const char* const kSiteLine = "1      OTPT Otter Point                                 1235\r\n";

LabelNames Names() {
  LabelNames names;
  names.regionCode = "PAC";
  names.regionName = "Pacific coast";
  names.siteCode = "OTPT";
  names.siteName = "Otter Point";
  names.layerName = "Shell midden, upper";
  names.taxonName = "Oncorhynchus kisutch, coho salmon";
  names.boneName = "Cleithrum";
  return names;
}

void BM_LabelAfterSave(benchmark::State& state) {
  BenchDirectory dir("bonarix-labels-bench");
  if (!dir.Made()) Fail("no temporary directory");
  const std::string base = dir.File("delme.dat");
  const std::string bag = dir.File("delme.bag");
  if (!WriteBytes(base, "Database\r\n") ||
      !WriteBytes(bag, std::string("Sites\r\n1\r\n") + kSiteLine)) {
    Fail("cannot write the working copies");
  }
  Bag site;
  site.Parse(kSiteLine, kDefaultNameWidth);
  EntryLine entry;
  entry.spaceCode = "OTPT-01";
  entry.spaceNumber = 1;
  entry.layerNumber = 1;
  entry.boneNumber = 10;
  entry.bonesCount = 3;
  entry.taxonNumber = 302;
  LabelSettings settings;
  settings.Print = true;
  settings.Printer = "pdf:" + dir.Path();
  const LabelNames names = Names();

  BenchClock::duration save{}, label{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    entry.bagNumber = site.BagNumber();
    const std::string line = FormatEntryLine(entry);
    if (!AppendEntryLine(base, line)) Fail("the entry was not appended");
    BagFileUpdate update;
    if (!update.Open(bag, kDefaultNameWidth)) Fail("the bag copy did not open");
    site.NextBagNumber();
    if (update.Prepare(site.Number(), site.Code(), site.BagNumber()) !=
            BagFileUpdate::Result::Done ||
        update.Write() != BagFileUpdate::Result::Done) {
      Fail("no bag rewrite");
    }
    const auto t1 = BenchClock::now();
    const auto composed = ComposeLabel(line, names, "2026-12-22");
    if (!composed || !PrintLabel(*composed, settings).empty()) Fail("the label was not written");
    const auto t2 = BenchClock::now();
    save += t1 - t0;
    label += t2 - t1;
  }
  ReportAgainstBaseline(state, "save_ms", Ms(save), "label_ms", Ms(label));
}
BENCHMARK(BM_LabelAfterSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
