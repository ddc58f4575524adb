#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/TextUtils.h"
#include "tools/FileShape.h"
#include "tools/Findings.h"
#include "tools/RegionFiles.h"

// The framing every reference file shares, as the program reads it (a header line, a count
// line, then the records its reading rule and count bound), and what the text reads meet on the
// way: a file that cannot be opened, counts that do not match the lines, long lines, NUL bytes,
// a Ctrl-Z before the end, a file written as UTF-8, a directory where the file belongs.

/// A line that holds a number and nothing else but blanks, as a count line does.
bool IsBareNumber(const char* line);

/// "the program stops with" the message the program ends its load with when file counts no
/// record.
std::string StopsWithEmptyMessage(RegionFile file);

/// One reference file open for its checks: its header and count line read, its other lines
/// left to the reading rule's walk over Reader(), the rest read by Close.
class FramedFile {
 public:
  /// What the file is to the checker.
  struct Kind {
    RegionFile file;
    /// What a count that reads no record does in the program.
    std::string emptyEffect;
    /// What the count counts.
    const char* records = "record line";
  };

  /// Opens the file of findings (at its path) and reads its header and count line; nullptr,
  /// reported, when it is a directory or cannot be opened (region gives the hint of a
  /// directory without its separator).
  /// kind must outlive the file.
  static std::unique_ptr<FramedFile> Open(const Kind& kind, FileFindings& findings,
                                          const RegionFiles& region, std::ostream& progressOut);
  FramedFile(const FramedFile&) = delete;
  FramedFile& operator=(const FramedFile&) = delete;

  /// The file's lines after its count line.
  ShapeReader& Reader() { return reader_; }
  /// The count line's ReadNumber (0 when there is none).
  std::int32_t Count() const { return count_; }
  /// Compares the count with the records the walk read (dataEnded: the data ended first) and
  /// with the lines after them that hold something, which it reads.
  void ReportCount(bool dataEnded, std::int64_t recordsRead);
  /// Reads what is left and reports what the file's shape holds, ahead of its other findings.
  void Close();

 private:
  FramedFile(const Kind& kind, FileFindings& findings, std::ostream& progressOut);
  void ReadCountLine();
  void ReportShape(const FileShape& shape);

  const Kind& kind_;
  FileFindings& findings_;
  ShapeReader reader_;
  bool hasHeader_ = false;
  bool headerIsNumber_ = false;
  bool hasCountLine_ = false;
  bool countHasDigits_ = false;
  std::int32_t count_ = 0;
};

/// Opens kind's file and hands each record line its rule and count reach (its line end cut)
/// to handle(const char* text, const std::string& asRead, std::int64_t line), asRead as the
/// line stands with its line end; then checks the count and the shape. False, reported, when
/// the file could not be opened.
template <class Handle>
bool WalkRecords(const FramedFile::Kind& kind, FileFindings& findings, const RegionFiles& region,
                 std::ostream& progressOut, Handle&& handle) {
  const std::unique_ptr<FramedFile> file = FramedFile::Open(kind, findings, region, progressOut);
  if (!file) return false;
  std::int64_t records = 0;
  std::string asRead;
  ShapeReader& reader = file->Reader();
  const WalkEnd end = WalkLines(reader, RuleOf(kind.file), file->Count(), [&](char* line) {
    ++records;
    asRead.assign(line);
    StripLineEnd(line);
    handle(line, asRead, reader.LineNumber());
    return Walk::Continue;
  });
  file->ReportCount(end == WalkEnd::DataEnded, records);
  file->Close();
  return true;
}
