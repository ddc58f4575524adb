/*
 * Gives the names and numbers of catalogue records by reading columns of the record's line at each
 * call, with nothing stored here. Two layouts occur: Fish, Family and CatchMethod start with the
 * name, and their numbers sit at offsets past it and so move with the name width, while Bone and
 * Layer have their number at column 0 and the name at kNameColumn.
 */
#include "refdata/Item.h"
#include "refdata/TextUtils.h"

namespace {

// A column counted from the end of the name column; 64-bit so any width is safe.
std::int64_t PastName(const Item& record, std::int64_t offset) {
  // For a name width of 30, offset 4 is column 34.
  return std::int64_t{record.NameWidth()} + offset;
}

}  // namespace

std::string_view Fish::NameView() const { return View(0, NameWidth()); }
std::int32_t Fish::Number() const { return ReadNumber(At(PastName(*this, kFirstNumberPastName))); }
std::int32_t Fish::FamilyNumber() const { return ReadNumber(At(PastName(*this, kSecondNumberPastName))); }

std::string_view Bone::NameView() const { return View(kNameColumn, NameWidth()); }
std::int32_t Bone::Number() const { return ReadNumber(At(0)); }

std::string_view Family::NameView() const { return View(0, NameWidth()); }
std::int32_t Family::Number() const { return ReadNumber(At(PastName(*this, kFirstNumberPastName))); }
std::int32_t Family::CatchMethodNumber() const {
  return ReadNumber(At(PastName(*this, kSecondNumberPastName)));
}

std::string_view CatchMethod::NameView() const { return View(0, NameWidth()); }
std::int32_t CatchMethod::Number() const { return ReadNumber(At(PastName(*this, kFirstNumberPastName))); }

std::string_view Layer::NameView() const { return View(kNameColumn, NameWidth()); }
std::int32_t Layer::Number() const { return ReadNumber(At(0)); }
