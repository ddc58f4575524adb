#include "tools/RegionCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "refdata/EntryLine.h"
#include "refdata/FileMessages.h"
#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/TextUtils.h"
#include "tools/FileShape.h"
#include "tools/LockNote.h"
#include "tools/MessageText.h"
#include "tools/PhysicalLineReader.h"

namespace {

// The order in which findings are listed; the lock and each recovery copy follow.
enum FileIndex { kFish, kAnat, kTax, kCatch, kEquiv, kBag, kBase, kLock, kRecovery };

// The first columns after the codes, which the program never reads.
constexpr std::int64_t kSiteCodeEnd = Bag::kCodeColumn + Bag::kSiteCodeSize;
constexpr std::int64_t kSpaceCodeEnd = Space::kCodeColumn + Space::kCodeSize;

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

// A code without the blanks and tabs around it, as an entry line carries it.
std::string CodeOf(std::string_view code) {
  while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
  while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
  return std::string(code);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

constexpr std::string_view kCopyPrefix = "delme.dat.";
constexpr std::string_view kDroppedSuffix = ".dropped";

// A run the user dropped at its end, kept aside as delme.dat.N.dropped.
bool IsDroppedCopyName(std::string_view name) {
  return name.size() > kDroppedSuffix.size() &&
         EqualIgnoringCase(name.substr(name.size() - kDroppedSuffix.size()), kDroppedSuffix);
}

// A recovery copy's name: delme.dat.N, N decimal, or delme.dat.N.dropped, in any case (a copy
// whose entries were added back carries .done after it and is not one).
bool IsRecoveryCopyName(std::string_view name) {
  if (IsDroppedCopyName(name)) name.remove_suffix(kDroppedSuffix.size());
  if (name.size() <= kCopyPrefix.size() || !EqualIgnoringCase(name.substr(0, kCopyPrefix.size()), kCopyPrefix)) {
    return false;
  }
  return std::all_of(name.begin() + kCopyPrefix.size(), name.end(), IsDigit);
}

// The number of a recovery copy's name, for listing the copies in order.
std::uint64_t RecoveryNumber(const std::string& name) {
  return std::strtoull(name.c_str() + kCopyPrefix.size(), nullptr, 10);
}

// A line of BASE.DAT (or of a copy) as a key: its text without the line end.
std::string LineKey(const FileLine& line) { return std::string(line.text); }

std::uint64_t BagKey(std::int64_t site, std::int32_t bagNumber) {
  return (static_cast<std::uint64_t>(site) << 32) | static_cast<std::uint32_t>(bagNumber);
}

}  // namespace

struct RegionCheck::FileKind {
  FileIndex index;
  const char* name;
  ReadingRule rule;
  // What a count of 0 (or, by rule A, below 0) does in the program.
  std::string emptyEffect;
  // The program's message when the file cannot be opened.
  const char* missingMessage;
  // What the count counts.
  const char* records = "record line";
};

struct RegionCheck::OpenFile {
  OpenFile(std::string labPath, std::ostream& progressOut)
      : path(std::move(labPath)), reader(path, progressOut) {}
  std::string path;
  ShapeReader reader;
  // The file's first finding once it is open: what its shape shows goes before the others.
  std::size_t firstFinding = 0;
  bool hasHeader = false;
  bool headerIsNumber = false;
  bool hasCountLine = false;
  bool countHasDigits = false;
  std::int32_t count = 0;
};

RegionCheck::RegionCheck(const RegionFiles& region, std::ostream& progressOut, WidthColumns columns)
    : region_(region),
      progressOut_(progressOut),
      columns_(columns),
      widthColumns_(columns == WidthColumns::Check && region.NameWidth() > 0) {
}

RegionCheck::~RegionCheck() = default;

void RegionCheck::Report(std::int64_t line, std::string text) {
  findings_.push_back({fileIndex_, Finding{file_, line, std::move(text)}});
}

void RegionCheck::Note(std::int64_t line, std::string text) {
  findings_.push_back({fileIndex_, Finding{file_, line, std::move(text), Severity::Note}});
}

bool RegionCheck::Clean(int index) const {
  return std::none_of(findings_.begin(), findings_.end(), [&](const auto& entry) {
    return entry.first == index && entry.second.severity == Severity::Fault;
  });
}

void RegionCheck::Select(int index) {
  fileIndex_ = index;
  file_ = paths_[index];
}

std::vector<Finding> RegionCheck::Run() {
  if (columns_ == WidthColumns::Check && region_.NameWidth() <= 0) {
    fileIndex_ = -1;
    file_.clear();
    Report(0, "NameWidth is " + Text(region_.NameWidth()) +
                  ": every name read from the reference files is empty (the columns after the names are not "
                  "checked)");
  }
  CheckTaxa();
  CheckBones();
  CheckFamilies();
  CheckMethods();
  CheckSpaces();
  CheckSites();
  CheckReferences();
  CheckDatabase();
  CheckLock();
  CheckRecoveryCopies();
  std::stable_sort(findings_.begin(), findings_.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.line < b.second.line;
  });
  std::vector<Finding> findings;
  for (auto& entry : findings_) findings.push_back(std::move(entry.second));
  return findings;
}

