#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/TextReader.h"
#include "refdata/RegionFile.h"

/// A numbered name of a reference list, as its record gives it (blanks included).
struct NamedItem {
  std::int32_t number = 0;
  std::string name;
  /// The number of what the record belongs to: a taxon's family (FISH.DAT), a family's catching
  /// method (TAX.DAT); 0 in the other lists.
  std::int32_t parent = 0;
};

/// A space of EQUIV.DAT, or one of a space's contexts (then number is the layer number).
struct CodedItem {
  /// The space code without the blanks around it.
  std::string code;
  std::int32_t number = 0;
  /// As the record gives it (a space: its full name), blanks included.
  std::string name;
};

/// A site of BAG.DAT.
struct SiteItem {
  std::int32_t number = 0;
  /// Bag::Code as it stands, which space codes are matched against (SiteOfSpace).
  std::string code;
  /// As the record gives it, blanks included.
  std::string name;
  /// The site's counter (Bag::BagNumber).
  std::int32_t bagNumber = 0;
};

/// The records of a region's reference files, each file read once as a stream through the
/// program's walks and rules (RegionFile.h), so that memory holds the records and not the files.
/// It opens nothing itself: the caller's opener does. Where a number (or a code and number)
/// occurs twice, the first record answers, as in the program's look-ups.
class RegionCatalogue {
 public:
  /// Opens a region file by its name ("FISH.DAT").
  using OpenFile = std::function<TextReader(std::string_view name)>;

  /// Why a file was not read whole.
  struct Problem {
    /// NotOpened: the opener gave no open reader. ReadFailed: a read failed before the end.
    enum class Kind { NotOpened, ReadFailed };
    /// The file it happened to.
    RegionFile file;
    /// What happened.
    Kind kind;
    /// The errno of the failed open (TextReader::OpenError) or read.
    int error;
  };

  /// Which records a Read keeps.
  enum class Keep {
    /// Every record: the lists in file order, as the form's lists and the review show them.
    EveryRecord,
    /// Only the first record of each number (a space or a context: of each code and number),
    /// all that the look-ups answer with, so that a large file or the pieces of a long line cost
    /// no memory. Every site is kept: a space code's site is not found by its number.
    FirstOfEachNumber,
  };

  /// Reads files, in the order given, each with its records nameWidth wide, keeping the records
  /// keep says. A file that cannot be opened ends the reading; a read that fails ends only its
  /// file's data, as the program's readers take it. The first of these goes to problem (left
  /// empty when there was none).
  static RegionCatalogue Read(const OpenFile& open, std::int32_t nameWidth,
                              std::initializer_list<RegionFile> files, Keep keep,
                              std::optional<Problem>* problem);

  /// The first record of number in a catalogue file (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT),
  /// the file read as a stream only up to it: for a look-up made once and never kept, as the
  /// form's at each choice of a taxon. Nothing when the file holds none (EQUIV.DAT and BAG.DAT
  /// hold no such record) or cannot be opened; a problem goes to problem as in Read, unless
  /// it already holds one.
  static std::optional<NamedItem> FindFirst(const OpenFile& open, std::int32_t nameWidth,
                                            RegionFile file, std::int32_t number,
                                            std::optional<Problem>* problem);

  /// The records of each list in file order, as the form's lists hold them (with
  /// Keep::FirstOfEachNumber, only the first of each number).
  const std::vector<NamedItem>& Taxa() const { return List(RegionFile::Taxa).items; }
  const std::vector<NamedItem>& Bones() const { return List(RegionFile::Bones).items; }
  const std::vector<NamedItem>& Families() const { return List(RegionFile::Families).items; }
  const std::vector<NamedItem>& Methods() const { return List(RegionFile::Methods).items; }
  const std::vector<CodedItem>& Spaces() const { return spaces_.items; }
  /// Every context of every space block, in file order.
  const std::vector<CodedItem>& Contexts() const { return contexts_.items; }
  const std::vector<SiteItem>& Sites() const { return sites_; }

  /// The first record of a number; nullptr when the list holds none.
  const NamedItem* FindTaxon(std::int32_t number) const {
    return List(RegionFile::Taxa).Find(number);
  }
  const NamedItem* FindBone(std::int32_t number) const {
    return List(RegionFile::Bones).Find(number);
  }
  const NamedItem* FindFamily(std::int32_t number) const {
    return List(RegionFile::Families).Find(number);
  }
  const NamedItem* FindMethod(std::int32_t number) const {
    return List(RegionFile::Methods).Find(number);
  }
  /// The first space with this code (blanks around it left out) and number.
  const CodedItem* FindSpace(std::string_view code, std::int32_t number) const;
  /// The first context with this layer number among those of the spaces with this code
  /// (blanks around it left out).
  const CodedItem* FindContext(std::string_view code, std::int32_t layerNumber) const;
  /// The contexts of every space whose code is code (blanks around it left out), in file
  /// order, as the form lists them for such a space.
  std::vector<NamedItem> ContextsOf(std::string_view code) const;
  /// The site an entry with this space code (as ParseEntryLine gives it) belongs to, by the
  /// program's one rule (SiteOfSpace); nullptr for none.
  const SiteItem* SiteOf(std::string_view spaceCode) const;

 private:
  // A list in file order and the first item of each number.
  struct NumberedList {
    std::vector<NamedItem> items;
    std::unordered_map<std::int32_t, std::size_t> first;
    void Add(NamedItem item);
    bool Holds(std::int32_t number) const { return first.count(number) != 0; }
    const NamedItem* Find(std::int32_t number) const;
  };
  // Records of a code and number in file order and the first of each code and number.
  struct CodedList {
    struct Key {
      std::uint64_t code;  // PackSpaceCode
      std::int32_t number;
      bool operator==(const Key& other) const {
        return code == other.code && number == other.number;
      }
    };
    struct KeyHash {
      std::size_t operator()(const Key& key) const;
    };
    std::vector<CodedItem> items;
    std::unordered_map<Key, std::size_t, KeyHash> first;
    // Keeps item unless keep takes only the first of its code and number and that is kept.
    void Add(CodedItem item, Keep keep);
    const CodedItem* Find(std::string_view code, std::int32_t number) const;
  };

  // Keeps the records keep says of file, which reader has open.
  void ReadRecords(TextReader& reader, std::int32_t nameWidth, RegionFile file, Keep keep);

  // The list of a catalogue file (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT).
  const NumberedList& List(RegionFile file) const { return lists_[static_cast<std::size_t>(file)]; }

  // The catalogue files' lists, by their place in RegionFile, where they come first.
  static_assert(static_cast<int>(RegionFile::Methods) == 3, "the catalogue files come first");
  std::array<NumberedList, 4> lists_;
  CodedList spaces_;
  CodedList contexts_;
  std::vector<SiteItem> sites_;
};
