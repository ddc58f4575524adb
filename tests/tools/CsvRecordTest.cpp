/*
 * Checks the text a CsvRecord builds in the caller's string: which fields get quoted, how fields
 * and records are separated, and when spreadsheet text gets an apostrophe. Each test makes its
 * calls on a record and compares the whole string, so a stray comma or line end fails too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/CsvRecord.h"

namespace {

struct FieldCase {
  std::string text;
  std::string written;
};

TEST(CsvRecordTest, QuotesOnlyFieldsThatNeedIt) {
  const std::vector<FieldCase> cases = {
      {"Gadidae", "Gadidae"},
      {"", ""},
      {" leading and trailing ", " leading and trailing "},
      {"Gadus morhua, cod", "\"Gadus morhua, cod\""},
      {"the \"big\" one", "\"the \"\"big\"\" one\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"caf\xe9", "caf\xe9"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    CsvRecord record(out);
    record.Field(c.text);
    // End was not called, so the string holds the bare field with no CR LF after it.
    EXPECT_EQ(out, c.written);
  }
}

TEST(CsvRecordTest, SeparatesFieldsAndEndsRecordsWithCrLf) {
  std::string out;
  CsvRecord record(out);
  record.Field("a,b");
  record.Number(-17);
  // An empty field still takes its place: it shows as the two adjacent commas between -17 and 0.
  record.Empty();
  record.Number(0);
  record.End();
  // The first field after End must come without a comma before it.
  record.Field("next");
  record.End();
  EXPECT_EQ(out, "\"a,b\",-17,,0\r\nnext\r\n");
}

struct FormulaCase {
  std::string text;
  std::string written;  // with Formulas::AsText
};

// A spreadsheet runs a field beginning with =, +, -, @, a tab or a carriage return as a formula.
TEST(CsvRecordTest, SpreadsheetTextThatCouldBeAFormulaBeginsWithAnApostrophe) {
  // The apostrophe counts as part of the field's text, so it stands inside the quotes: =a,b gives
  // "'=a,b".
  const std::vector<FormulaCase> cases = {
      {"=1+2", "'=1+2"},
      {"+44 1632", "'+44 1632"},
      {"-3", "'-3"},  // text, as a code or a name is
      {"@cmd", "'@cmd"},
      {"\tindented", "'\tindented"},
      {"\rfirst", "\"'\rfirst\""},
      {"=a,b", "\"'=a,b\""},
      {"Gadus =x", "Gadus =x"},
      {"'quoted'", "'quoted'"},
      {"", ""},
  };
  // The cases are all ASCII, so both codings must give the same bytes.
  for (const TextCoding::Bytes bytes : {TextCoding::Bytes::Utf8, TextCoding::Bytes::Cp1252}) {
    const TextCoding spreadsheet{bytes, TextCoding::Formulas::AsText};
    const TextCoding plain{bytes, TextCoding::Formulas::AsTheyAre};
    for (const FormulaCase& c : cases) {
      SCOPED_TRACE(c.text);
      std::string out;
      CsvRecord record(out);
      record.Text(c.text, spreadsheet);
      record.CodedText(c.text, spreadsheet);
      record.Text(c.text, plain);
      record.End();
      std::string unchanged;
      // With formulas left as they are, Text must match Field, which quotes but adds no
      // apostrophe.
      CsvRecord(unchanged).Field(c.text);
      EXPECT_EQ(out, c.written + "," + c.written + "," + unchanged + "\r\n");
    }
  }
  // The lab's bytes are decoded after the apostrophe, and a number is never text.
  std::string out;
  CsvRecord record(out);
  // The single byte E9 comes out as the two UTF-8 bytes C3 A9.
  record.Text("=caf\xe9", TextCoding{TextCoding::Bytes::Utf8, TextCoding::Formulas::AsText});
  record.Number(-3);
  EXPECT_EQ(out, "'=caf\xc3\xa9,-3");
}

}  // namespace
