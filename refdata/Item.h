#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "refdata/NameWidth.h"
#include "refdata/TextUtils.h"

// The record classes: each keeps a copy of one line of a reference file (tabs expanded) and
// reads its fields by column. Columns are 64-bit so that any name width, however large or
// negative, gives a column without overflow; a column before the line's start or past its end
// holds nothing.

/// One record line and the column access shared by every record class.
class Item {
 public:
  /// An empty record: empty line, length 0.
  Item() = default;
  virtual ~Item() = default;
  /// Records copy and move as values: each holds its own copy of its line.
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;
  Item(Item&&) = default;
  Item& operator=(Item&&) = default;

  /// Replaces the stored line by a copy of line (up to its NUL) with its tabs expanded, and
  /// returns the new length. A null line, or one that cannot be stored, leaves the empty line
  /// and returns 0. nameWidth, the region's name width, places the name and the columns after
  /// it until the next Parse.
  std::int32_t Parse(const char* line, std::int32_t nameWidth);
  /// As Parse above, for a line already measured (it holds no NUL): a walk measures each line
  /// once, where it cuts it.
  virtual std::int32_t Parse(std::string_view line, std::int32_t nameWidth);
  /// The record's name as its class defines it (an owned copy; empty when it cannot be made).
  std::string Name() const;
  /// The record's name as its class defines it, a view into the stored line (valid until the
  /// next Parse): a list reads its names without an allocation per record.
  virtual std::string_view NameView() const = 0;

  /// The stored line (never null).
  const char* Line() const { return line_.c_str(); }
  /// Number of characters of the stored line (Parse keeps it within 32 bits).
  std::int32_t Length() const { return static_cast<std::int32_t>(line_.size()); }
  /// The name width the line was parsed with (kDefaultNameWidth before the first Parse).
  std::int32_t NameWidth() const { return nameWidth_; }
  /// The stored line from column on (a view into it); "" when column is negative or past the end.
  const char* At(std::int64_t column) const;
  /// At most count characters of the line from column on, stopping at the line's end; "" when
  /// count is not positive or the line has no character at column. Never allocates more than
  /// the line holds.
  std::string Extract(std::int64_t column, std::int64_t count) const;
  /// The same characters as Extract, as a view into the stored line.
  std::string_view View(std::int64_t column, std::int64_t count) const;

 protected:
  /// The column offset columns past the end of the name (64-bit, so any width is safe).
  std::int64_t PastName(std::int64_t offset) const { return std::int64_t{nameWidth_} + offset; }

 private:
  static std::string Copy(std::string_view text);

  /// A length must fit Length()'s 32 bits; a longer line is refused like one that cannot be
  /// copied.
  static constexpr std::size_t kLongestLine = std::numeric_limits<std::int32_t>::max();

  /// The record's own copy of its line.
  std::string line_;
  std::int32_t nameWidth_ = kDefaultNameWidth;
};

// The column access is inline: the walks read every line of a file through it.

inline const char* Item::At(std::int64_t column) const {
  if (column < 0 || column > Length()) return "";
  return line_.c_str() + column;
}

inline std::string_view Item::View(std::int64_t column, std::int64_t count) const {
  if (count <= 0 || column < 0 || column >= Length()) return std::string_view();
  const std::int64_t available = Length() - column;
  return std::string_view(line_.data() + column,
                          static_cast<std::size_t>(count < available ? count : available));
}

/// A record with a short code of at most 7 characters (empty until set).
class CharCodeItem : public Item {
 public:
  /// The code (never null, at most 7 characters).
  const char* Code() const { return code_; }
  /// Code becomes the first 7 characters of text (fewer when it is shorter; empty for null).
  void SetCode(const char* text);
  /// Code becomes the first count characters of text, count cut to 7; empty when count <= 0.
  void SetCode(const char* text, std::int32_t count);

  /// The longest code a record keeps: a space code's.
  static constexpr std::int32_t kCodeSize = static_cast<std::int32_t>(kSpaceCodeWidth);

 private:
  char code_[kCodeSize + 1] = {};
};

/// FISH.DAT, TAX.DAT and CATCH.DAT: a name in the first NameWidth columns, then the record's
/// number from NameWidth + kFirstNumberPastName and (FISH.DAT, TAX.DAT) a second number from
/// NameWidth + kSecondNumberPastName.
inline constexpr std::int64_t kFirstNumberPastName = 1;
inline constexpr std::int64_t kSecondNumberPastName = 6;

/// A taxon of FISH.DAT: name in the first NameWidth columns, then taxon and family numbers.
class Fish final : public Item {
 public:
  /// The taxon name: NameWidth characters from column 0, blanks included.
  std::string_view NameView() const override { return View(0, NameWidth()); }
  /// The taxon number, read from column NameWidth + 1.
  std::int32_t Number() const { return ReadNumber(At(PastName(kFirstNumberPastName))); }
  /// The family number (key into TAX.DAT), read from column NameWidth + 6.
  std::int32_t FamilyNumber() const { return ReadNumber(At(PastName(kSecondNumberPastName))); }
};

/// An anatomical element of ANAT.DAT: number from column 0, name from column 5.
class Bone final : public Item {
 public:
  /// The element name: NameWidth characters from column 5.
  std::string_view NameView() const override { return View(kNameColumn, NameWidth()); }
  /// The bone number, read from column 0.
  std::int32_t Number() const { return ReadNumber(At(0)); }

