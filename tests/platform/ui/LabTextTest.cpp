/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions: each byte gives
 * one UTF-16 unit, and converting back gives the same bytes.
 */
#include <gtest/gtest.h>

#include "platform/ui/LabText.h"

namespace {

TEST(LabText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString decoded = FromLab(all);
  ASSERT_EQ(decoded.size(), 256);
  EXPECT_EQ(ToLab(decoded), all);
}

struct Decoding {
  unsigned char Byte;
  char16_t Character;
};

TEST(LabText, DecodesTheWindowsCodePage) {
  // The code page leaves 0x81 and 0x9D undefined; they map to the control characters of the same
  // number, so no byte is lost on the way back.
  const std::vector<Decoding> cases = {
      {'A', u'A'},       {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x92, u'\u2019'},
      {0x96, u'\u2013'}, {0x9F, u'\u0178'}, {0x81, u'\u0081'}, {0x9D, u'\u009D'},
      {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
  };
  for (const Decoding& c : cases) {
    const QString text = FromLab(std::string(1, static_cast<char>(c.Byte)));
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.at(0).unicode(), c.Character) << "byte " << int(c.Byte);
  }
}

TEST(LabText, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
  EXPECT_EQ(ToLab(QString::fromUtf8("a\u65E5b")), "a?b");
  EXPECT_EQ(ToLab(QString::fromUtf8("x\U0001F41Fy")), "x?y");  // a surrogate pair is one character
  // The literal is split because the digit 5 right after \x80 would be read as part of the hex
  // escape.
  EXPECT_EQ(ToLab(QString::fromUtf8("Caf\u00E9 \u20AC5")),
            "Caf\xE9 \x80"
            "5");
}

TEST(LabText, NulBytesAreKept) {
  const std::string bytes("a\0b", 3);
  EXPECT_EQ(FromLab(bytes).size(), 3);
  EXPECT_EQ(ToLab(FromLab(bytes)), bytes);
}

}  // namespace
