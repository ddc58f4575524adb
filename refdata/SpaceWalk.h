#pragma once

#include <cstdint>
#include <utility>

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"

/// What a space handler wants done with the block of the space it was shown.
enum class SpaceAction { Stop, SkipLayers, ReadLayers };

/// Walks the space blocks of EQUIV.DAT after its header and count (see ReadRecordCount), by the
/// file's rules (RegionFile.h) over spaceCount blocks, each a space line, a layer-count line M and
/// M layer lines.
/// Each space line is cut at its line feed, parsed with nameWidth and shown to onSpace(const
/// Space&) -> SpaceAction; Stop ends the walk before the block's layer-count line is read. Under
/// ReadLayers each layer line is parsed and shown to onLayer(const Layer&); under SkipLayers
/// the layer lines are read and passed over. The counts alone give the structure: a layer
/// count larger than the lines that belong to it takes the following space lines as layers.
template <class Source, class OnSpace, class OnLayer>
WalkEnd WalkSpaces(Source& source, std::int32_t spaceCount, std::int32_t nameWidth,
                   OnSpace&& onSpace, OnLayer&& onLayer) {
  Space space;
  Layer layer;
  bool dataEnded = false;
  const WalkEnd end = WalkLines(source, RuleOf(RegionFile::Spaces), spaceCount, [&](char* line) {
    StripLineEnd(line);
    space.Parse(line, nameWidth);
    const SpaceAction action = onSpace(std::as_const(space));
    if (action == SpaceAction::Stop) return Walk::Stop;
    const char* countLine = source.ReadLine();
    if (countLine == nullptr) {
      dataEnded = true;
      return Walk::Stop;
    }
    const WalkEnd layersEnd =
        WalkLines(source, kLayerRule, ReadNumber(countLine), [&](char* layerLine) {
          if (action == SpaceAction::ReadLayers) {
            StripLineEnd(layerLine);
            layer.Parse(layerLine, nameWidth);
            onLayer(std::as_const(layer));
          }
          return Walk::Continue;
        });
    dataEnded = layersEnd == WalkEnd::DataEnded;
    return dataEnded ? Walk::Stop : Walk::Continue;
  });
  return dataEnded ? WalkEnd::DataEnded : end;
}