// Opens the file and reads its header and count line; Close reports what its shape holds.
std::unique_ptr<RegionCheck::OpenFile> RegionCheck::Open(const FileKind& kind) {
  paths_[kind.index] = region_.Path(kind.name);
  Select(kind.index);
  if (IsDirectoryAt(file_)) {
    Report(0, std::string("is a directory, where the file belongs: the program reads no line from it, so ") +
                  kind.emptyEffect);
    return nullptr;
  }
  auto file = std::make_unique<OpenFile>(file_, progressOut_);
  if (!file->reader.IsOpen()) {
    Report(0, std::string("cannot be opened (") + std::strerror(file->reader.OpenError()) +
                  "): the program stops with \"" + kind.missingMessage + "\"" + region_.SeparatorHint());
    return nullptr;
  }
  file->firstFinding = findings_.size();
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

// Reads the rest of the file and reports what its shape holds, ahead of the file's other
// findings on the same line, as a reader of the file meets them.
void RegionCheck::Close(OpenFile& file) {
  const FileShape shape = file.reader.Finish();
  const std::size_t shapeFindings = findings_.size();
  ReportShape(shape);
  std::rotate(findings_.begin() + static_cast<std::ptrdiff_t>(file.firstFinding),
              findings_.begin() + static_cast<std::ptrdiff_t>(shapeFindings), findings_.end());
}

void RegionCheck::ReportShape(const FileShape& shape) {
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
  if (shape.utf8) {
    std::string bytes;
    for (const char c : shape.utf8->bytes) {
      static const char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      bytes += std::string(bytes.empty() ? "" : " ") + kHex[byte >> 4] + kHex[byte & 15];
    }
    Report(shape.utf8->line, "the file is written as UTF-8 (column " + Text(shape.utf8->column) +
                                 " holds the bytes " + bytes +
                                 " of one character): the program reads each byte as a Windows-1252 character, so "
                                 "such names show garbled and every column after them shifts; save the file as "
                                 "Windows-1252");
  }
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
    Note(2, "the count on line 2 is " + Text(file.count) + ", but the file holds only " +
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
  Close(*file);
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

// A name written from an earlier column than the program reads it from ("1 Dentary" in
// ANAT.DAT) loses its first letters on the form.
void RegionCheck::CheckNameColumn(const Item& record, std::int64_t nameColumn, const char* what, std::int64_t line) {
  const NumberSpan span = SpanAt(record, 0);
  // A number reaching into the name's column is reported as such.
  if (span.first >= 0 && span.end > nameColumn) return;
  const std::int64_t from = span.first >= 0 ? span.end : 0;
  const std::int64_t end = std::min<std::int64_t>(nameColumn, record.Length());
  for (std::int64_t column = from; column < end; ++column) {
    if (record.Line()[column] == ' ') continue;
    Report(line, std::string("the ") + what + " begins in column " + Text(column) + ", before column " +
                     Text(nameColumn) + " where the program reads it: the form shows " +
                     Quoted(Trimmed(record.Name())));
    return;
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
  static const FileKind kind{kFish, "FISH.DAT", ReadingRule::A, "the taxon list stays empty", kCouldNotFindFile};
  const std::int64_t width = region_.NameWidth();
  taxaRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    if (!widthColumns_) return;
    Fish fish;
    fish.Parse(text, region_.NameWidth());
    CheckUnreadColumn(fish, width, kNameTooLong, line);
    CheckNumberField(fish, width + kFirstNumberPastName, width + kSecondNumberPastName, "taxon number",
                     "family number", line);
    if (fish.Number() <= 0) {
      Report(line, "the taxon number is " + Text(fish.Number()) +
                       ": a save with this taxon is refused with \"No fish eh?\"");
    }
    CheckDuplicate(taxonNumbers_, fish.Number(), "taxon number", line);
    taxa_.push_back({line, fish.Number(), fish.FamilyNumber()});
  });
}

void RegionCheck::CheckBones() {
  static const FileKind kind{kAnat, "ANAT.DAT", ReadingRule::A, "the bone list stays empty", kCouldNotFindFile};
  bonesRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    Bone bone;
    bone.Parse(text, region_.NameWidth());
    CheckNumberField(bone, 0, Bone::kNameColumn, "bone number", "element name", line);
    CheckNameColumn(bone, Bone::kNameColumn, "element name", line);
    if (bone.Number() <= 0) {
      Report(line, "the bone number is " + Text(bone.Number()) +
                       ": a save with this bone is refused with \"Please select a nice juicy bone\"");
    }
    CheckDuplicate(boneNumbers_, bone.Number(), "bone number", line);
  });
}

