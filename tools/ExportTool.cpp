#include "tools/ExportTool.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "tools/ArgumentList.h"
#include "tools/CsvRecord.h"
#include "tools/EntryLine.h"
#include "tools/FragmentMemo.h"
#include "tools/MessageText.h"
#include "tools/NispTable.h"
#include "tools/PhysicalLineReader.h"
#include "tools/Progress.h"
#include "tools/ReferenceTables.h"
#include "tools/RegionFiles.h"

namespace {

constexpr const char* kName = "bonarix-export";
constexpr std::size_t kFlushSize = 64 * 1024;
// A 32-bit number in decimal, and a row's end: two of them with their commas, and CR LF.
constexpr std::size_t kNumberSize = 11;
constexpr std::size_t kTailSize = 2 * (kNumberSize + 1) + 2;

constexpr const char* kUsage =
    "Usage: bonarix-export [--name-width N] [--nisp GROUPING] DIRECTORY CODE [DATABASE]\n"
    "       bonarix-export --profile BONARIX.RUV [--nisp GROUPING] CODE [DATABASE]\n"
    "\n"
    "Writes the entries of a region's database to standard output as CSV, with the site,\n"
    "space, context, bone, taxon, family and catching method named from the region's\n"
    "reference files. DIRECTORY and CODE are as a profile's [Regions] line gives them: the\n"
    "directory ends in its separator, so data/ and PAC read data/PACFISH.DAT. DATABASE is the\n"
    "region's BASE.DAT unless given; it may name a working copy (delme.dat) or a recovery copy.\n"
    "Nothing is ever written to the lab's files.\n"
    "\n"
    "  --profile FILE    take the region's directory and NameWidth from the profile\n"
    "  --name-width N    width of the name column of the reference files (default 40)\n"
    "  --nisp GROUPING   print instead the number of bones per taxon, family, element or\n"
    "                    context\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Lines that are not entries are reported on standard error with their line numbers.\n"
    "Exit status: 0 every line exported, 1 some lines were not entries, 2 a usage error or a\n"
    "file that could not be read or written.\n";

int UsageError(std::ostream& err, const std::string& text) {
  err << kName << ": " << text << "\nTry 'bonarix-export --help'.\n";
  return 2;
}

std::string_view NameOr(const std::string* name) { return name == nullptr ? std::string_view() : *name; }

// Where an entry was found: its space code, space number and layer number.
struct PlaceKey {
  std::uint64_t code;
  std::int32_t space;
  std::int32_t layer;
  bool operator==(const PlaceKey& other) const {
    return code == other.code && space == other.space && layer == other.layer;
  }
  std::uint64_t Mixed() const {
    return code * 31 ^ ((std::uint64_t{static_cast<std::uint32_t>(space)} << 32) | static_cast<std::uint32_t>(layer));
  }
};

// A bone number or a taxon number.
struct NumberKey {
  std::int32_t number;
  bool operator==(const NumberKey& other) const { return number == other.number; }
  std::uint64_t Mixed() const { return static_cast<std::uint32_t>(number); }
};

// Streams one database to CSV rows or into a NISP table. A row is its place (site, space,
// context), the bone, the taxon with its family and catching method, the bag number and the
// number of bones. The first three repeat over many entries, so each is encoded once.
class DatabaseExport {
public:
  DatabaseExport(const ReferenceTables& tables, std::optional<NispTable::Grouping> grouping, std::ostream& out)
      : tables_(tables), out_(out) {
    if (grouping) {
      nisp_.emplace(*grouping, tables);
    } else {
      WriteHeader();
    }
  }

  void Add(const EntryLine& entry) {
    ++exported_;
    if (nisp_) {
      nisp_->Add(entry);
      return;
    }
    WriteRow(entry);
    if (buffer_.size() >= kFlushSize) Flush();
  }

  void Finish() {
    if (nisp_) nisp_->Write(buffer_);
    Flush();
  }

