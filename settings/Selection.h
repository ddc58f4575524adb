#pragma once

#include <cstdint>

/// What the next entry records, as numbers: the site, space, context, taxon and bone (0: none;
/// negative for a box without a current item) and the number of bones. The profile remembers
/// them between runs, and the entry line is written from them.
struct Selection {
  std::int32_t SiteNo = 0;
  std::int32_t SpaceNo = 0;
  std::int32_t LayerNo = 0;
  std::int32_t FishNo = 0;
  std::int32_t BoneNo = 0;
  std::int32_t BonesCount = 0;
};