void RegionCheck::CheckFamilies() {
  static const FileKind kind{kTax, "TAX.DAT", ReadingRule::A, "no family is ever shown", kCouldNotFindFile};
  const std::int64_t width = region_.NameWidth();
  familiesRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    if (!widthColumns_) return;
    Family family;
    family.Parse(text, region_.NameWidth());
    CheckUnreadColumn(family, width, kNameTooLong, line);
    CheckNumberField(family, width + kFirstNumberPastName, width + kSecondNumberPastName, "family number",
                     "catching-method number", line);
    CheckDuplicate(familyNumbers_, family.Number(), "family number", line);
    families_.push_back({line, family.Number(), family.CatchMethodNumber()});
  });
}

void RegionCheck::CheckMethods() {
  static const FileKind kind{kCatch, "CATCH.DAT", ReadingRule::A, "no catching method is ever shown",
                             kCouldNotFindFile};
  const std::int64_t width = region_.NameWidth();
  methodsRead_ = WalkRecords(kind, [&](const char* text, const std::string&, std::int64_t line) {
    if (!widthColumns_) return;
    CatchMethod method;
    method.Parse(text, region_.NameWidth());
    CheckUnreadColumn(method, width, kNameTooLong, line);
    CheckDuplicate(methodNumbers_, method.Number(), "catching-method number", line);
  });
}

void RegionCheck::CheckSpace(const Space& space, std::int64_t line) {
  const std::int64_t offset = space.CodeOffset();
  CheckNumberField(space, 0, Space::kCodeColumn, "space number", "space code", line);
  CheckUnreadColumn(space, kSpaceCodeEnd + offset, "the space code may be longer than 7 characters", line);
  CheckDuplicate(spaceNumbers_, space.Number(), "space number", line);
  spaces_.push_back({line, space.Code()});
  spaceKeys_.emplace(CodeOf(space.Code()), space.Number());
}

