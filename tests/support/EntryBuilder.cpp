#include "tests/support/EntryBuilder.h"

#include <utility>

EntryBuilder EntryBuilder::With(std::int32_t EntryLine::*field, std::int32_t value) const {
  EntryBuilder changed = *this;
  changed.numbers_.*field = value;
  return changed;
}

EntryBuilder EntryBuilder::Space(std::string code, std::int32_t number) const {
  EntryBuilder changed = With(&EntryLine::spaceNumber, number);
  changed.code_ = std::move(code);
  return changed;
}

EntryBuilder EntryBuilder::Layer(std::int32_t number) const {
  return With(&EntryLine::layerNumber, number);
}

EntryBuilder EntryBuilder::Bone(std::int32_t number) const {
  return With(&EntryLine::boneNumber, number);
}

EntryBuilder EntryBuilder::Bones(std::int32_t count) const {
  return With(&EntryLine::bonesCount, count);
}

EntryBuilder EntryBuilder::Taxon(std::int32_t number) const {
  return With(&EntryLine::taxonNumber, number);
}

EntryBuilder EntryBuilder::Bag(std::int32_t number) const {
  return With(&EntryLine::bagNumber, number);
}

std::string EntryBuilder::Line() const {
  EntryLine entry = numbers_;
  entry.spaceCode = code_;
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
