#include "tools/RegionCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/TextUtils.h"
#include "tools/FileShape.h"
#include "tools/MessageText.h"
#include "tools/NumberedReader.h"

namespace {

// The order in which findings are listed.
enum FileIndex { kFish, kAnat, kTax, kCatch, kEquiv, kBag, kBase };

constexpr std::int32_t kLastBagNumber = 999999;
constexpr std::int64_t kSiteCodeColumn = 7;
constexpr std::int64_t kSiteCodeEnd = 11;
constexpr std::int64_t kBagNumberPastName = 12;
constexpr std::int64_t kRewriteSpanPastName = 20;
constexpr std::int64_t kSpaceCodeColumn = 4;
constexpr std::int64_t kSpaceCodeEnd = 11;
constexpr std::int64_t kBoneNameColumn = 5;
constexpr std::int64_t kLayerNameColumn = 4;
// The program's message when a catalogue file cannot be opened.
constexpr const char* kCouldNotFind = "couldn't find the file";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// The white space ReadNumber skips.
bool IsNumberSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Text(std::int64_t value) { return std::to_string(value); }

// A line that holds a number and nothing else but blanks, as a count line does.
bool IsBareNumber(const char* line) {
  const char* p = SkipBlanks(line);
  if (*p == '+' || *p == '-') ++p;
  if (!IsDigit(*p)) return false;
  while (IsDigit(*p)) ++p;
  while (IsBlank(*p)) ++p;
  return *p == '\0';
}

bool IsBlankLine(const char* line) {
  while (IsBlank(*line)) ++line;
  return *line == '\0';
}

// Where the number ReadNumber takes from column stands: [first, end), first at its sign or
// first digit. first is -1 when no digit is read there.
struct NumberSpan {
  std::int64_t first = -1;
  std::int64_t end = -1;
};

NumberSpan SpanAt(const Item& record, std::int64_t column) {
  const char* line = record.Line();
  const std::int64_t length = record.Length();
  if (column < 0 || column >= length) return {};
  std::int64_t p = column;
  while (p < length && IsNumberSpace(line[p])) ++p;
  const std::int64_t first = p;
  if (p < length && (line[p] == '+' || line[p] == '-')) ++p;
  const std::int64_t digits = p;
  while (p < length && IsDigit(line[p])) ++p;
  if (p == digits) return {};
  return {first, p};
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

struct RegionCheck::FileKind {
  FileIndex index;
  const char* name;
  ReadingRule rule;
  // What a count of 0 (or, by rule A, below 0) does in the program.
  const char* emptyEffect;
  // The program's message when the file cannot be opened.
  const char* missingMessage;
  // What the count counts.
  const char* records = "record line";
};

struct RegionCheck::OpenFile {
  OpenFile(std::string labPath, std::ostream& progressOut)
      : path(std::move(labPath)), shape(ScanFile(path, progressOut)), reader(path, shape) {}
  std::string path;
  FileShape shape;
  NumberedReader reader;
  bool hasHeader = false;
  bool headerIsNumber = false;
  bool hasCountLine = false;
  bool countHasDigits = false;
  std::int32_t count = 0;
};

RegionCheck::RegionCheck(const RegionFiles& region, std::ostream& progressOut)
    : region_(region), progressOut_(progressOut) {
  SetNameWidth(region.NameWidth());
}

RegionCheck::~RegionCheck() = default;

void RegionCheck::Report(std::int64_t line, std::string text) {
  findings_.push_back({fileIndex_, Finding{file_, line, std::move(text)}});
}

void RegionCheck::Select(int index) {
  fileIndex_ = index;
  file_ = paths_[index];
}

std::vector<Finding> RegionCheck::Run() {
  if (region_.NameWidth() <= 0) {
    fileIndex_ = -1;
    file_.clear();
    Report(0, "NameWidth is " + Text(region_.NameWidth()) + ": every name read from the reference files is empty");
  }
  CheckTaxa();
  CheckBones();
  CheckFamilies();
  CheckMethods();
  CheckSpaces();
  CheckSites();
  CheckDatabase();
  CheckReferences();
  std::stable_sort(findings_.begin(), findings_.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.line < b.second.line;
  });
  std::vector<Finding> findings;
  for (auto& entry : findings_) findings.push_back(std::move(entry.second));
  return findings;
}

// Scans the file, reports what its shape holds, and reads its header and count line.
std::unique_ptr<RegionCheck::OpenFile> RegionCheck::Open(const FileKind& kind) {
  paths_[kind.index] = region_.Path(kind.name);
  Select(kind.index);
  auto file = std::make_unique<OpenFile>(file_, progressOut_);
  if (!file->shape.opened || !file->reader.IsOpen()) {
    Report(0, std::string("cannot be opened (") + std::strerror(file->shape.openError) +
                  "): the program stops with \"" + kind.missingMessage + "\"" + region_.SeparatorHint());
    return nullptr;
  }
  ReportShape(*file);
  if (const char* header = file->reader.ReadLine()) {
    file->hasHeader = true;
    file->headerIsNumber = IsBareNumber(header);
    if (const char* countLine = file->reader.ReadLine()) {
      file->hasCountLine = true;
      file->count = ReadNumber(countLine);
      const char* p = countLine;
      while (IsNumberSpace(*p)) ++p;
      if (*p == '+' || *p == '-') ++p;
      file->countHasDigits = IsDigit(*p);
    }
  }
  return file;
}

void RegionCheck::ReportShape(const OpenFile& file) {
  const FileShape& shape = file.shape;
  for (const LongLine& longLine : shape.longLines) {
    Report(longLine.line, "the line holds " + Text(static_cast<std::int64_t>(longLine.length)) +
                              " characters; the program reads at most 999 at a time (its line end included), so it "
                              "takes the rest as " +
                              Counted(longLine.pieces - 1, "more line") + " of its own");
  }
  for (const NulLine& nul : shape.nulLines) {
    Report(nul.line, "a NUL byte in column " + Text(nul.column) + " ends the line for the program");
  }
  if (shape.nulLineCount > static_cast<std::int64_t>(shape.nulLines.size())) {
    Report(shape.nulLines.back().line,
           "NUL bytes stand in " +
               Counted(shape.nulLineCount - static_cast<std::int64_t>(shape.nulLines.size()), "more line") +
               " after this one");
  }
  if (shape.ctrlZ && shape.ctrlZ->linesWithDataAfter > 0) {
    Report(shape.ctrlZ->line, "a Ctrl-Z in column " + Text(static_cast<std::int64_t>(shape.ctrlZ->column)) +
                                  " ends the data: " + Counted(shape.ctrlZ->linesWithDataAfter, "line") +
                                  " after it never read");
  }
  if (shape.readFailed) Report(0, "reading the file failed before its end");
}

// Compares the count on line 2 with the lines the walk found (and those left after it).
void RegionCheck::ReportCount(OpenFile& file, const FileKind& kind, bool dataEnded, std::int64_t recordsRead) {
  // The lines of the file (not the pieces of long ones) left unread that hold something.
  std::int64_t linesLeft = 0;
  std::int64_t firstLeft = 0;
  std::int64_t lastCounted = 0;
  while (const char* line = file.reader.ReadLine()) {
    if (IsBlankLine(line) || file.reader.LineNumber() == lastCounted) continue;
    lastCounted = file.reader.LineNumber();
    if (linesLeft++ == 0) firstLeft = lastCounted;
  }
  const std::string headerHint =
      file.headerIsNumber ? " (line 1, the header, holds only a number: is the header line missing?)" : "";
  if (!file.hasHeader || !file.hasCountLine) {
    Report(file.hasHeader ? 1 : 0, std::string(file.hasHeader ? "the file ends after its header" : "the file is empty") +
                                       ": " + kind.emptyEffect);
    return;
  }
  const bool empty = file.count == 0 || (kind.rule == ReadingRule::A && file.count < 0);
  if (empty) {
    std::string text = file.countHasDigits ? "the count on line 2 is " + Text(file.count)
                                           : std::string("line 2 holds no count, which reads as 0");
    text += std::string(": ") + kind.emptyEffect;
    if (linesLeft > 0) text += "; " + Counted(linesLeft, "line") + " after it never read";
    Report(2, text + headerHint);
    return;
  }
  if (dataEnded && file.count > 0) {
    Report(2, "the count on line 2 is " + Text(file.count) + ", but the file holds only " +
                  Counted(recordsRead, kind.records) + headerHint);
    return;
  }
  if (linesLeft > 0) {
    Report(2, "the count on line 2 is " + Text(file.count) + ": the program never reads the " +
                  Counted(linesLeft, "line") + " after the last " + kind.records + " it counts (from line " +
                  Text(firstLeft) + ")" + headerHint);
  }
}

// Opens the file and hands each record line (line end cut) with its line number to
// handle(char*, const char* asRead, line), as far as the count and rule reach; then checks the
// count. False when the file could not be opened.
template <class Handle>
bool RegionCheck::WalkRecords(const FileKind& kind, Handle&& handle) {
  std::unique_ptr<OpenFile> file = Open(kind);
  if (!file) return false;
  std::int64_t records = 0;
  std::string asRead;
  const WalkEnd end = WalkLines(file->reader, kind.rule, file->count, [&](char* line) {
    ++records;
    asRead.assign(line);
    StripLineEnd(line);
    handle(line, asRead, file->reader.LineNumber());
    return Walk::Continue;
  });
  ReportCount(*file, kind, end == WalkEnd::DataEnded, records);
  return true;
}

void RegionCheck::CheckNumberField(const Item& record, std::int64_t column, std::int64_t nextColumn,
                                   const char* what, const char* next, std::int64_t line) {
  const NumberSpan span = SpanAt(record, column);
  if (span.first < 0) return;
  const std::string value = Text(ReadNumber(record.At(column)));
  if (span.first >= nextColumn) {
    Report(line, std::string("no ") + what + " stands in columns " + Text(column) + " to " + Text(nextColumn - 1) +
                     ": the program reads " + value + " from the " + next + " in column " + Text(span.first));
  } else if (span.end > nextColumn) {
    Report(line, std::string("the ") + what + " runs into column " + Text(nextColumn) + ", where the " + next +
                     " begins: the program reads it as " + value);
  }
}

void RegionCheck::CheckUnreadColumn(const Item& record, std::int64_t column, const char* hint, std::int64_t line) {
  if (column < 0 || column >= record.Length() || record.Line()[column] == ' ') return;
  Report(line, "column " + Text(column) + ", which the program does not read, holds " +
                   Quoted(std::string_view(record.Line() + column, 1)) + ": " + hint);
}

void RegionCheck::CheckDuplicate(std::map<std::int32_t, std::int64_t>& seen, std::int32_t number, const char* what,
                                 std::int64_t line) {
  const auto [first, inserted] = seen.emplace(number, line);
  if (!inserted) Report(line, std::string(what) + " " + Text(number) + " is also on line " + Text(first->second));
}

namespace {

constexpr const char* kNameTooLong = "the name may be longer than NameWidth, or the columns shifted";

}  // namespace

void RegionCheck::CheckTaxa() {
  static const FileKind kind{kFish, "FISH.DAT", ReadingRule::A, "the taxon list stays empty", kCouldNotFind};
  const std::int64_t width = region_.NameWidth();
  WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    Fish fish;
    fish.Parse(text);
    CheckUnreadColumn(fish, width, kNameTooLong, line);
    CheckNumberField(fish, width + 1, width + 6, "taxon number", "family number", line);
    if (fish.Number() <= 0) {
      Report(line, "the taxon number is " + Text(fish.Number()) +
                       ": a save with this taxon is refused with \"No fish eh?\"");
    }
    CheckDuplicate(taxonNumbers_, fish.Number(), "taxon number", line);
    taxa_.push_back({line, fish.Number(), fish.FamilyNumber()});
  });
}