void RegionCheck::CheckLayer(const Layer& layer, const std::string& spaceCode, std::int64_t line) {
  CheckNumberField(layer, 0, Layer::kNameColumn, "layer number", "context name", line);
  CheckNameColumn(layer, Layer::kNameColumn, "context name", line);
  layersOfCode_[CodeOf(spaceCode)].insert(layer.Number());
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
                             "the program stops with \"" + std::string(kSpaceFileBadFormat) + "\"",
                             kUnableToFindSpaceFile, "space block"};
  std::unique_ptr<OpenFile> file = Open(kind);
  if (!file) return;
  ShapeReader& reader = file->reader;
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
    space.Parse(pending->space.c_str(), region_.NameWidth());
    CheckSpace(space, pending->spaceLine);
    for (const auto& [text, line] : pending->layers) {
      Layer layer;
      layer.Parse(text.c_str(), region_.NameWidth());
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
  // Once out of step, what the counts make of the rest says nothing new. Otherwise the walk
  // has taken the lines the space count gives; what is left is compared as for any file.
  if (!blockCut && !outOfStep) {
    ReportCount(*file, kind, end == WalkEnd::DataEnded, blocks);
    spacesRead_ = true;
  }
  Close(*file);
}

void RegionCheck::CheckSite(const Bag& site, const std::string& asRead, std::int64_t line) {
  CheckNumberField(site, 0, Bag::kCodeColumn, "site number", "site code", line);
  CheckUnreadColumn(site, kSiteCodeEnd, "the site code may be longer than 4 characters", line);
  if (site.Number() == 0) {
    Report(line, "the site number is 0: a save at this site is refused with \"No site selected\"");
  }
  if (widthColumns_) CheckBagNumber(site, asRead, line);
  CheckSiteKey(site, line);
  siteCodeList_.push_back(site.Code());
}

// The program finds a site's line by its number and code together: two lines with both alike
// leave it no line to rewrite, while sites that share only a code share the bag numbers in use.
void RegionCheck::CheckSiteKey(const Bag& site, std::int64_t line) {
  const std::string code = site.Code();
  const auto [same, fresh] = siteLines_.emplace(std::make_pair(site.Number(), code), SiteLines{line, 0});
  if (!fresh) {
    SiteLines& lines = same->second;
    if (lines.second == 0) lines.second = line;
    Report(line, "site " + Text(site.Number()) + " " + Quoted(code) + " is also on line " + Text(lines.first) +
                     ": every save at this site is refused with \"The bag number of site " + CodeOf(code) +
                     " cannot be written in " + paths_[kBag] + " line " + Text(lines.second) +
                     ". Run bonarix-check on the region. Data not saved\"");
    return;
  }
  CheckDuplicate(siteNumbers_, site.Number(), "site number", line);
  const auto [first, inserted] = siteCodes_.emplace(code, line);
  if (!inserted) {
    Note(line, "site code " + Quoted(code) + " is also on line " + Text(first->second) +
                   ", for another site number: the program counts the entries of both sites as one, so a bag "
                   "number used at either is not given again at the other");
  }
}

void RegionCheck::CheckBagNumber(const Bag& site, const std::string& asRead, std::int64_t line) {
  if (site.BagNumber() == 0) {
    Report(line, "the bag number is 0: a save at this site is refused with \"Bag number = 0!\"");
  } else if (site.BagNumber() >= Bag::kLastBagNumber) {
    Report(line, "the bag number is " + Text(site.BagNumber()) +
                     ": the next save at this site ends the program with \"too many bags!\"");
  }
  CheckBagRewrite(site, asRead, line);
  siteCounters_.push_back({CodeOf(site.Code()), site.Code(), site.BagNumber(), line});
}

// After a save the program advances the bag number and rewrites the site's line in place; the
// rewrite looks for the number's last digit only in the line's first NameWidth + 20 characters
// as they stand in the file. Done here on a copy, it shows whether the line then reads right.
void RegionCheck::CheckBagRewrite(const Bag& site, const std::string& asRead, std::int64_t line) {
  const std::int64_t width = region_.NameWidth();
  const std::int64_t lastColumn = width + Bag::kRewriteSpanPastName - 1;
  const NumberSpan span = SpanAt(site, width + Bag::kBagNumberPastName);
  const bool beyond = span.first >= 0 && span.end - 1 > lastColumn;
  if (!beyond && (site.BagNumber() <= 0 || site.BagNumber() >= Bag::kLastBagNumber)) return;

  Bag advanced = site;
  advanced.NextBagNumber();
  std::string rewritten = asRead;
  advanced.WriteBagNumber(rewritten.data());
  rewritten.resize(std::strlen(rewritten.c_str()));
  StripLineEnd(rewritten.data());
  Bag after;
  after.Parse(rewritten.c_str(), region_.NameWidth());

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
                             "the program stops with \"" + std::string(kBagFileBadFormat) + "\"",
                             kUnableToFindBagFile};
  sitesRead_ = WalkRecords(kind, [&](const char* text, const std::string& asRead, std::int64_t line) {
    Bag site;
    site.Parse(text, region_.NameWidth());
    CheckSite(site, asRead, line);
  });
}

