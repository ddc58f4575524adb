#include "tests/support/EntryBuilder.h"

#include <utility>

#include "refdata/EntryLine.h"

EntryBuilder EntryBuilder::Space(std::string code, std::int32_t number) const {
  EntryBuilder changed = *this;
  changed.code_ = std::move(code);
  changed.space_ = number;
  return changed;
}

EntryBuilder EntryBuilder::Layer(std::int32_t number) const {
  EntryBuilder changed = *this;
  changed.layer_ = number;
  return changed;
}

EntryBuilder EntryBuilder::Bone(std::int32_t number) const {
  EntryBuilder changed = *this;
  changed.bone_ = number;
  return changed;
}

EntryBuilder EntryBuilder::Bones(std::int32_t count) const {
  EntryBuilder changed = *this;
  changed.bones_ = count;
  return changed;
}

EntryBuilder EntryBuilder::Taxon(std::int32_t number) const {
  EntryBuilder changed = *this;
  changed.taxon_ = number;
  return changed;
}

EntryBuilder EntryBuilder::Bag(std::int32_t number) const {
  EntryBuilder changed = *this;
  changed.bag_ = number;
  return changed;
}

std::string EntryBuilder::Line() const {
  EntryLine entry;
  entry.spaceCode = code_;
  entry.spaceNumber = space_;
  entry.layerNumber = layer_;
  entry.boneNumber = bone_;
  entry.bonesCount = bones_;
  entry.taxonNumber = taxon_;
  entry.bagNumber = bag_;
  return FormatEntryLine(entry);
}

std::string EntryBuilder::Text() const {
  std::string line = Line();
  line.resize(line.size() - 2);  // the CR LF
  return line;
}

std::string EntryText(const std::string& spaceCode, std::int32_t space, std::int32_t layer,
                      std::int32_t bone, std::int32_t bones, std::int32_t taxon,
                      std::int32_t bagNumber) {
  return EntryBuilder()
      .Space(spaceCode, space)
      .Layer(layer)
      .Bone(bone)
      .Bones(bones)
      .Taxon(taxon)
      .Bag(bagNumber)
      .Text();
}
