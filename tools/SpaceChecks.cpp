/*
 * Walks the file's space blocks and holds each one back until the next has shown a plausible space
 * line and layer count, then parses and checks its records. Going out of step drops the block held
 * in pending_ and ends record checking, though the walk reads on. The checked records fill the
 * tables that CheckSiteCodes, HoldsSpace and HoldsLayer answer from, so Run has to come before
 * them.
 */
#include "tools/SpaceChecks.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/TextUtils.h"
#include "tools/FramingChecks.h"
#include "tools/MessageText.h"

namespace {

// The first column after the code, which the program never reads.
constexpr std::int64_t kSpaceCodeEnd = Space::kCodeColumn + Space::kCodeSize;

}  // namespace

void SpaceChecks::Run() {
  static const FramedFile::Kind kind{RegionFile::Spaces, StopsWithEmptyMessage(RegionFile::Spaces),
                                     "space block"};
  const std::unique_ptr<FramedFile> file = FramedFile::Open(kind, findings_, region_, progressOut_);
  if (!file) return;
  ShapeReader& reader = file->Reader();
  const WalkEnd end = WalkLines(reader, RuleOf(RegionFile::Spaces), file->Count(),
                                [&](char* spaceText) { return ReadBlock(reader, spaceText); });
  // The last block has no successor to confirm it, so it is checked here. After data that end
  // early this is the block cut among its layers, with those it got, or, when a layer count is
  // missing, the block before.
  CheckPending();
  // Once out of step, what the counts make of the rest says nothing new. Otherwise the walk
  // has taken the lines the space count gives; what is left is compared as for any file.
  if (!blockCut_ && !outOfStep_) {
    file->ReportCount(end == WalkEnd::DataEnded, blocks_);
    read_ = true;
  }
  file->Close();
}

Walk SpaceChecks::ReadBlock(ShapeReader& reader, char* spaceText) {
  StripLineEnd(spaceText);
  const std::int64_t spaceLine = reader.LineNumber();
  ++blocks_;
  // A space with 2 layers but a count of 3 leads here: the next space's line is taken as the third
  // layer, and that space's count then stands where a space line is expected. The block holding
  // the wrong layer is dropped unchecked.
  if (IsBareNumber(spaceText)) {
    OutOfStepHere(spaceLine, "expected a space line, found only the number " +
                                 Quoted(SkipBlanks(spaceText)) +
                                 " (a layer count above is probably too large)");
  }
  Block block{spaceText, spaceLine, {}};
  char* countText = reader.ReadLine();
  if (countText == nullptr) {
    if (!outOfStep_)
      findings_.Fault(spaceLine, "the data end before the layer count of this space");
    blockCut_ = true;
    return Walk::Stop;
  }
  StripLineEnd(countText);
  const std::int64_t countLine = reader.LineNumber();
  // The opposite case: with 2 layers but a count of 1, the second layer line is taken as a space
  // line and the next real space line stands here.
  if (!IsBareNumber(countText)) {
    OutOfStepHere(countLine, "expected the layer count of the space on line " +
                                 std::to_string(spaceLine) + ", found " + Quoted(countText) +
                                 " (a layer count above is probably too small)");
  }
  // Both lines of this block look right, which confirms the block before it. That one must be
  // checked before pending_ is overwritten.
  CheckPending();
  if (!outOfStep_) pending_ = std::move(block);
  const std::int32_t layers = ReadNumber(countText);
  std::int64_t layersRead = 0;
  const WalkEnd layersEnd = WalkLines(reader, kLayerRule, layers, [&](char* layerText) {
    StripLineEnd(layerText);
    ++layersRead;
    if (IsBareNumber(layerText)) {
      OutOfStepHere(reader.LineNumber(),
                    "expected a layer line of the space on line " + std::to_string(spaceLine) +
                        ", found only a number (its layer count " + std::to_string(layers) +
                        " on line " + std::to_string(countLine) + " is probably too large)");
    }
    // Empty once out of step: the layer lines are still read, but no longer kept.
    if (pending_) pending_->layers.emplace_back(layerText, reader.LineNumber());
    return Walk::Continue;
  });
  if (layersEnd != WalkEnd::DataEnded) return Walk::Continue;
  if (!outOfStep_) {
    findings_.Fault(countLine, "the layer count is " + std::to_string(layers) +
                                   ", but the data end after " + Counted(layersRead, "layer line"));
  }
  blockCut_ = true;
  return Walk::Stop;
}