// What the entries of BASE.DAT tell, gathered in one pass. Faults that can stand on many lines
// are listed on the first kListed lines of each kind, then counted.
struct RegionCheck::EntryTally {
  enum Kind { kBlank, kNotEntry, kTaxon, kBone, kSpace, kContext, kBagTwice, kKinds };
  static constexpr std::int64_t kListed = 20;
  struct Over {
    std::int64_t entries = 0;
    std::int64_t firstLine = 0;
    std::int64_t highestLine = 0;
    std::int32_t highest = 0;
  };
  std::int64_t count[kKinds] = {};
  std::int64_t lastLine[kKinds] = {};
  // Per site of BAG.DAT (by its index in siteCounters_): the entries at or above its counter.
  std::map<std::size_t, Over> over;
  // The site (index, or -1) of each space code met, and the line of each site and bag number.
  std::unordered_map<std::string, std::int64_t> siteOfCode;
  std::unordered_map<std::uint64_t, std::int64_t> bagLines;
};

// The program only copies BASE.DAT, and the copy stops at the first Ctrl-Z; the next save
// appends right after the data. The file is read once: for its entries, and for the lines the
// recovery copies are compared with.
void RegionCheck::CheckDatabase() {
  paths_[kBase] = region_.Path("BASE.DAT");
  Select(kBase);
  recoveryCopies_ = RecoveryCopies();
  if (IsDirectoryAt(file_)) {
    Report(0, "is a directory, where the file belongs: the program cannot make its working copies and shows "
              "\"Unable to open files for region\"");
    return;
  }
  PhysicalLineReader reader(file_);
  if (!reader.IsOpen()) {
    Report(0, std::string("cannot be opened (") + std::strerror(reader.OpenError()) +
                  "): the program cannot make its working copies and shows \"Unable to open files for region\"" +
                  region_.SeparatorHint());
    return;
  }
  // Entries are checked against a file only when it holds no fault of its own: with one, its
  // numbers are not what it means to hold, and its own finding is the one to mend first.
  taxaRead_ = taxaRead_ && widthColumns_ && Clean(kFish);
  bonesRead_ = bonesRead_ && Clean(kAnat);
  spacesRead_ = spacesRead_ && Clean(kEquiv);
  const std::size_t firstFinding = findings_.size();
  EntryTally tally;
  CheckEntries(reader, tally);
  // A file that cannot be read through is reported as such, its entries not.
  if (reader.ReadFailed()) findings_.resize(firstFinding);
  const std::size_t entryFindings = findings_.size();
  if (const auto& mark = reader.CtrlZ(); mark && mark->linesWithDataAfter > 0) {
    Report(mark->line, "a Ctrl-Z in column " + Text(static_cast<std::int64_t>(mark->column)) +
                           " ends the data: the program's working copy stops here, so " +
                           Counted(mark->linesWithDataAfter, "line") +
                           " after it would be lost when the work is next put in place");
  }
  if (reader.ReadFailed()) {
    Report(0, "reading the file failed before its end");
    return;
  }
  // The Ctrl-Z goes before the entries' findings on its line.
  std::rotate(findings_.begin() + static_cast<std::ptrdiff_t>(firstFinding),
              findings_.begin() + static_cast<std::ptrdiff_t>(entryFindings), findings_.end());
  ReportEntryTally(tally);
}

