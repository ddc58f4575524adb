// The checked rewrite of a site's bag number over arbitrary bag files, sites, bag numbers and
// name widths, and the entry line read back.
//
// Invariants: a rewrite that is not ready writes nothing; one that is changes bytes only inside
// the site's line and keeps the file's length, and afterwards the file read as the program reads
// BAG.DAT (text mode, rule B) holds exactly one line of the site, reading as its number, its
// code and the new bag number. Any entry line the program writes reads back with its bag number
// and its space code.

#include <cstdint>
#include <optional>
#include <string>

#include "capture/BagFileUpdate.h"
#include "platform/files/TextReader.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteWalk.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/TempFolder.h"

namespace {

// Bag files as a lab's editor leaves them: no Ctrl-Z inside (text mode would end the data
// there) and lines well under the 999-byte limit of one read.
std::string AsBagFile(std::string_view bytes) {
  std::string file;
  std::size_t lineLength = 0;
  for (char c : bytes) {
    if (c == 0x1A) continue;
    if (c != '\n' && ++lineLength > 200) continue;
    if (c == '\n') lineLength = 0;
    file += c;
  }
  return file;
}

void CheckEntryLine(FuzzInput& input) {
  const std::string written(input.Take(input.Byte() % 9));
  EntryLine entry;
  entry.spaceCode = written;
  entry.spaceNumber = input.Int32();
  entry.layerNumber = input.Int32();
  entry.boneNumber = input.Int32();
  entry.bonesCount = input.Int32();
  entry.taxonNumber = input.Int32();
  entry.bagNumber = input.Int32();
  const std::string line = FormatEntryLine(entry);
  std::string code = CString(written).substr(0, 7);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!code.empty() && blank(code.back())) code.pop_back();
  while (!code.empty() && blank(code.front())) code.erase(0, 1);
  const std::optional<EntryLine> read = ParseEntryLine(line);
  Require(read.has_value(), "an entry line the program writes reads as an entry");
  Require(read->spaceCode == code, "an entry line reads back its space code");
  Require(read->spaceNumber == entry.spaceNumber && read->layerNumber == entry.layerNumber &&
              read->boneNumber == entry.boneNumber && read->bonesCount == entry.bonesCount &&
              read->taxonNumber == entry.taxonNumber && read->bagNumber == entry.bagNumber,
          "an entry line reads back its six numbers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  CheckEntryLine(input);

  const auto width = static_cast<std::int32_t>(input.Byte() % 64);
  const std::int32_t siteNumber = input.Byte() % 4 == 0 ? input.Int32() : input.Byte() % 10;
  const std::string siteCode = CString(input.Take(input.Byte() % 5));
  const std::int32_t bagNumber = input.Byte() % 2 == 0 ? input.Int32() : input.Byte() * 1001;
  const std::string before = AsBagFile(input.Rest());

  const std::string path = TempFolder() / "delme.bag";
  WriteFileBytes(path, before);
  BagFileUpdate update;
  Require(update.Open(path, width), "the bag copy opens");
  const BagFileUpdate::Result prepared = update.Prepare(siteNumber, siteCode, bagNumber);
  Require(prepared != BagFileUpdate::Result::OpenFailed &&
              prepared != BagFileUpdate::Result::WriteFailed,
          "a readable file is read through");
  const BagFileUpdate::Result written = update.Write();
  std::string after;
  Require(ReadFileBytes(path, after), "the bag copy reads back");
  if (prepared != BagFileUpdate::Result::Done) {
    Require(written == BagFileUpdate::Result::OpenFailed, "a refused rewrite has nothing to write");
    Require(after == before, "a refused rewrite changes nothing");
    return 0;
  }
  Require(written == BagFileUpdate::Result::Done, "a ready rewrite is written");
  Require(after.size() == before.size(), "the file keeps its length");

  // Where the bytes differ: inside the site's line only.
  std::size_t first = 0;
  while (first < after.size() && after[first] == before[first]) ++first;
  std::size_t last = after.size();
  while (last > first && after[last - 1] == before[last - 1]) --last;
  std::int64_t lineOfChange = 1;
  for (std::size_t i = 0; i < first && i < before.size(); ++i) lineOfChange += before[i] == '\n';
  Require(before.substr(first, last - first).find('\n') == std::string::npos,
          "only one line changes");
  Require(first == after.size() || lineOfChange == update.LineNumber(), "the site's line changes");

  TextReader reader = TextReader::FromBytes(after);
  int matches = 0;
  WalkSites(reader, ReadRecordCount(reader), width, SiteLine::Stripped,
            [&](const Bag& site, char*) {
              if (site.Number() != siteNumber || siteCode != site.Code()) return Walk::Continue;
              ++matches;
              Require(site.BagNumber() == bagNumber, "the site's line reads the new bag number");
              return Walk::Continue;
            });
  Require(matches == 1, "exactly one line reads as the site");
  return 0;
}