  std::int64_t Exported() const { return exported_; }
  std::int64_t Unnamed() const { return unnamed_; }

private:
  void WriteHeader() {
    CsvRecord record(buffer_);
    for (const char* title : {"site code", "site", "space code", "space number", "space", "context number", "context",
                              "bone number", "bone", "taxon number", "taxon", "family", "catching method",
                              "bag number", "number of bones"}) {
      record.Field(title);
    }
    record.End();
  }

  // Each appends its fields to out and tells whether the reference files named everything.
  bool Place(const EntryLine& entry, std::string& out) const {
    const SiteName* site = tables_.FindSite(entry.spaceCode);
    const std::string* space = tables_.FindSpace(entry.spaceCode, entry.spaceNumber);
    const std::string* context = tables_.FindContext(entry.spaceCode, entry.layerNumber);
    CsvRecord record(out);
    record.Field(site == nullptr ? std::string_view() : site->code);
    record.Field(site == nullptr ? std::string_view() : site->name);
    record.Field(entry.spaceCode);
    record.Number(entry.spaceNumber);
    record.Field(NameOr(space));
    record.Number(entry.layerNumber);
    record.Field(NameOr(context));
    return site != nullptr && space != nullptr && context != nullptr;
  }

  bool BoneFields(std::int32_t number, std::string& out) const {
    const std::string* bone = tables_.FindBone(number);
    CsvRecord record(out);
    record.Number(number);
    record.Field(NameOr(bone));
    return bone != nullptr;
  }

  bool TaxonFields(std::int32_t number, std::string& out) const {
    const TaxonName* taxon = tables_.FindTaxon(number);
    const FamilyName* family = taxon == nullptr ? nullptr : tables_.FindFamily(taxon->familyNumber);
    const std::string* method = family == nullptr ? nullptr : tables_.FindMethod(family->methodNumber);
    CsvRecord record(out);
    record.Number(number);
    record.Field(taxon == nullptr ? std::string_view() : taxon->name);
    record.Field(family == nullptr ? std::string_view() : family->name);
    record.Field(NameOr(method));
    return method != nullptr;
  }

  // The row is put together in place: its size is known once its three pieces are, so the
  // buffer grows once per row rather than once per piece.
  void WriteRow(const EntryLine& entry) {
    const PlaceKey placeKey{ReferenceTables::PackCode(entry.spaceCode), entry.spaceNumber, entry.layerNumber};
    const auto place = places_.Get(placeKey, [&](std::string& out) { return Place(entry, out); });
    const auto bone = bones_.Get(NumberKey{entry.boneNumber},
                                 [&](std::string& out) { return BoneFields(entry.boneNumber, out); });
    const auto taxon = taxa_.Get(NumberKey{entry.taxonNumber},
                                 [&](std::string& out) { return TaxonFields(entry.taxonNumber, out); });
    if (!place.complete || !bone.complete || !taxon.complete) ++unnamed_;
    const std::size_t start = buffer_.size();
    buffer_.resize(start + place.text.size() + bone.text.size() + taxon.text.size() + 2 + kTailSize);
    char* at = &buffer_[start];
    at = Put(at, place.text);
    *at++ = ',';
    at = Put(at, bone.text);
    *at++ = ',';
    at = Put(at, taxon.text);
    // The two numbers of the entry itself and the record's end.
    *at++ = ',';
    at = std::to_chars(at, at + kNumberSize, entry.bagNumber).ptr;
    *at++ = ',';
    at = std::to_chars(at, at + kNumberSize, entry.bonesCount).ptr;
    *at++ = '\r';
    *at++ = '\n';
    buffer_.resize(static_cast<std::size_t>(at - buffer_.data()));
  }