void RegionCheck::CheckEntries(PhysicalLineReader& reader, EntryTally& tally) {
  const auto listed = [&](EntryTally::Kind kind, std::int64_t line) {
    tally.lastLine[kind] = line;
    return ++tally.count[kind] <= EntryTally::kListed;
  };
  FileLine line;
  std::string problem;
  while (reader.Next(line)) {
    const std::string* baseText = recoveryCopies_.empty() ? nullptr : NoteBaseLine(LineKey(line));
    if (!line.ended && line.length > 0) {
      Report(line.number, "the last line has no line end: the next entry saved runs into it, and the two read "
                          "as one line that is not an entry");
    }
    // Only a line's first characters are kept; one longer than that is no entry anyway.
    const bool whole = line.length == line.text.size();
    if (whole && line.text.find_first_not_of(" \t") == std::string_view::npos) {
      if (listed(EntryTally::kBlank, line.number)) Report(line.number, "a blank line among the entries");
      continue;
    }
    const std::optional<EntryLine> entry = whole ? ParseEntryLine(line.text, &problem) : std::nullopt;
    if (!entry) {
      if (!whole) problem = "it is far longer than an entry";
      if (listed(EntryTally::kNotEntry, line.number)) Report(line.number, "the line is not an entry: " + problem);
      continue;
    }
    const std::string code(entry->spaceCode);
    if (baseText != nullptr) NoteBaseBag(code, entry->bagNumber, line.number, *baseText);
    if (taxaRead_ && taxonNumbers_.count(entry->taxonNumber) == 0 && listed(EntryTally::kTaxon, line.number)) {
      Report(line.number, "the entry names taxon " + Text(entry->taxonNumber) + ", which " + paths_[kFish] +
                              " does not hold");
    }
    if (bonesRead_ && boneNumbers_.count(entry->boneNumber) == 0 && listed(EntryTally::kBone, line.number)) {
      Report(line.number, "the entry names bone " + Text(entry->boneNumber) + ", which " + paths_[kAnat] +
                              " does not hold");
    }
    if (spacesRead_) {
      if (spaceKeys_.count({code, entry->spaceNumber}) == 0) {
        if (listed(EntryTally::kSpace, line.number)) {
          Report(line.number, "the entry names space " + Text(entry->spaceNumber) + " " + Quoted(code) +
                                  ", which " + paths_[kEquiv] + " does not hold");
        }
      } else if (layersOfCode_[code].count(entry->layerNumber) == 0 && listed(EntryTally::kContext, line.number)) {
        Report(line.number, "the entry names context " + Text(entry->layerNumber) + " of space " + Quoted(code) +
                                ", which " + paths_[kEquiv] + " does not hold");
      }
    }
    if (siteCounters_.empty()) continue;
    // The site of the entry, as the program counts the bag numbers in use.
    auto [found, inserted] = tally.siteOfCode.emplace(code, -1);
    if (inserted) {
      found->second = SiteOfSpace(siteCounters_, code, [](const SiteCounter& site) -> std::string_view {
        return site.codeAsRead;
      });
    }
    if (found->second < 0) continue;
    const auto siteIndex = static_cast<std::size_t>(found->second);
    const SiteCounter& site = siteCounters_[siteIndex];
    const std::uint64_t bagKey = (static_cast<std::uint64_t>(siteIndex) << 32) |
                                 static_cast<std::uint32_t>(entry->bagNumber);
    const auto [first, fresh] = tally.bagLines.emplace(bagKey, line.number);
    if (!fresh && listed(EntryTally::kBagTwice, line.number)) {
      Report(line.number, "bag number " + Text(entry->bagNumber) + " of site " + Quoted(site.code) +
                              " is also on line " + Text(first->second) + ": two entries for one bag");
    }
    if (site.bagNumber > 0 && entry->bagNumber >= site.bagNumber) {
      EntryTally::Over& over = tally.over[siteIndex];
      if (over.entries++ == 0) over.firstLine = line.number;
      if (over.entries == 1 || entry->bagNumber > over.highest) {
        over.highest = entry->bagNumber;
        over.highestLine = line.number;
      }
    }
  }
}

