/*
 * Checks the conversion between Windows-1252 bytes and Unicode, first as UTF-8 text and then byte
 * by byte in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/Cp1252.h"

namespace {

struct Utf8Case {
  std::string bytes;
  std::string utf8;
};

TEST(Cp1252Test, DecodesToUtf8) {
  const std::vector<Utf8Case> cases = {
      {"", ""},
      {"Gadus morhua", "Gadus morhua"},
      {"Baie d'Urf\xE9", "Baie d'Urf\xC3\xA9"},  // é, two bytes
      {"\x80 5", "\xE2\x82\xAC 5"},              // the euro sign, three bytes
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},  // undefined bytes keep their controls
      {"\x8D\x8F\x90", "\xC2\x8D\xC2\x8F\xC2\x90"},
      {"\x85 \x9F", "\xE2\x80\xA6 \xC5\xB8"},  // the ends of the 0x80-0x9F block
      {"\xFF", "\xC3\xBF"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Utf8Case& c : cases) {
    // Starts with a character so that a conversion which replaces the output instead of appending
    // to it fails.
    std::string out = "x";
    AppendUtf8FromCp1252(c.bytes, out);
    EXPECT_EQ(out, "x" + c.utf8) << c.bytes;
  }
}

TEST(Cp1252Test, EveryByteEncodesBackToItself) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(byte)), byte) << b;
  }
  EXPECT_FALSE(EncodeCp1252(0x65E5).has_value());
  // This value does not fit in 16 bits, so it also catches an encoder that drops the upper part.
  EXPECT_FALSE(EncodeCp1252(0x1F41F).has_value());
}

}  // namespace
