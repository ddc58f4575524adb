#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refdata/Item.h"
#include "tools/FileShape.h"
#include "tools/PhysicalLineReader.h"
#include "tools/RegionFiles.h"

/// A fault makes the program read, record or number wrongly; a note is worth knowing and
/// harms nothing by itself.
enum class Severity { Fault, Note };

/// One thing in a region's files that will surprise a user.
struct Finding {
  /// The file's path; empty for the region as a whole.
  std::string file;
  /// The file's line (from 1); 0 for the file as a whole.
  std::int64_t line = 0;
  std::string text;
  Severity severity = Severity::Fault;
};

/// Whether the columns that follow a name (which move with NameWidth) are checked. They are
/// not when NameWidth itself is wrong: every such column would be reported, saying nothing new.
enum class WidthColumns { Check, Skip };

/// Reads a region's reference files the way the program reads them (the same text reads,
/// counts, reading rules and record columns) and lists what will surprise a user: files that
/// cannot be opened, counts that do not match the lines, space blocks out of step, numbers whose
/// digits run into the next field, bag numbers the rewrite after a save would not find,
/// duplicate numbers and site codes, numbers a save refuses, spaces that no site's code begins,
/// taxa and families whose family or catching method is missing, long lines, NUL bytes and a
/// Ctrl-Z before the end (in BASE.DAT too, whose copy stops there), names that begin before
/// their column, files written as UTF-8 and directories where a file belongs; in BASE.DAT,
/// a last line without its line end, lines that are not entries, entries naming what no file
/// holds, bag numbers the program would give again and bags used twice. Notes: a count larger
/// than the lines present, a held region lock, recovery copies of the working copies and runs
/// dropped at their end (delme.dat.N, delme.dat.N.dropped) with the entries they hold beyond
/// BASE.DAT and the bag numbers of theirs that BASE.DAT gives to another entry. Never writes a
/// file.
class RegionCheck {
public:
  /// Checks region; progress for large files goes to progressOut. Sets the process-wide
  /// NameWidth to the region's.
  /// With WidthColumns::Skip, NameWidth is known to be wrong (and reported by the caller).
  RegionCheck(const RegionFiles& region, std::ostream& progressOut, WidthColumns columns = WidthColumns::Check);
  ~RegionCheck();
  RegionCheck(const RegionCheck&) = delete;
  RegionCheck& operator=(const RegionCheck&) = delete;

  /// Every finding, by file (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT, EQUIV.DAT, BAG.DAT,
  /// BASE.DAT, then the lock and the recovery copies by their number) and line.
  std::vector<Finding> Run();

private:
  struct FileKind;
  struct OpenFile;
  struct Numbered {
    std::int64_t line;
    std::int32_t number;
    std::int32_t reference;  // the family of a taxon, the catching method of a family
  };
  struct CodedLine {
    std::int64_t line;
    std::string code;
  };
  struct SiteCounter {
    std::string code;        // without the blanks around it, as findings name it
    std::string codeAsRead;  // as it stands, which entries are matched against
    std::int32_t bagNumber;
    std::int64_t line;
  };
  struct EntryTally;
  // The first entry of BASE.DAT at a site and bag number (its text a key of baseLines_), and
  // the first after it with other bytes (0 for none).
  struct BaseBag {
    std::int64_t line;
    const std::string* text;
    std::int64_t otherLine = 0;
  };

  void Report(std::int64_t line, std::string text);
  void Note(std::int64_t line, std::string text);
  void Select(int fileIndex);
  /// True when no fault has been reported in the file.
  bool Clean(int fileIndex) const;
  std::unique_ptr<OpenFile> Open(const FileKind& kind);
  void Close(OpenFile& file);
  void ReportShape(const FileShape& shape);
  void ReportCount(OpenFile& file, const FileKind& kind, bool dataEnded, std::int64_t recordsRead);
  template <class Handle>
  bool WalkRecords(const FileKind& kind, Handle&& handle);