// Later calls do nothing, so one wrong count gives one such finding however many lines it shifts.
void SpaceChecks::OutOfStepHere(std::int64_t line, const std::string& text) {
  if (outOfStep_) return;
  outOfStep_ = true;
  pending_.reset();
  findings_.Fault(line, text + ": the space blocks are out of step from here");
}

void SpaceChecks::CheckPending() {
  if (!pending_ || outOfStep_) return;
  Space space;
  space.Parse(pending_->space.c_str(), region_.NameWidth());
  CheckSpace(space, pending_->spaceLine);
  for (const auto& [text, line] : pending_->layers) {
    Layer layer;
    layer.Parse(text.c_str(), region_.NameWidth());
    CheckLayer(layer, space.Code(), line);
  }
  pending_.reset();
}

void SpaceChecks::CheckSpace(const Space& space, std::int64_t line) {
  RecordChecks check(findings_, space, line);
  check.NumberField(0, Space::kCodeColumn, "space number", "space code");
  check.UnreadColumn(kSpaceCodeEnd + space.CodeOffset(),
                     "the space code may be longer than 7 characters");
  check.Unique(spaceNumbers_, space.Number(), "space number");
  spaces_.push_back({line, space.Code()});
  // Codes are kept as an entry line carries them, without the blanks around them.
  spaceKeys_.emplace(TrimBlanks(space.Code()), space.Number());
}

void SpaceChecks::CheckLayer(const Layer& layer, const std::string& spaceCode, std::int64_t line) {
  RecordChecks check(findings_, layer, line);
  check.NumberField(0, Layer::kNameColumn, "layer number", "context name");
  check.NameColumn(Layer::kNameColumn, "context name");
  layersOfCode_[std::string(TrimBlanks(spaceCode))].insert(layer.Number());
  if (layer.Number() <= 0) {
    findings_.Fault(line, "the layer number is " + std::to_string(layer.Number()) +
                              ": a save with this context is refused with \"No layer selected\"");
  }
  const auto [first, inserted] = layersOfSpace_[spaceCode].emplace(layer.Number(), line);
  if (inserted) return;
  findings_.Fault(line, "layer number " + std::to_string(layer.Number()) + " of space " +
                            Quoted(spaceCode) + " is also on line " +
                            std::to_string(first->second));
}

void SpaceChecks::CheckSiteCodes(const std::vector<std::string>& siteCodes) {
  // Without a site the chooser offers nothing at all, which BAG.DAT's own findings tell.
  if (siteCodes.empty()) return;
  for (const CodedLine& space : spaces_) {
    // The whole site code must match, blanks included: "AB12" begins with site "AB", but "AB" does
    // not begin with site "ABC".
    const bool begun = std::any_of(
        siteCodes.begin(), siteCodes.end(),
        [&](const std::string& site) { return space.code.compare(0, site.size(), site) == 0; });
    if (begun) continue;
    findings_.Fault(space.line, "the space code " + Quoted(space.code) +
                                    " begins with no site's code: the space chooser never offers "
                                    "it");
  }
}

bool SpaceChecks::HoldsSpace(const std::string& code, std::int32_t number) const {
  return spaceKeys_.count({code, number}) != 0;
}

// Spaces that share a code have their layers merged, so a layer of one of them is enough. The code
// must come without blanks around it, as the keys are trimmed.
bool SpaceChecks::HoldsLayer(const std::string& code, std::int32_t layer) const {
  const auto layers = layersOfCode_.find(code);
  return layers != layersOfCode_.end() && layers->second.count(layer) != 0;
}