void RegionCheck::CheckBones() {
  static const FileKind kind{kAnat, "ANAT.DAT", ReadingRule::A, "the bone list stays empty", kCouldNotFind};
  WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    Bone bone;
    bone.Parse(text);
    CheckNumberField(bone, 0, kBoneNameColumn, "bone number", "element name", line);
    if (bone.Number() <= 0) {
      Report(line, "the bone number is " + Text(bone.Number()) +
                       ": a save with this bone is refused with \"Please select a nice juicy bone\"");
    }
    CheckDuplicate(boneNumbers_, bone.Number(), "bone number", line);
  });
}

void RegionCheck::CheckFamilies() {
  static const FileKind kind{kTax, "TAX.DAT", ReadingRule::A, "no family is ever shown", kCouldNotFind};
  const std::int64_t width = region_.NameWidth();
  familiesRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    Family family;
    family.Parse(text);
    CheckUnreadColumn(family, width, kNameTooLong, line);
    CheckNumberField(family, width + 1, width + 6, "family number", "catching-method number", line);
    CheckDuplicate(familyNumbers_, family.Number(), "family number", line);
    families_.push_back({line, family.Number(), family.CatchMethodNumber()});
  });
}

void RegionCheck::CheckMethods() {
  static const FileKind kind{kCatch, "CATCH.DAT", ReadingRule::A, "no catching method is ever shown",
                             kCouldNotFind};
  const std::int64_t width = region_.NameWidth();
  methodsRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    CatchMethod method;
    method.Parse(text);
    CheckUnreadColumn(method, width, kNameTooLong, line);
    CheckDuplicate(methodNumbers_, method.Number(), "catching-method number", line);
  });
}

