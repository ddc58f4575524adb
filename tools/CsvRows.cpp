/*
 * Turns entries into CSV rows collected in one large buffer and written out in blocks. The
 * constructor puts the header there, BeginRegion prepares the region's field and names, Add
 * appends a row, and Finish writes what is left and reports incomplete names. Add needs the names
 * made by BeginRegion, which EndRegion drops again.
 */
#include "tools/CsvRows.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "tools/LoadSchema.h"
#include "tools/MessageText.h"

namespace {

constexpr const char* kName = "bonarix-export";
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
// A 64-bit number in decimal; the row's three numbers with their commas, and CR LF.
constexpr std::size_t kNumberSize = 20;
constexpr std::size_t kNumbersSize = 3 * (kNumberSize + 1) + 2;

char* Put(char* at, std::string_view text) {
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (text.empty()) return at;
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

CsvRows::CsvRows(TextCoding coding, Bom bom, std::ostream& out, std::ostream& err)
    : coding_(coding), out_(out), err_(err) {
  if (bom == Bom::With) buffer_ = kByteOrderMark;
  CsvRecord record(buffer_);
  for (const EntryField& field : EntryFields()) {
    if (field.reach == FieldReach::CsvAndDatabase) record.Field(field.name);
  }
  record.End();
  // Taken before the resize, which fills the rest of the buffer with zero bytes that are not text.
  used_ = buffer_.size();
  buffer_.resize(2 * kFlushSize);
}

bool CsvRows::BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                          const std::string&) {
  names_.emplace(tables, coding_);
  regionField_.clear();
  CsvRecord record(regionField_);
  record.Text(region.Code(), coding_);
  return true;
}

// The row is put together in place: its size is known at most once its pieces are.
void CsvRows::Add(std::int64_t line, const EntryLine& entry) {
  const EntryNames::Pieces pieces = names_->Of(entry);
  if (!pieces.complete) ++unnamed_;
  // The pieces are copied without quoting, so they must come as finished fields. The 3 here and
  // the three commas in kNumbersSize make up the row's six.
  const std::size_t most = regionField_.size() + pieces.place.size() + pieces.bone.size() +
                           pieces.taxon.size() + 3 + kNumbersSize;
  if (used_ + most > buffer_.size()) buffer_.resize(used_ + most + kFlushSize);
  // Taken only now, since the resize above can move the bytes.
  char* at = &buffer_[used_];
  at = Put(at, regionField_);
  *at++ = ',';
  at = Put(at, LineText(line));
  *at++ = ',';
  at = Put(at, pieces.place);
  *at++ = ',';
  at = Put(at, pieces.bone);
  *at++ = ',';
  at = Put(at, pieces.taxon);
  *at++ = ',';
  at = std::to_chars(at, at + kNumberSize, entry.bagNumber).ptr;
  *at++ = ',';
  at = std::to_chars(at, at + kNumberSize, entry.bonesCount).ptr;
  *at++ = '\r';
  *at++ = '\n';
  used_ = static_cast<std::size_t>(at - buffer_.data());
  if (used_ >= kFlushSize) Flush();
}

// Line numbers mostly follow one another, and counting up in the digits is cheaper than
// writing each number afresh.
std::string_view CsvRows::LineText(std::int64_t line) {
  // Without the test for -1, a first line of 0 would count up from empty digits and read 1.
  const bool next = lastLine_ >= 0 && line == lastLine_ + 1;
  lastLine_ = line;
  if (!next) {
    char digits[kNumberSize];
    lineDigits_.assign(digits, std::to_chars(digits, digits + kNumberSize, line).ptr);
    return lineDigits_;
  }
  // Trailing nines turn to zeros and the digit before them goes up: 1299 becomes 1300. When all
  // are nines, a 1 goes in front: 999 becomes 000, then 1000.
  std::size_t at = lineDigits_.size();
  while (at > 0 && lineDigits_[at - 1] == '9') lineDigits_[--at] = '0';
  if (at == 0) {
    lineDigits_.insert(lineDigits_.begin(), '1');
  } else {
    ++lineDigits_[at - 1];
  }
  return lineDigits_;
}

bool CsvRows::EndRegion(std::int64_t) {
  names_.reset();
  return true;
}

bool CsvRows::Finish() {
  Flush();
  if (unnamed_ > 0) {
    err_ << kName << ": " << Counted(unnamed_, "entry")
         << " with a site, space, context, bone, taxon, family or catching method that the "
            "reference "
            "files do not hold; those names are left empty\n";
  }
  return true;
}

void CsvRows::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
}
