/*
 * Loads reference files into in-memory lists and answers look-ups by number or by code and number.
 * Read takes the files one at a time through ReadThrough, which opens each and reports trouble,
 * and ReadRecords, which picks the walk and the list for the file. The keyed lists pair a vector
 * in file order with a hash map from key to position, so a repeated key still leads to its first
 * record. FindFirst uses the same opening and walking steps but fills no catalogue.
 */
#include "refdata/RegionCatalogue.h"

#include <cerrno>
#include <utility>

#include "refdata/SiteOfSpace.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"
#include "refdata/TextUtils.h"

void RegionCatalogue::NumberedList::Add(NamedItem item) {
  // The position is taken before the push, so it is the new item's own. emplace leaves an existing
  // entry alone: numbers 5, 7, 5 give three items, with 5 at position 0 and 7 at 1.
  first.emplace(item.number, items.size());
  items.push_back(std::move(item));
}

const NamedItem* RegionCatalogue::NumberedList::Find(std::int32_t number) const {
  const auto found = first.find(number);
  return found == first.end() ? nullptr : &items[found->second];
}

// Going through uint32_t keeps a negative number from being sign-extended, which would flip the
// upper half of the mixed code as well. The multiplier is odd, so different codes stay different
// modulo 2^64.
std::size_t RegionCatalogue::CodedList::KeyHash::operator()(const Key& key) const {
  return std::hash<std::uint64_t>()(key.code * 0x9E3779B97F4A7C15ull ^
                                    static_cast<std::uint32_t>(key.number));
}

void RegionCatalogue::CodedList::Add(CodedItem item, Keep keep) {
  // The index entry is tried whatever keep says. A new key always gets its item pushed below, so
  // the position stored here is never left without one.
  const bool firstOfKey =
      first.emplace(Key{PackSpaceCode(item.code), item.number}, items.size()).second;
  if (firstOfKey || keep == Keep::EveryRecord) items.push_back(std::move(item));
}

const CodedItem* RegionCatalogue::CodedList::Find(std::string_view code,
                                                  std::int32_t number) const {
  // Trimmed before the length test, so blanks around a code do not count towards its width;
  // ReadRecords trims the stored codes likewise.
  code = TrimBlanks(code);
  // No record's code is longer, and a longer one would pack as its start.
  if (code.size() > kSpaceCodeWidth) return nullptr;
  const auto found = first.find(Key{PackSpaceCode(code), number});
  return found == first.end() ? nullptr : &items[found->second];
}

namespace {

using Problem = RegionCatalogue::Problem;

// The earliest problem wins, and a null problem means the caller does not want to know.
void Note(std::optional<Problem>* problem, const Problem& found) {
  if (problem != nullptr && !*problem) *problem = found;
}

// Opens file through open and hands the reader to walk; false, with the problem noted, when it
// cannot be opened. A failed read is noted once the walk is done.
template <class WalkFile>
bool ReadThrough(const RegionCatalogue::OpenFile& open, RegionFile file,
                 std::optional<Problem>* problem, WalkFile&& walk) {
  TextReader reader = open(FileName(file));
  if (!reader.IsOpen()) {
    Note(problem, Problem{file, Problem::Kind::NotOpened, reader.OpenError()});
    return false;
  }
  walk(reader);
  // The failed read closed the file and ended the data, and nothing the walk does after it
  // sets errno, so errno is still the read's.
  if (reader.ReadFailed()) Note(problem, Problem{file, Problem::Kind::ReadFailed, errno});
  // True even after a failed read, so Read goes on to the next file and the records already handed
  // over stay.
  return true;
}

// Walks a catalogue file of Record after its header and count: handle(number, item) -> Walk
// for each record, item() making its NamedItem only when the handler wants it.
template <class Record, class ParentOf, class Handle>
void WalkNamed(TextReader& reader, std::int32_t nameWidth, ParentOf parentOf, Handle& handle) {
  WalkCatalogue<Record>(reader, ReadRecordCount(reader), nameWidth, [&](const Record& record) {
    // The inner lambda refers to record, so a handler must call it before returning and not keep
    // it.
    return handle(record.Number(), [&] {
      return NamedItem{record.Number(), record.Name(), parentOf(record)};
    });
  });
}

// WalkNamed for the record class of file; nothing for EQUIV.DAT and BAG.DAT.
template <class Handle>
void WalkNamedItems(TextReader& reader, std::int32_t nameWidth, RegionFile file, Handle&& handle) {
  const auto none = [](const auto&) { return std::int32_t{0}; };
  switch (file) {
    case RegionFile::Taxa:
      WalkNamed<Fish>(
          reader, nameWidth, [](const Fish& fish) { return fish.FamilyNumber(); }, handle);
      return;
    case RegionFile::Bones:
      WalkNamed<Bone>(reader, nameWidth, none, handle);
      return;
    case RegionFile::Families:
      WalkNamed<Family>(
          reader, nameWidth, [](const Family& family) { return family.CatchMethodNumber(); },
          handle);
      return;
    case RegionFile::Methods:
      WalkNamed<CatchMethod>(reader, nameWidth, none, handle);
      return;
    case RegionFile::Spaces:
    case RegionFile::Sites:
      return;
  }
}

}  // namespace