void RegionCheck::CheckSpace(const Space& space, std::int64_t line) {
  const std::int64_t offset = space.CodeOffset();
  CheckNumberField(space, 0, kSpaceCodeColumn, "space number", "space code", line);
  CheckUnreadColumn(space, kSpaceCodeEnd + offset, "the space code may be longer than 7 characters", line);
  CheckDuplicate(spaceNumbers_, space.Number(), "space number", line);
  spaces_.push_back({line, space.Code()});
}

void RegionCheck::CheckLayer(const Layer& layer, const std::string& spaceCode, std::int64_t line) {
  CheckNumberField(layer, 0, kLayerNameColumn, "layer number", "context name", line);
  if (layer.Number() <= 0) {
    Report(line, "the layer number is " + Text(layer.Number()) +
                     ": a save with this context is refused with \"No layer selected\"");
  }
  const auto [first, inserted] = layersOfSpace_[spaceCode].emplace(layer.Number(), line);
  if (!inserted) {
    Report(line, "layer number " + Text(layer.Number()) + " of space " + Quoted(spaceCode) + " is also on line " +
                     Text(first->second));
  }
}

// EQUIV.DAT: space blocks by rule B, each a space line, a layer count and that many layer
// lines by rule A. The counts alone give the structure, so a wrong count shows only at the
// first line that does not look like what the counts make of it: a space line or layer line
// that is a bare number, a layer count that is not. That place is reported as the blocks going
// out of step. A block's records are checked only once the next block starts as it should, so
// that lines the counts put in the wrong place are not reported as what they seem; nothing is
// checked after the blocks went out of step.
void RegionCheck::CheckSpaces() {
  static const FileKind kind{kEquiv, "EQUIV.DAT", ReadingRule::B,
                             "the program stops with \"Space data file bad format or empty\"",
                             "unable to find space file", "space block"};
  std::unique_ptr<OpenFile> file = Open(kind);
  if (!file) return;
  NumberedReader& reader = file->reader;
  struct Block {
    std::string space;
    std::int64_t spaceLine = 0;
    std::vector<std::pair<std::string, std::int64_t>> layers;
  };
  std::optional<Block> pending;
  bool outOfStep = false;
  bool blockCut = false;
  std::int64_t blocks = 0;
  const auto outOfStepHere = [&](std::int64_t line, const std::string& text) {
    if (outOfStep) return;
    outOfStep = true;
    pending.reset();
    Report(line, text + ": the space blocks are out of step from here");
  };
  const auto commit = [&] {
    if (!pending || outOfStep) return;
    Space space;
    space.Parse(pending->space.c_str());
    CheckSpace(space, pending->spaceLine);
    for (const auto& [text, line] : pending->layers) {
      Layer layer;
      layer.Parse(text.c_str());
      CheckLayer(layer, space.Code(), line);
    }
    pending.reset();
  };
  const WalkEnd end = WalkLines(reader, ReadingRule::B, file->count, [&](char* spaceText) {
    StripLineEnd(spaceText);
    const std::int64_t spaceLine = reader.LineNumber();
    ++blocks;
    if (IsBareNumber(spaceText)) {
      outOfStepHere(spaceLine, "expected a space line, found only the number " + Quoted(SkipBlanks(spaceText)) +
                                   " (a layer count above is probably too large)");
    }
    Block block{spaceText, spaceLine, {}};
    char* countText = reader.ReadLine();
    if (countText == nullptr) {
      if (!outOfStep) Report(spaceLine, "the data end before the layer count of this space");
      blockCut = true;
      return Walk::Stop;
    }
    StripLineEnd(countText);
    const std::int64_t countLine = reader.LineNumber();
    if (!IsBareNumber(countText)) {
      outOfStepHere(countLine, "expected the layer count of the space on line " + Text(spaceLine) + ", found " +
                                   Quoted(countText) + " (a layer count above is probably too small)");
    }
    commit();
    if (!outOfStep) pending = std::move(block);
    const std::int32_t layers = ReadNumber(countText);
    std::int64_t layersRead = 0;
    const WalkEnd layersEnd = WalkLines(reader, ReadingRule::A, layers, [&](char* layerText) {
      StripLineEnd(layerText);
      ++layersRead;
      if (IsBareNumber(layerText)) {
        outOfStepHere(reader.LineNumber(), "expected a layer line of the space on line " + Text(spaceLine) +
                                               ", found only a number (its layer count " + Text(layers) +
                                               " on line " + Text(countLine) + " is probably too large)");
      }
      if (pending) pending->layers.emplace_back(layerText, reader.LineNumber());
      return Walk::Continue;
    });
    if (layersEnd == WalkEnd::DataEnded) {
      if (!outOfStep) Report(countLine, "the layer count is " + Text(layers) + ", but the data end after " +
                            Counted(layersRead, "layer line"));
      blockCut = true;
      return Walk::Stop;
    }
    return Walk::Continue;
  });
  commit();
  // Once out of step, what the counts make of the rest says nothing new.
  if (blockCut || outOfStep) return;
  // The walk has taken the lines the space count gives; what is left is compared as for any file.
  ReportCount(*file, kind, end == WalkEnd::DataEnded, blocks);
}