  void CheckTaxa();
  void CheckBones();
  void CheckFamilies();
  void CheckMethods();
  void CheckSpaces();
  void CheckSites();
  void CheckDatabase();
  void CheckEntries(PhysicalLineReader& reader, EntryTally& tally);
  void ReportEntryTally(const EntryTally& tally);
  void CheckReferences();
  void CheckLock();
  void CheckRecoveryCopies();
  void CheckRecoveryCopy(bool dropped);
  void NoteRecoveryCopy(bool dropped, std::int64_t entries, std::int64_t firstLine);
  const std::string* NoteBaseLine(std::string key);
  void NoteBaseBag(std::string_view spaceCode, std::int32_t bagNumber, std::int64_t line, const std::string& text);
  std::int64_t OtherBaseLine(std::int64_t site, std::int32_t bagNumber, const std::string& text) const;
  std::int64_t SiteOfEntry(std::string_view spaceCode);
  std::vector<std::string> RecoveryCopies() const;
  std::filesystem::path RecoveryDirectory() const;

  void CheckSpace(const Space& space, std::int64_t line);
  void CheckLayer(const Layer& layer, const std::string& spaceCode, std::int64_t line);
  void CheckSite(const Bag& site, const std::string& asRead, std::int64_t line);
  void CheckSiteKey(const Bag& site, std::int64_t line);
  void CheckBagNumber(const Bag& site, const std::string& asRead, std::int64_t line);
  void CheckBagRewrite(const Bag& site, const std::string& asRead, std::int64_t line);
  void CheckNumberField(const Item& record, std::int64_t column, std::int64_t nextColumn, const char* what,
                        const char* next, std::int64_t line);
  void CheckNameColumn(const Item& record, std::int64_t nameColumn, const char* what, std::int64_t line);
  void CheckUnreadColumn(const Item& record, std::int64_t column, const char* hint, std::int64_t line);
  void CheckDuplicate(std::map<std::int32_t, std::int64_t>& seen, std::int32_t number, const char* what,
                      std::int64_t line);

  const RegionFiles& region_;
  std::ostream& progressOut_;
  const WidthColumns columns_;
  bool widthColumns_ = true;
  std::vector<std::pair<int, Finding>> findings_;
  int fileIndex_ = 0;
  std::string file_;

  std::vector<Numbered> taxa_;
  std::vector<Numbered> families_;
  std::map<std::int32_t, std::int64_t> taxonNumbers_, boneNumbers_, familyNumbers_, methodNumbers_;
  std::map<std::int32_t, std::int64_t> spaceNumbers_, siteNumbers_;
  std::map<std::string, std::int64_t> siteCodes_;
  // The first two lines of each site number and code.
  struct SiteLines {
    std::int64_t first = 0;
    std::int64_t second = 0;
  };
  std::map<std::pair<std::int32_t, std::string>, SiteLines> siteLines_;
  std::map<std::string, std::map<std::int32_t, std::int64_t>> layersOfSpace_;
  std::vector<CodedLine> spaces_;
  std::vector<std::string> siteCodeList_;
  // What the entries of BASE.DAT are checked against, each filled only when its file was read
  // so that it can be trusted.
  std::set<std::pair<std::string, std::int32_t>> spaceKeys_;
  std::map<std::string, std::set<std::int32_t>> layersOfCode_;
  std::vector<SiteCounter> siteCounters_;
  bool familiesRead_ = false, methodsRead_ = false, sitesRead_ = false;
  bool taxaRead_ = false, bonesRead_ = false, spacesRead_ = false;
  std::string paths_[8];
  // The recovery copies, and BASE.DAT's lines (each with how often it stands there) to compare
  // them with, gathered only when there are copies.
  std::vector<std::string> recoveryCopies_;
  std::unordered_map<std::string, std::int64_t> baseLines_;
  // BASE.DAT's entries by site (its index in siteCodeList_) and bag number, for the copies'
  // entries whose bag number BASE.DAT gives to another; the site of each space code met.
  std::unordered_map<std::uint64_t, BaseBag> baseBags_;
  std::unordered_map<std::string, std::int64_t> siteOfSpaceCode_;
};