RegionCatalogue RegionCatalogue::Read(const OpenFile& open, std::int32_t nameWidth,
                                      std::initializer_list<RegionFile> files, Keep keep,
                                      std::optional<Problem>* problem) {
  RegionCatalogue catalogue;
  // Collected apart from the caller's problem, since Note would not replace one left there from
  // before; the assignment at the end overwrites it, with empty if all went well.
  std::optional<Problem> first;
  for (const RegionFile file : files) {
    const bool opened = ReadThrough(open, file, &first, [&](TextReader& reader) {
      catalogue.ReadRecords(reader, nameWidth, file, keep);
    });
    if (!opened) break;
  }
  if (problem != nullptr) *problem = first;
  return catalogue;
}

std::optional<NamedItem> RegionCatalogue::FindFirst(const OpenFile& open, std::int32_t nameWidth,
                                                    RegionFile file, std::int32_t number,
                                                    std::optional<Problem>* problem) {
  std::optional<NamedItem> found;
  ReadThrough(open, file, problem, [&](TextReader& reader) {
    WalkNamedItems(reader, nameWidth, file, [&](std::int32_t itemNumber, const auto& item) {
      if (itemNumber != number) return Walk::Continue;
      found = item();
      return Walk::Stop;
    });
  });
  return found;
}

void RegionCatalogue::ReadRecords(TextReader& reader, std::int32_t nameWidth, RegionFile file,
                                  Keep keep) {
  switch (file) {
    case RegionFile::Taxa:
    case RegionFile::Bones:
    case RegionFile::Families:
    case RegionFile::Methods:
      break;
    case RegionFile::Spaces: {
      const std::int32_t count = ReadRecordCount(reader);
      // Carries the code from a space to the layers handed over after it, which are stored under
      // that code.
      std::string blockCode;
      WalkSpaces(
          reader, count, nameWidth,
          [&](const Space& space) {
            blockCode = TrimBlanks(space.Code());
            spaces_.Add(CodedItem{blockCode, space.Number(), space.FullName()}, keep);
            // Asked for even when the space itself was a repeat and not kept: if a second block of
            // the same code and number has layers 2 and 3 after a first with 1 and 2, layer 3 is
            // still added.
            return SpaceAction::ReadLayers;
          },
          [&](const Layer& layer) {
            contexts_.Add(CodedItem{blockCode, layer.Number(), layer.Name()}, keep);
          });
      return;
    }
    case RegionFile::Sites: {
      const std::int32_t count = ReadRecordCount(reader);
      WalkSites(reader, count, nameWidth, SiteLine::Stripped, [&](const Bag& site, char*) {
        sites_.push_back(SiteItem{site.Number(), site.Code(), site.Name(), site.BagNumber()});
        return Walk::Continue;
      });
      return;
    }
  }
  // Spaces and sites have returned above, so the index stays within the four lists.
  NumberedList& list = lists_[static_cast<std::size_t>(file)];
  WalkNamedItems(reader, nameWidth, file, [&](std::int32_t number, const auto& item) {
    // A record not kept is not even made.
    if (keep == Keep::EveryRecord || !list.Holds(number)) list.Add(item());
    return Walk::Continue;
  });
}

const CodedItem* RegionCatalogue::FindSpace(std::string_view code, std::int32_t number) const {
  return spaces_.Find(code, number);
}

// The key holds no space number, so spaces that share a code share their contexts, and the
// earliest in the file answers.
const CodedItem* RegionCatalogue::FindContext(std::string_view code,
                                              std::int32_t layerNumber) const {
  return contexts_.Find(code, layerNumber);
}

std::vector<NamedItem> RegionCatalogue::ContextsOf(std::string_view code) const {
  code = TrimBlanks(code);
  std::vector<NamedItem> found;
  // A scan of the whole list, as the index leads only to single pairs of code and number. Under
  // EveryRecord, repeated layer numbers all appear.
  for (const CodedItem& context : contexts_.items) {
    if (context.code == code) found.push_back(NamedItem{context.number, context.name, 0});
  }
  return found;
}

const SiteItem* RegionCatalogue::SiteOf(std::string_view spaceCode) const {
  // The rule gives a position in sites_, negative for none, so the pointer returned is into that
  // vector.
  const std::ptrdiff_t site = SiteOfSpace(
      sites_, spaceCode, [](const SiteItem& item) -> std::string_view { return item.code; });
  return site < 0 ? nullptr : &sites_[static_cast<std::size_t>(site)];
}