  /// Where the name starts.
  static constexpr std::int64_t kNameColumn = 5;
};

/// A family of TAX.DAT: name, family number and catching-method number.
class Family final : public Item {
 public:
  /// The family name: NameWidth characters from column 0.
  std::string_view NameView() const override { return View(0, NameWidth()); }
  /// The family number, read from column NameWidth + 1.
  std::int32_t Number() const { return ReadNumber(At(PastName(kFirstNumberPastName))); }
  /// The catching-method number (key into CATCH.DAT), read from column NameWidth + 6.
  std::int32_t CatchMethodNumber() const { return ReadNumber(At(PastName(kSecondNumberPastName))); }
};

/// A catching method of CATCH.DAT: name and method number.
class CatchMethod final : public Item {
 public:
  /// The method's name: NameWidth characters from column 0.
  std::string_view NameView() const override { return View(0, NameWidth()); }
  /// The method number, read from column NameWidth + 1.
  std::int32_t Number() const { return ReadNumber(At(PastName(kFirstNumberPastName))); }
};

/// A stratigraphic context: one layer line nested under a space of EQUIV.DAT.
class Layer final : public Item {
 public:
  /// The context's name: NameWidth characters from column 4.
  std::string_view NameView() const override { return View(kNameColumn, NameWidth()); }
  /// The layer number, read from column 0.
  std::int32_t Number() const { return ReadNumber(At(0)); }

  /// Where the name starts.
  static constexpr std::int64_t kNameColumn = 4;
};

/// A working region, from a profile text code=name,directory.
class Region : public CharCodeItem {
 public:
  /// Stores text; the code is its first 3 characters as given (tabs unexpanded), cut before a
  /// '=' among them.
  using Item::Parse;
  std::int32_t Parse(std::string_view text, std::int32_t nameWidth) override;
  /// The text between the first '=' and the first ','; without both, the first NameWidth
  /// characters of the line; "" when the ',' stands before the '='.
  std::string_view NameView() const override;
  /// The rest of the line after the first ',' (a view into it); "" when there is none.
  const char* Directory() const;

  /// The longest region code.
  static constexpr std::int32_t kRegionCodeSize = 3;
};

/// An excavation unit: a space line of EQUIV.DAT (number, blanks, 7-character code, name).
class Space : public CharCodeItem {
 public:
  /// Stores line; the code offset k is the run of blanks from column 4, the code the 7
  /// characters from column 4 + k as they stand.
  using Item::Parse;
  std::int32_t Parse(std::string_view line, std::int32_t nameWidth) override;
  /// The space name: NameWidth characters from column 12 + k.
  std::string_view NameView() const override;
  /// The space number, read from column 0.
  std::int32_t Number() const;
  /// The whole rest of the line from column 12 + k (a view into it).
  const char* FullName() const;

  /// The number of blanks from column 4 before the code.
  std::int32_t CodeOffset() const { return codeOffset_; }

  /// Where the run of blanks before the code starts, and where the name starts (both before
  /// the code offset k is added).
  static constexpr std::int64_t kCodeColumn = 4;
  static constexpr std::int64_t kNameColumn = 12;

 private:
  std::int32_t codeOffset_ = 0;
};

/// An archaeological site with its bag counter: a line of BAG.DAT.
class Bag : public CharCodeItem {
 public:
  /// Stores line; the site code is columns 7 to 10 as they stand, the bag number is read from
  /// column NameWidth + 12.
  using Item::Parse;
  std::int32_t Parse(std::string_view line, std::int32_t nameWidth) override;
  /// The site name: NameWidth characters from column 12.
  std::string_view NameView() const override;
  /// The site number, read from column 0.
  std::int32_t Number() const;

  /// The next bag number to give at this site.
  std::int32_t BagNumber() const { return bagNumber_; }
  /// Sets the next bag number to give (the record's line is left as it is).
  void SetBagNumber(std::int32_t bagNumber) { bagNumber_ = bagNumber; }
  /// Advances the bag number by one and returns it; at 999999 or more it stays as it is and
  /// 999999 is returned.
  std::int32_t NextBagNumber();
  /// Writes this record's bag number into line (a site line as read, its line end included)
  /// over the old number that ends last within the first NameWidth + 20 characters, right-aligned
  /// where the old one ended; the line's length never changes, and a line without a digit
  /// there is left alone. Stops at line's NUL; a null line is left alone.
  void WriteBagNumber(char* line) const;

  /// The site code's first column and its width (columns 7 to 10), and the name's column.
  static constexpr std::int64_t kCodeColumn = 7;
  static constexpr std::int32_t kSiteCodeSize = 4;
  static constexpr std::int64_t kNameColumn = 12;
  /// The bag number is read from NameWidth + kBagNumberPastName; its rewrite looks for the old
  /// number's last digit within the first NameWidth + kRewriteSpanPastName characters.
  static constexpr std::int64_t kBagNumberPastName = 12;
  static constexpr std::int64_t kRewriteSpanPastName = 20;
  /// The highest bag number a site can give.
  static constexpr std::int32_t kLastBagNumber = 999999;

 private:
  std::int32_t bagNumber_ = 0;
};
