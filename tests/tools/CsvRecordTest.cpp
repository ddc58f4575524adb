/*
 * Checks that CsvRecord appends to the caller's string, quoting a field that holds a comma, a
 * quote, CR or LF and doubling the quotes in it, while blanks and the byte E9 pass unchanged.
 */
#include "tools/CsvRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_EQ(out, c.written);
  }
}

TEST(CsvRecordTest, SeparatesFieldsAndEndsRecordsWithCrLf) {
  std::string out;
  CsvRecord record(out);
  record.Field("a,b");
  record.Number(-17);
  record.Empty();
  record.Number(0);
  record.End();
  // The same object goes on after End, and the first field of the new record must get no comma
  // before it.
  record.Field("next");
  record.End();
  EXPECT_EQ(out, "\"a,b\",-17,,0\r\nnext\r\n");
}

}  // namespace