void RegionCheck::CheckSite(const Bag& site, const std::string& asRead, std::int64_t line) {
  CheckNumberField(site, 0, kSiteCodeColumn, "site number", "site code", line);
  CheckUnreadColumn(site, kSiteCodeEnd, "the site code may be longer than 4 characters", line);
  if (site.Number() == 0) {
    Report(line, "the site number is 0: a save at this site is refused with \"No site selected\"");
  }
  if (site.BagNumber() == 0) {
    Report(line, "the bag number is 0: a save at this site is refused with \"Bag number = 0!\"");
  } else if (site.BagNumber() >= kLastBagNumber) {
    Report(line, "the bag number is " + Text(site.BagNumber()) +
                     ": the next save at this site ends the program with \"too many bags!\"");
  }
  CheckBagRewrite(site, asRead, line);
  CheckDuplicate(siteNumbers_, site.Number(), "site number", line);
  const auto [first, inserted] = siteCodes_.emplace(site.Code(), line);
  if (!inserted) {
    Report(line, "site code " + Quoted(site.Code()) + " is also on line " + Text(first->second) +
                     ": a save at this site advances the bag number on line " + Text(first->second) + " instead");
  }
  siteCodeList_.push_back(site.Code());
}

// After a save the program advances the bag number and rewrites the site's line in place; the
// rewrite looks for the number's last digit only in the line's first NameWidth + 20 characters
// as they stand in the file. Done here on a copy, it shows whether the line then reads right.
void RegionCheck::CheckBagRewrite(const Bag& site, const std::string& asRead, std::int64_t line) {
  const std::int64_t width = region_.NameWidth();
  const std::int64_t lastColumn = width + kRewriteSpanPastName - 1;
  const NumberSpan span = SpanAt(site, width + kBagNumberPastName);
  const bool beyond = span.first >= 0 && span.end - 1 > lastColumn;
  if (!beyond && (site.BagNumber() <= 0 || site.BagNumber() >= kLastBagNumber)) return;

  Bag advanced = site;
  advanced.NextBagNumber();
  std::string rewritten = asRead;
  advanced.WriteBagNumber(rewritten.data());
  rewritten.resize(std::strlen(rewritten.c_str()));
  StripLineEnd(rewritten.data());
  Bag after;
  after.Parse(rewritten.c_str());

  std::vector<std::string> changes;
  if (after.BagNumber() != advanced.BagNumber()) changes.push_back("bag number " + Text(after.BagNumber()));
  if (after.Number() != site.Number()) changes.push_back("site number " + Text(after.Number()));
  if (std::strcmp(after.Code(), site.Code()) != 0) changes.push_back("site code " + Quoted(after.Code()));
  if (after.Name() != site.Name()) changes.push_back("site name " + Quoted(Trimmed(after.Name())));
  if (!beyond && changes.empty()) return;

  std::string text;
  if (beyond) {
    text = "the bag number ends in column " + Text(span.end - 1) + ", beyond column " + Text(lastColumn) +
           ", the last one the rewrite after a save looks at";
  } else if (asRead.find('\t') != std::string::npos) {
    text = "the line holds tabs, and the rewrite after a save counts the file's characters, not the expanded "
           "columns";
  } else {
    text = "the rewrite after a save puts the new number where the last digit within the first " +
           Text(lastColumn + 1) + " characters stands";
  }
  if (!changes.empty()) {
    std::string joined;
    for (const std::string& change : changes) joined += (joined.empty() ? "" : ", ") + change;
    text += ": after advancing to " + Text(advanced.BagNumber()) + " the line would read " + joined;
  }
  Report(line, text);
}

