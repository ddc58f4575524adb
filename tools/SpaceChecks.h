#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "tools/FileShape.h"
#include "tools/Findings.h"
#include "tools/RecordChecks.h"
#include "tools/RegionFiles.h"

/// EQUIV.DAT: space blocks by the file's rule, each a space line, a layer count and that many
/// layer lines by the layers' rule. The counts alone give the structure, so a wrong count
/// shows only at the first line that does not look like what the counts make of it: a space
/// line or layer line that is a bare number, a layer count that is not. That place is reported
/// as the blocks going out of step. A block's records are checked only once the next block
/// starts as it should, so that lines the counts put in the wrong place are not reported as
/// what they seem; nothing is checked after the blocks went out of step. Then, given BAG.DAT's
/// sites, the spaces no site's code begins. The file is read once.
class SpaceChecks {
 public:
  SpaceChecks(FileFindings& findings, const RegionFiles& region, std::ostream& progressOut)
      : findings_(findings), region_(region), progressOut_(progressOut) {}

  /// Checks the file's framing, blocks and records.
  void Run();
  /// Reports each space whose code begins with none of siteCodes (BAG.DAT's, as they stand,
  /// in full as the space chooser compares them); nothing when there are none.
  void CheckSiteCodes(const std::vector<std::string>& siteCodes);

  /// True when the entries can be checked against the file: read to the end of its blocks and
  /// holding no fault of its own.
  bool Trusted() const { return read_ && findings_.Clean(); }
  /// True when a space of this code (as an entry carries it) and number is in the file.
  bool HoldsSpace(const std::string& code, std::int32_t number) const;
  /// True when the spaces of this code hold this layer number.
  bool HoldsLayer(const std::string& code, std::int32_t layer) const;
  /// The file's path.
  const std::string& Path() const { return findings_.Path(); }

 private:
  // A block as the walk read it, checked once the next block starts as it should.
  struct Block {
    std::string space;
    std::int64_t spaceLine = 0;
    std::vector<std::pair<std::string, std::int64_t>> layers;
  };
  struct CodedLine {
    std::int64_t line;
    std::string code;
  };

  Walk ReadBlock(ShapeReader& reader, char* spaceText);
  void OutOfStepHere(std::int64_t line, const std::string& text);
  void CheckPending();
  void CheckSpace(const Space& space, std::int64_t line);
  void CheckLayer(const Layer& layer, const std::string& spaceCode, std::int64_t line);

  FileFindings& findings_;
  const RegionFiles& region_;
  std::ostream& progressOut_;

  // The walk.
  std::optional<Block> pending_;
  std::int64_t blocks_ = 0;
  bool outOfStep_ = false;
  bool blockCut_ = false;
  bool read_ = false;

  // What the records hold: for duplicates, for the site codes, for the entries.
  FirstLines spaceNumbers_;
  std::map<std::string, FirstLines> layersOfSpace_;
  std::vector<CodedLine> spaces_;
  std::set<std::pair<std::string, std::int32_t>> spaceKeys_;
  std::map<std::string, std::set<std::int32_t>> layersOfCode_;
};
