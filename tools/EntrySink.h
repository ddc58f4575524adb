#pragma once

#include <cstdint>
#include <string>

#include "refdata/EntryLine.h"
#include "tools/ReferenceTables.h"
#include "tools/RegionFiles.h"

/// Where the export sends the entries of one region after another: CSV rows, a NISP table, or a
/// database. A sink that fails has written its message to the error stream it was given.
class EntrySink {
 public:
  virtual ~EntrySink() = default;

  /// A region's entries begin; region and tables outlive them. database is the file read.
  virtual bool BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                           const std::string& database) = 0;
  /// The entry on line (1-based) of the database.
  virtual void Add(std::int64_t line, const EntryLine& entry) = 0;
  /// A line of the database that holds no entry.
  virtual void NotAnEntry(std::int64_t /*line*/) {}
  /// The region's entries have ended; lastLine is the database's last line read.
  virtual bool EndRegion(std::int64_t lastLine) = 0;
  /// Every region has ended.
  virtual bool Finish() = 0;
  /// Entries that were read but not counted (the run then ends with status 1).
  virtual std::int64_t LeftOut() const { return 0; }
};