void RegionCheck::ReportEntryTally(const EntryTally& tally) {
  for (int kind = 0; kind < EntryTally::kKinds; ++kind) {
    const std::int64_t more = tally.count[kind] - EntryTally::kListed;
    if (more > 0) {
      Report(tally.lastLine[kind], "and " + Counted(more, "more line") + " like the " +
                                       Text(EntryTally::kListed) + " above, the last of them here");
    }
  }
  for (const auto& [siteIndex, over] : tally.over) {
    const SiteCounter& site = siteCounters_[siteIndex];
    std::string text = "bag number " + Text(over.highest) + " of site " + Quoted(site.code) +
                       " is at or above the site's next bag number, " + Text(site.bagNumber) + " on line " +
                       Text(site.line) + " of " + paths_[kBag] + ": the program would give it again";
    if (over.entries > 1) {
      text += " (" + Text(over.entries) + " entries of this site are at or above it, the first on line " +
              Text(over.firstLine) + ")";
    }
    Report(over.highestLine, text);
  }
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

// The lock the program holds on a region while it works on it. Only its first line matters, so
// only its first bytes are read, through the file layer (only a regular file, never waiting).
void RegionCheck::CheckLock() {
  fileIndex_ = kLock;
  file_ = ResolvePath(region_.Directory() + "BONARIX.LCK");
  RawFile lock = RawFile::Open(file_, RawFile::Mode::Read);
  if (!lock.IsOpen()) {
    if (errno == ENOENT) return;
    Report(0, std::string("cannot be read (") + std::strerror(errno) +
                  "): the program cannot take the region and shows \"Unable to lock region\"");
    return;
  }
  std::string bytes(4096, '\0');
  const long n = lock.Read(bytes.data(), bytes.size());
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  Note(1, DescribeLock(ReadLockHolder(bytes)));
}

// The recovery copies beside the region's files (the copies of a working copy moved aside by
// the program), by their number.
std::vector<std::string> RegionCheck::RecoveryCopies() const {
  const std::filesystem::path directory = RecoveryDirectory();
  std::vector<std::string> copies;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsRecoveryCopyName(name)) copies.push_back(name);
  }
  // A dropped run after the recovery copy of the same number.
  const auto order = [](const std::string& name) {
    return std::make_pair(RecoveryNumber(name), IsDroppedCopyName(name));
  };
  std::sort(copies.begin(), copies.end(),
            [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  return copies;
}

// The directory of the region's lock, where the program leaves its recovery copies; empty for
// the current directory.
std::filesystem::path RegionCheck::RecoveryDirectory() const {
  return std::filesystem::path(ResolvePath(region_.Directory() + "BONARIX.LCK")).parent_path();
}

// A line of BASE.DAT counted among those the copies are compared with; the key as stored.
const std::string* RegionCheck::NoteBaseLine(std::string key) {
  const auto stored = baseLines_.try_emplace(std::move(key), 0).first;
  ++stored->second;
  return &stored->first;
}

// The site an entry belongs to, exactly as the program counts the bag numbers in use; -1 for none.
std::int64_t RegionCheck::SiteOfEntry(std::string_view spaceCode) {
  const auto [found, inserted] = siteOfSpaceCode_.emplace(std::string(spaceCode), -1);
  if (inserted) {
    found->second = SiteOfSpace(siteCodeList_, spaceCode, [](const std::string& code) -> std::string_view {
      return code;
    });
  }
  return found->second;
}

void RegionCheck::NoteBaseBag(std::string_view spaceCode, std::int32_t bagNumber, std::int64_t line,
                              const std::string& text) {
  const std::int64_t site = SiteOfEntry(spaceCode);
  if (site < 0) return;
  const auto [found, inserted] = baseBags_.emplace(BagKey(site, bagNumber), BaseBag{line, &text});
  // Keys are stored once, so other bytes are another key.
  BaseBag& bag = found->second;
  if (!inserted && bag.otherLine == 0 && bag.text != &text) bag.otherLine = line;
}

// The line of BASE.DAT's first entry at the site and bag number of a copy's entry that is
// another one (other bytes than text); 0 when there is none.
std::int64_t RegionCheck::OtherBaseLine(std::int64_t site, std::int32_t bagNumber, const std::string& text) const {
  const auto found = baseBags_.find(BagKey(site, bagNumber));
  if (found == baseBags_.end()) return 0;
  const BaseBag& bag = found->second;
  return *bag.text != text ? bag.line : bag.otherLine;
}

// Copies of a working copy moved aside by the program, and runs dropped at their end, each
// compared with BASE.DAT.
void RegionCheck::CheckRecoveryCopies() {
  if (recoveryCopies_.empty()) return;
  const std::filesystem::path directory = RecoveryDirectory();
  const std::string prefix = directory.empty() ? std::string() : directory.string() + "/";
  for (std::size_t i = 0; i < recoveryCopies_.size(); ++i) {
    fileIndex_ = kRecovery + static_cast<int>(i);
    file_ = prefix + recoveryCopies_[i];
    CheckRecoveryCopy(IsDroppedCopyName(recoveryCopies_[i]));
  }
}

// The entries a copy holds that BASE.DAT lacks (lines counted as a multiset, so a copy made
// from an older BASE.DAT counts right too; the CR LF put after a BASE.DAT without its last line
// end only ends that line, and an empty line is no entry), and among them those whose bag
// number BASE.DAT gives to another entry: added back, each would make two entries for one bag.
void RegionCheck::CheckRecoveryCopy(bool dropped) {
  std::unordered_map<std::string, std::int64_t> unmatched = baseLines_;
  PhysicalLineReader copy(file_);
  if (!copy.IsOpen()) {
    Report(0, std::string("cannot be opened (") + std::strerror(copy.OpenError()) +
                  "): the program leaves it where it is and never offers its entries back");
    return;
  }
  FileLine line;
  std::int64_t beyond = 0;
  std::int64_t firstBeyond = 0;
  std::int64_t given = 0;
  std::int64_t lastGiven = 0;
  const std::size_t firstFinding = findings_.size();
  while (copy.Next(line)) {
    const std::string key = LineKey(line);
    auto found = unmatched.find(key);
    if (found != unmatched.end() && found->second > 0) {
      --found->second;
      continue;
    }
    const std::optional<EntryLine> entry = ParseEntryLine(line.text, nullptr);
    if (!entry) continue;
    if (beyond++ == 0) firstBeyond = line.number;
    const std::int64_t site = SiteOfEntry(entry->spaceCode);
    const std::int64_t other = site < 0 ? 0 : OtherBaseLine(site, entry->bagNumber, key);
    if (other == 0) continue;
    lastGiven = line.number;
    if (++given > EntryTally::kListed) continue;
    Note(line.number, "bag number " + Text(entry->bagNumber) + " of site " +
                          Quoted(SiteMatchCode(siteCodeList_[static_cast<std::size_t>(site)])) +
                          " is given to another entry on line " + Text(other) + " of " + paths_[kBase] +
                          ": added back, this one would make two entries for one bag");
  }
  if (given > EntryTally::kListed) {
    Note(lastGiven, "and " + Counted(given - EntryTally::kListed, "more line") + " like the " +
                        Text(EntryTally::kListed) + " above, the last of them here");
  }
  NoteRecoveryCopy(dropped, beyond, firstBeyond);
  // What the copy is goes before what its lines hold.
  std::rotate(findings_.begin() + static_cast<std::ptrdiff_t>(firstFinding), findings_.end() - 1, findings_.end());
}

// A dropped run is never offered back, but the program counts its bag numbers as in use.
void RegionCheck::NoteRecoveryCopy(bool dropped, std::int64_t entries, std::int64_t firstLine) {
  const std::string what =
      dropped ? "a dropped run, kept aside by the program" : "a recovery copy of the working database";
  if (entries == 0) {
    Note(0, what + "; every entry it holds is in " + paths_[kBase]);
    return;
  }
  std::string text =
      what + ", holding " + Counted(entries, "entry") + " that " + paths_[kBase] + " lacks, the first here";
  if (dropped) {
    text += entries == 1 ? ": its bag number is not given again; see the guide to take it back"
                         : ": their bag numbers are not given again; see the guide to take them back";
  }
  Note(firstLine, text);
}
