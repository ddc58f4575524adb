#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

/// The findings of one file as its checks make them; the report lists them by line, those of
/// one line in the order they were made (or as PutAhead placed them).
class FileFindings {
 public:
  /// The findings of the file at path ("" for the region as a whole).
  explicit FileFindings(std::string path) : path_(std::move(path)) {}

  /// The file's path, as its findings name it.
  const std::string& Path() const { return path_; }
  /// Adds a fault at line (0: the file as a whole).
  void Fault(std::int64_t line, std::string text);
  /// Adds a note at line (0: the file as a whole).
  void Note(std::int64_t line, std::string text);
  /// True when no fault has been added.
  bool Clean() const;

  /// How many findings there are: a mark for PutAhead and DropFrom.
  std::size_t Mark() const { return findings_.size(); }
  /// Moves the findings made since mark ahead of every earlier one, each group in its order: what
  /// a file is, or what its reads met, goes before what its lines hold.
  void PutAhead(std::size_t mark);
  /// Drops the findings made since mark.
  void DropFrom(std::size_t mark);

  /// The findings by line (stable), handed over.
  std::vector<Finding> TakeByLine();

 private:
  std::string path_;
  std::vector<Finding> findings_;
};