void RegionCheck::CheckSites() {
  static const FileKind kind{kBag, "BAG.DAT", ReadingRule::B,
                             "the program stops with \"Bag data file bad format or empty\"",
                             "unable to find bag file"};
  sitesRead_ = WalkRecords(kind, [&](const char* text, const std::string& asRead, std::int64_t line) {
    Bag site;
    site.Parse(text);
    CheckSite(site, asRead, line);
  });
}

// The program only copies BASE.DAT, and the copy stops at the first Ctrl-Z.
void RegionCheck::CheckDatabase() {
  paths_[kBase] = region_.Path("BASE.DAT");
  Select(kBase);
  const FileShape shape = ScanFile(file_, progressOut_);
  if (!shape.opened) {
    Report(0, std::string("cannot be opened (") + std::strerror(shape.openError) +
                  "): the program cannot make its working copies and shows \"Unable to open files for region\"" +
                  region_.SeparatorHint());
    return;
  }
  if (shape.ctrlZ && shape.ctrlZ->linesWithDataAfter > 0) {
    Report(shape.ctrlZ->line, "a Ctrl-Z in column " + Text(static_cast<std::int64_t>(shape.ctrlZ->column)) +
                                  " ends the data: the program's working copy stops here, so " +
                                  Counted(shape.ctrlZ->linesWithDataAfter, "line") +
                                  " after it would be lost when the work is next put in place");
  }
  if (shape.readFailed) Report(0, "reading the file failed before its end");
}

