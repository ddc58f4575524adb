// A long day at the form: many saves in one run of the program on a copy of the sample, across
// both sites of each region, with a change of region (Yes to saving) every 1,000 saves and Yes
// at the end. Every line must be in its region's BASE.DAT in order, every site's next number in
// BAG.DAT, the generation before in the .OLD files, and memory must not grow with the saves.
// BONARIX_SOAK_SAVES sets the number of saves (10,000 when unset; scripts/soak takes it as its
// argument).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/reliability/LabFiles.h"
#include "tests/reliability/RegionFiles.h"
#include "tests/reliability/SampleCopy.h"
#include "tests/reliability/SampleCycle.h"
#include "tests/reliability/Worker.h"
#include "tests/support/EntryBuilder.h"

namespace {

constexpr int kSavesPerRegion = 1000;
constexpr int kSavesPerSite = 250;
// How much the peak resident memory may grow from the 1,000th save to the last: a leak of a
// hundred bytes a save shows within 10,000 saves.
constexpr long kFlatKilobytes = 1024;

// The address sanitizer keeps freed memory in quarantine, so resident memory grows under it by
// design; the bound holds only for a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainBuild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainBuild = false;
#else
constexpr bool kPlainBuild = true;
#endif
#else
constexpr bool kPlainBuild = true;
#endif

// What the sample holds where the run makes its choices: each site with the first space the
// space chooser offers for it (whose first context is number 1), and the first three taxa and
// bones of the region's lists.
struct SoakSite {
  std::string code;
  long firstBag;
  std::string spaceCode;
  int spaceNo;
};
struct SoakRegion {
  std::string directory, prefix;
  SoakSite sites[2];
  int fish[3];
  int bones[3];
};
const SoakRegion kRegions[2] = {
    {kPacific,
     "PAC",
     {{"OTPT", 1235, "OTPT-01", 1}, {"KELP", 88, "KELP-01", 4}},
     {101, 111, 121},
     {1, 2, 3}},
    {kAtlantic,
     "ATL",
     {{"DUNH", 412, "DUNH-01", 1}, {"SAND", 57, "SAND-01", 3}},
     {111, 211, 311},
     {1, 2, 3}},
};

int SavesWanted() {
  const char* text = std::getenv("BONARIX_SOAK_SAVES");
  const int saves = text ? std::atoi(text) : 0;
  return saves > 0 ? saves : 10 * kSavesPerRegion;
}

/// Peak and current resident memory of this process, in kB.
struct Memory {
  long peak = 0, now = 0;
  static Memory Read() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
      if (key == "VmHWM:") status >> memory.peak;
      if (key == "VmRSS:") status >> memory.now;
    }
    return memory;
  }
};

/// Save i of the run: where it is made and what it records. The run changes region every
/// 1,000 saves (beginning at the first site) and site every 250.
struct PlannedSave {
  int region, site;
  bool changeRegion, changeSite;
  int fishLine, boneLine, bones;
};
PlannedSave Plan(int i) {
  PlannedSave save{};
  save.region = (i / kSavesPerRegion) % 2;
  save.site = (i % kSavesPerRegion / kSavesPerSite) % 2;
  save.changeRegion = i > 0 && i % kSavesPerRegion == 0;
  save.changeSite = !save.changeRegion && i % kSavesPerSite == 0;
  save.fishLine = i % 3;
  save.boneLine = (i / 3) % 3;
  save.bones = 1 + i % 9;
  return save;
}

/// Where a region's work stands: what the last Yes put in place, and the generation before.
struct Expected {
  std::string base, bag;  // BASE.DAT and BAG.DAT as the last Yes left them
  std::string baseOld, bagOld;
  std::string workingBase, workingBag;  // the same with the saves made since
  long next[2] = {};                    // each site's next bag number
  bool changed = false;

