#include "refdata/Item.h"
#include "refdata/TextUtils.h"

namespace {

// A column counted from the end of the name column; 64-bit so any width is safe.
std::int64_t PastName(const Item& record, std::int32_t offset) {
  return std::int64_t{record.NameWidth()} + offset;
}

// Where the numbers after a name start: one column after it, and five further on.
constexpr std::int32_t kFirstNumber = 1;
constexpr std::int32_t kSecondNumber = 6;

constexpr std::int64_t kBoneNameColumn = 5;
constexpr std::int64_t kLayerNameColumn = 4;

}  // namespace

std::string Fish::Name() const { return Extract(0, NameWidth()); }
std::int32_t Fish::Number() const { return ReadNumber(At(PastName(*this, kFirstNumber))); }
std::int32_t Fish::FamilyNumber() const { return ReadNumber(At(PastName(*this, kSecondNumber))); }

std::string Bone::Name() const { return Extract(kBoneNameColumn, NameWidth()); }
std::int32_t Bone::Number() const { return ReadNumber(At(0)); }

std::string Family::Name() const { return Extract(0, NameWidth()); }
std::int32_t Family::Number() const { return ReadNumber(At(PastName(*this, kFirstNumber))); }
std::int32_t Family::CatchMethodNumber() const {
  return ReadNumber(At(PastName(*this, kSecondNumber)));
}

std::string CatchMethod::Name() const { return Extract(0, NameWidth()); }
std::int32_t CatchMethod::Number() const { return ReadNumber(At(PastName(*this, kFirstNumber))); }

std::string Layer::Name() const { return Extract(kLayerNameColumn, NameWidth()); }
std::int32_t Layer::Number() const { return ReadNumber(At(0)); }