  static char* Put(char* at, std::string_view text) {
    if (text.empty()) return at;
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  const ReferenceTables& tables_;
  std::ostream& out_;
  std::optional<NispTable> nisp_;
  FragmentMemo<PlaceKey> places_;
  FragmentMemo<NumberKey> bones_;
  FragmentMemo<NumberKey> taxa_;
  std::string buffer_;
  std::int64_t exported_ = 0;
  std::int64_t unnamed_ = 0;
};

// The entry a line of the database holds; nothing, with problem set, when it holds none.
std::optional<EntryLine> ReadEntry(const PhysicalLine& line, std::string& problem) {
  if (line.firstNul >= 0) {
    problem = "it holds a NUL byte in column " + std::to_string(line.firstNul);
    return std::nullopt;
  }
  if (line.length > line.text.size()) {
    problem = "it is " + std::to_string(line.length) + " characters long";
    return std::nullopt;
  }
  if (!line.ended) {
    problem = "it has no line end, so the file may have been cut short";
    return std::nullopt;
  }
  return EntryLine::Parse(line.text, &problem);
}

}  // namespace

int RunExport(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ArgumentList arguments = ReadArguments(argc, argv, {"profile", "name-width", "nisp"}, {"help", "version"});
  if (!arguments.error.empty()) return UsageError(err, arguments.error);
  if (arguments.Has("help")) {
    out << kUsage;
    return 0;
  }
  if (arguments.Has("version")) {
    out << kName << " " << BONARIX_VERSION << "\n";
    return 0;
  }
  const RegionLookup lookup = LocateRegion(arguments);
  if (!lookup.error.empty()) return UsageError(err, lookup.error);
  if (arguments.operands.size() > lookup.operandsUsed + 1) return UsageError(err, "too many operands");
  std::optional<NispTable::Grouping> grouping;
  if (arguments.Has("nisp")) {
    grouping = NispTable::GroupingNamed(arguments.options.at("nisp"));
    if (!grouping) return UsageError(err, "--nisp takes taxon, family, element or context");
  }
  for (const std::string& note : lookup.notes) err << kName << ": note: " << note << "\n";

  const RegionFiles& region = *lookup.region;
  std::string error;
  const std::optional<ReferenceTables> tables = ReferenceTables::Load(region, &error);
  if (!tables) {
    err << kName << ": " << error << "\n";
    return 2;
  }
  const bool named = arguments.operands.size() > lookup.operandsUsed;
  const std::string database = named ? arguments.operands.back() : region.Path("BASE.DAT");
  PhysicalLineReader reader(database);
  if (!reader.IsOpen()) {
    err << kName << ": "
        << (named ? "cannot open " + database + ": " + std::strerror(reader.OpenError())
                  : region.OpenFailure(database, reader.OpenError()))
        << "\n";
    return 2;
  }

  DatabaseExport exporter(*tables, grouping, out);
  Progress progress(err, "reading " + database, reader.FileSize(), Progress::ForStandardError(reader.FileSize()));
  std::int64_t notEntries = 0;
  std::int64_t lastLine = 0;
  PhysicalLine line;
  std::string problem;
  while (reader.Next(line)) {
    lastLine = line.number;
    const std::optional<EntryLine> entry = ReadEntry(line, problem);
    if (entry) {
      exporter.Add(*entry);
    } else {
      progress.Finish();
      err << database << ":" << line.number << ": not an entry (" << problem << "): " << Quoted(line.text) << "\n";
      ++notEntries;
    }
    progress.Update(reader.BytesRead());
  }
  progress.Finish();
  exporter.Finish();
  out.flush();
  if (reader.ReadFailed()) {
    err << kName << ": reading " << database << " failed after line " << lastLine << "\n";
    return 2;
  }
  if (!out) {
    err << kName << ": writing the output failed\n";
    return 2;
  }
  if (const auto& mark = reader.CtrlZ(); mark && mark->linesWithDataAfter > 0) {
    err << database << ":" << mark->line << ": a Ctrl-Z in column " << mark->column
        << " ends the data, as it does for the program's working copy: "
        << Counted(mark->linesWithDataAfter, "line") << " after it not exported\n";
    notEntries += mark->linesWithDataAfter;
  }
  if (exporter.Unnamed() > 0) {
    err << kName << ": " << Counted(exporter.Unnamed(), "entry")
        << " with a site, space, context, bone, taxon, family or catching method that the reference "
           "files do not hold; those names are left empty\n";
  }
  if (notEntries > 0) {
    err << kName << ": " << Counted(notEntries, "line") << " of " << database << " not exported\n";
    return 1;
  }
  return 0;
}