  explicit Expected(const SoakRegion& region) {
    const RegionFiles files = RegionFiles::Read(region.directory, region.prefix);
    base = workingBase = files.base.value_or("");
    bag = workingBag = files.bag.value_or("");
    baseOld = files.baseOld.value_or("");
    bagOld = files.bagOld.value_or("");
    for (int s = 0; s < 2; ++s) next[s] = region.sites[s].firstBag;
  }
  void Save(const SoakRegion& region, const PlannedSave& save) {
    const SoakSite& site = region.sites[save.site];
    // Made by the entry line's writer: the soak is about what survives many saves, and the
    // capture tests pin each line's bytes.
    workingBase += EntryBuilder()
                       .Space(site.spaceCode, site.spaceNo)
                       .Layer(1)
                       .Bone(region.bones[save.boneLine])
                       .Bones(save.bones)
                       .Taxon(region.fish[save.fishLine])
                       .Bag(static_cast<std::int32_t>(next[save.site]++))
                       .Line();
    workingBag = WithSiteBagNumber(workingBag, site.code, next[save.site]);
    changed = true;
  }
  void Placed() {
    if (!changed) return;
    baseOld = base;
    bagOld = bag;
    base = workingBase;
    bag = workingBag;
    changed = false;
  }
};

TEST(Soak, ManySavesAcrossSitesAndRegionsAreAllInPlaceAndMemoryStaysFlat) {
  const int saves = SavesWanted();
  SampleCopy sample;
  // Worked out after the run from the plan, so that the test's own memory does not grow with it.
  std::vector<Expected> expected = {Expected(kRegions[0]), Expected(kRegions[1])};
  long next[2][2];
  for (int r = 0; r < 2; ++r) {
    for (int s = 0; s < 2; ++s) next[r][s] = kRegions[r].sites[s].firstBag;
  }

  Worker worker(Worker::Log::TroubleOnly);
  worker.Start();
  Memory atFirstCount;
  for (int i = 0; i < saves && worker.FormOpen(); ++i) {
    const PlannedSave save = Plan(i);
    if (save.changeRegion) worker.ChangeRegion(save.region, save.site, 0);
    if (save.changeSite) worker.ChangeSite(save.site, 0);
    if (save.changeRegion || save.changeSite) worker.SelectLine(TDlgClient::IdLayerCombo, 0);
    worker.SelectLine(TDlgClient::IdFishCombo, save.fishLine);
    worker.SelectLine(TDlgClient::IdBoneCombo, save.boneLine);
    worker.PressNumber(save.bones);
    worker.Save();
    ASSERT_EQ(worker.Form().BagText.GetText(), std::to_string(++next[save.region][save.site]))
        << "save " << i + 1;
    if (i + 1 == kSavesPerRegion) atFirstCount = Memory::Read();
  }
  ASSERT_TRUE(worker.Actions().empty()) << worker.Transcript();
  ASSERT_TRUE(worker.FormOpen());
  const Memory atEnd = Memory::Read();
  worker.Exit();
  ASSERT_TRUE(worker.Actions().empty()) << worker.Transcript();
  EXPECT_FALSE(worker.FormOpen());

  for (int i = 0; i < saves; ++i) {
    const PlannedSave save = Plan(i);
    if (save.changeRegion) expected[1 - save.region].Placed();
    expected[save.region].Save(kRegions[save.region], save);
  }
  for (Expected& region : expected) region.Placed();
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(kRegions[r].prefix);
    const RegionFiles files = RegionFiles::Read(kRegions[r].directory, kRegions[r].prefix);
    EXPECT_TRUE(files.base == expected[r].base) << "BASE.DAT is not every saved line in order";
    EXPECT_EQ(files.bag, expected[r].bag);
    EXPECT_TRUE(files.baseOld == expected[r].baseOld) << "BASE.OLD is not the generation before";
    EXPECT_EQ(files.bagOld, expected[r].bagOld);
    EXPECT_TRUE(files.copies.empty());
  }

  std::printf(
      "soak: %d saves; peak resident memory %ld kB at %d saves, %ld kB at %d saves; "
      "resident now %ld kB and %ld kB\n",
      saves, atFirstCount.peak, kSavesPerRegion, atEnd.peak, saves, atFirstCount.now, atEnd.now);
  if (kPlainBuild) {
    EXPECT_LT(atEnd.peak - atFirstCount.peak, kFlatKilobytes) << "memory grows with the saves";
  }
  RecordProperty("saves", saves);
  RecordProperty("peak_kB_at_1000", static_cast<int>(atFirstCount.peak));
  RecordProperty("peak_kB_at_end", static_cast<int>(atEnd.peak));
}

}  // namespace