// What one file's records name in another.
void RegionCheck::CheckReferences() {
  if (familiesRead_ && !familyNumbers_.empty()) {
    Select(kFish);
    for (const Numbered& taxon : taxa_) {
      if (familyNumbers_.count(taxon.reference) != 0) continue;
      Report(taxon.line, "family number " + Text(taxon.reference) + " of taxon " + Text(taxon.number) +
                             " is not in " + paths_[kTax] + ": the form shows no family for it");
    }
  }
  if (methodsRead_ && !methodNumbers_.empty()) {
    Select(kTax);
    for (const Numbered& family : families_) {
      if (methodNumbers_.count(family.reference) != 0) continue;
      Report(family.line, "catching-method number " + Text(family.reference) + " of family " +
                              Text(family.number) + " is not in " + paths_[kCatch] +
                              ": the form shows no catching method for it");
    }
  }
  if (sitesRead_ && !siteCodeList_.empty()) {
    Select(kEquiv);
    for (const CodedLine& space : spaces_) {
      const bool begun = std::any_of(siteCodeList_.begin(), siteCodeList_.end(), [&](const std::string& site) {
        return space.code.compare(0, site.size(), site) == 0;
      });
      if (!begun) {
        Report(space.line, "the space code " + Quoted(space.code) +
                               " begins with no site's code: the space chooser never offers it");
      }
    }
  }
}
