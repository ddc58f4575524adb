/*
 * Hands ProfileText the bytes of an INI-style profile and checks what it reads, lists and writes.
 * Four tables of cases cover lookup, key lists, writing and refused names, with one test body run
 * for each row; a last test chains several writes and parses the result again. Cases use the
 * shared kLabProfile or short inline texts, and each test builds its own ProfileText, so no edit
 * carries over to another case. Literals with a NUL inside take the s suffix, since a plain
 * literal turned into a std::string would end at that NUL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/profile/ProfileText.h"

namespace {

using namespace std::string_literals;

// A profile as a lab edits it by hand: comments, blank lines, odd spacing, CR LF.
const std::string kLabProfile =
    "; settings of the capture program\r\n"
    "[Fishes]\r\n"
    "NameWidth=40\r\n"
    "  LastSite = 12  \r\n"
    "lastspace=3\r\n"
    "; colours below\r\n"
    "BagColour=\t10, 20 ,30\r\n"
    "\r\n"
    " [ Regions ] ; maintained by hand\r\n"
    "PAC=Pacific coast,pacific/\r\n"
    "noequals line\r\n"
    "ATL = Atlantic shore,atlantic/\r\n";

// bytes is the whole profile text. expected keeps two outcomes apart: std::nullopt means that the
// key was not found, an empty string that it was found with nothing after its equals sign, as in
// A=.
struct ValueCase {
  const char* name;
  std::string bytes;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ValueCase. Without it a failing case would be printed as a dump of the object's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ProfileTextValue : public testing::TestWithParam<ValueCase> {};

// Lookup takes the first section whose name matches without regard to case, then the first
// matching key in it. With [S], A=1, [s], A=2, B=3 a request for B finds nothing: the search ends
// at the second header and does not go on in the section of the same name. With [S], A=1, [T, B=2
// the unclosed [T opens no section, so B still belongs to S.
TEST_P(ProfileTextValue, FindsTheValueAsWindowsWould) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(ProfileText(c.bytes).Value(c.section, c.key), c.expected);
}

// A value is cut at a NUL and trimmed as well: "ab \0cd" gives "ab", without the blank before the
// NUL. Outer blanks go before quotes are looked at, while blanks inside the quotes stay. The
// literal of ByteOrderMarkOnlyAtTheStart is split because a hex escape takes in every hex digit
// after it, so \xBF directly before A would read as one escape. The lambda at the end makes name
// the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextValue,
    testing::Values(
        ValueCase{"PlainKey", kLabProfile, "Fishes", "NameWidth", "40"},
        ValueCase{"NamesIgnoreCase", kLabProfile, "FISHES", "LASTSPACE", "3"},
        ValueCase{"SpacingTrimmed", kLabProfile, "Fishes", "LastSite", "12"},
        ValueCase{"TabsTrimmed", kLabProfile, "Fishes", "BagColour", "10, 20 ,30"},
        ValueCase{"SectionNameTrimmed", kLabProfile, "Regions", "ATL", "Atlantic shore,atlantic/"},
        ValueCase{"KeyOfOtherSection", kLabProfile, "Regions", "NameWidth", std::nullopt},
        ValueCase{"CommentIsNoKey", kLabProfile, "Fishes", "; colours below", std::nullopt},
        ValueCase{"LineWithoutEquals", kLabProfile, "Regions", "noequals line", std::nullopt},
        ValueCase{"MissingSection", kLabProfile, "Other", "PAC", std::nullopt},
        ValueCase{"EmptyText", "", "Fishes", "NameWidth", std::nullopt},
        ValueCase{"KeyBeforeAnySection", "A=1\n[S]\nB=2\n", "S", "A", std::nullopt},
        ValueCase{"LfLines", "[S]\nA=1\nB=2\n", "S", "B", "2"},
        ValueCase{"LastLineWithoutEnd", "[S]\r\nA=1", "S", "A", "1"},
        ValueCase{"EmptyValue", "[S]\r\nA=\r\n", "S", "A", ""},
        ValueCase{"SecondEqualsBelongsToValue", "[S]\nA=b=c\n", "S", "A", "b=c"},
        ValueCase{"FirstKeyOfTwoCounts", "[S]\nA=1\na=2\n", "S", "A", "1"},
        ValueCase{"FirstSectionOfTwoCounts", "[S]\nA=1\n[s]\nA=2\nB=3\n", "S", "B", std::nullopt},
        ValueCase{"HeaderWithoutCloseIsNoSection", "[S]\nA=1\n[T\nB=2\n", "S", "B", "2"},
        ValueCase{"EmptyKeyNeverFound", "[S]\n=1\n", "S", "", std::nullopt},
        ValueCase{"ValueCutAtNul", "[S]\nA=ab \0cd\n"s, "S", "A", "ab"},
        // A text editor's UTF-8 byte-order mark is no part of the first line.
        ValueCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[Fishes]\r\nNameWidth=30\r\n",
                  "Fishes", "NameWidth", "30"},
        ValueCase{"ByteOrderMarkOnlyAtTheStart",
                  "[S]\r\n\xEF\xBB\xBF"
                  "A=1\r\n",
                  "S", "A", std::nullopt},
        // A value in a matching pair of quotes reads without them.
        ValueCase{"DoubleQuotes", "[S]\nA=\"ATL\"\n", "S", "A", "ATL"},
        ValueCase{"SingleQuotes", "[S]\nA = 'ATL' \n", "S", "A", "ATL"},
        ValueCase{"BlanksInsideQuotesKept", "[S]\nA=\" a b \"\n", "S", "A", " a b "},
        ValueCase{"EmptyQuotes", "[S]\nA=\"\"\n", "S", "A", ""},
        ValueCase{"OneQuoteAlone", "[S]\nA=\"\n", "S", "A", "\""},
        ValueCase{"QuotesThatDoNotMatch", "[S]\nA=\"ATL'\n", "S", "A", "\"ATL'"},
        ValueCase{"QuoteOnlyAtTheStart", "[S]\nA=\"ATL\n", "S", "A", "\"ATL"},
        ValueCase{"QuotesInsideTheValue", "[S]\nA=a \"b\" c\n", "S", "A", "a \"b\" c"}),
    [](const testing::TestParamInfo<ValueCase>& test) { return test.param.name; });

// In expected a NUL follows each name and one more NUL closes the list. PAC and ATL make nine
// bytes: 3 + 1, 3 + 1 and the final 1. A list without names is a single NUL.
struct KeyListCase {
  const char* name;
  std::string bytes;
  std::string section;
  std::string expected;
};

void PrintTo(const KeyListCase& c, std::ostream* os) { *os << c.name; }

class ProfileTextKeyList : public testing::TestWithParam<KeyListCase> {};

// std::string equality compares the length and the embedded NULs, so a missing or extra terminator
// fails the case. A comparison as C strings would stop after the first name.
TEST_P(ProfileTextKeyList, ListsKeyNamesInFileOrder) {
  const KeyListCase& c = GetParam();
  EXPECT_EQ(ProfileText(c.bytes).KeyList(c.section), c.expected);
}

// Only lines with a name and an equals sign count, so "noequals line" is absent from the Regions
// list and "=1" adds nothing. Unlike Value, the list does not settle for the first of two equal
// names: B, A and b all appear, in the spelling and order of the text. A name ends at a NUL as a
// value does, so "A\0B=1" is listed as A.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextKeyList,
    testing::Values(KeyListCase{"LabProfile", kLabProfile, "regions", "PAC\0ATL\0\0"s},
                    KeyListCase{"StopsAtNextSection", kLabProfile, "Fishes",
                                "NameWidth\0LastSite\0lastspace\0BagColour\0\0"s},
                    KeyListCase{"MissingSection", kLabProfile, "Other", "\0"s},
                    KeyListCase{"SectionWithoutKeys", "[S]\r\n; nothing\r\n[T]\r\nA=1\r\n", "S",
                                "\0"s},
                    KeyListCase{"DuplicatesKept", "[S]\nB=1\nA=2\nb=3\n", "S", "B\0A\0b\0\0"s},
                    KeyListCase{"EmptyNameLeftOut", "[S]\n=1\nA=2\n", "S", "A\0\0"s},
                    KeyListCase{"NameCutAtNul", "[S]\nA\0B=1\n"s, "S", "A\0\0"s},
                    KeyListCase{"ByteOrderMarkBeforeTheSection", "\xEF\xBB\xBF[Regions]\nPAC=x\n",
                                "Regions", "PAC\0\0"s}),
    [](const testing::TestParamInfo<KeyListCase>& test) { return test.param.name; });

// before and after are complete texts, so a case also fails when bytes far away from the changed
// line differ.
struct SetCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class ProfileTextSet : public testing::TestWithParam<SetCase> {};

TEST_P(ProfileTextSet, ChangesOnlyTheKeysLine) {
  const SetCase& c = GetParam();
  ProfileText text(c.before);
  ASSERT_TRUE(text.SetValue(c.section, c.key, c.value));
  EXPECT_EQ(text.Bytes(), c.after);
}

// A replacement keeps what stands left of the value: asked for LASTSITE, the line keeps its
// indent, its spelling LastSite and the blanks around the equals sign; only 12 and the blanks
// after it give way to 7. A new key goes below the section's last key, so LastBone lands under
// BagColour and above the blank line; without keys it goes right below the header. Added lines
// follow the line ends already present, or CR LF if there are none. An unended last line is ended
// before anything is added behind it, but stays unended when only its value changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextSet,
    testing::Values(
        SetCase{"ReplaceKeepsSpacingAndCrLf", kLabProfile, "fishes", "LASTSITE", "7",
                "; settings of the capture program\r\n"
                "[Fishes]\r\n"
                "NameWidth=40\r\n"
                "  LastSite = 7\r\n"
                "lastspace=3\r\n"
                "; colours below\r\n"
                "BagColour=\t10, 20 ,30\r\n"
                "\r\n"
                " [ Regions ] ; maintained by hand\r\n"
                "PAC=Pacific coast,pacific/\r\n"
                "noequals line\r\n"
                "ATL = Atlantic shore,atlantic/\r\n"},
        SetCase{"NewKeyAfterLastKeyOfSection", kLabProfile, "Fishes", "LastBone", "5",
                "; settings of the capture program\r\n"
                "[Fishes]\r\n"
                "NameWidth=40\r\n"
                "  LastSite = 12  \r\n"
                "lastspace=3\r\n"
                "; colours below\r\n"
                "BagColour=\t10, 20 ,30\r\n"
                "LastBone=5\r\n"
                "\r\n"
                " [ Regions ] ; maintained by hand\r\n"
                "PAC=Pacific coast,pacific/\r\n"
                "noequals line\r\n"
                "ATL = Atlantic shore,atlantic/\r\n"},
        SetCase{"NewFileIsCrLf", "", "Fishes", "LastSite", "3", "[Fishes]\r\nLastSite=3\r\n"},
        SetCase{"NewSectionFollowsLfStyle", "[Regions]\nPAC=x\n", "Fishes", "A", "1",
                "[Regions]\nPAC=x\n[Fishes]\nA=1\n"},
        SetCase{"NewSectionAfterUnendedLine", "[Regions]\r\nPAC=x", "Fishes", "A", "1",
                "[Regions]\r\nPAC=x\r\n[Fishes]\r\nA=1\r\n"},
        SetCase{"KeyIntoSectionWithoutKeys", "[Fishes]\n; none yet\n[Regions]\n", "Fishes", "A",
                "1", "[Fishes]\nA=1\n; none yet\n[Regions]\n"},
        SetCase{"KeyAfterUnendedHeader", "[Fishes]", "Fishes", "A", "1", "[Fishes]\r\nA=1\r\n"},
        SetCase{"ReplaceLastLineWithoutEnd", "[S]\nA=old", "S", "A", "new", "[S]\nA=new"},
        SetCase{"ReplaceEmptyValue", "[S]\r\nA=\r\nB=2\r\n", "S", "A", "1",
                "[S]\r\nA=1\r\nB=2\r\n"},
        SetCase{"EmptyValueWritten", "[S]\r\nA=1\r\n", "S", "A", "", "[S]\r\nA=\r\n"},
        SetCase{"OnlyFirstDuplicateReplaced", "[S]\nA=1\nA=2\n", "S", "a", "9", "[S]\nA=9\nA=2\n"},
        // A line break in a value would start a new key or section: the value ends there.
        SetCase{"LfInValueCut", "[S]\r\nA=1\r\n", "S", "A", "2\n[Evil]\nB=3", "[S]\r\nA=2\r\n"},
        SetCase{"CrInValueCut", "[S]\r\nA=1\r\n", "S", "A", "2\rB=3", "[S]\r\nA=2\r\n"},
        SetCase{"NulInValueCut", "[S]\r\nA=1\r\n", "S", "A", "2\0B"s, "[S]\r\nA=2\r\n"},
        // The mark stays, and the section behind it is found rather than added again.
        SetCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[Fishes]\r\nLastSite=1\r\n", "Fishes", "LastSite",
                "2", "\xEF\xBB\xBF[Fishes]\r\nLastSite=2\r\n"},
        SetCase{"QuotedValueReplacedWhole", "[S]\r\nA=\"ATL\"\r\n", "S", "A", "PAC",
                "[S]\r\nA=PAC\r\n"},
        SetCase{"BytesKeptAsTheyAre", "[S]\r\nA=1\r\n", "S", "A", "\xe9t\xe9",
                "[S]\r\nA=\xe9t\xe9\r\n"}),
    [](const testing::TestParamInfo<SetCase>& test) { return test.param.name; });

// There is no expected field because each row must end the same way: SetValue returns false and
// the text stays as it was.
struct RefusedCase {
  const char* name;
  std::string section;
  std::string key;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ProfileTextRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ProfileTextRefused, NamesThatWouldNotReadBackChangeNothing) {
  const RefusedCase& c = GetParam();
  ProfileText text(kLabProfile);
  // The value 1 is acceptable by itself, so the refusal has to come from the section or key name.
  EXPECT_FALSE(text.SetValue(c.section, c.key, "1"));
  EXPECT_EQ(text.Bytes(), kLabProfile);
}

// A name is refused when the line made from it would not lead back to it. Key A=B with value 1
// would give A=B=1, which reads as key A with value B=1; a key with a leading blank would come
// back trimmed; ;A would be a comment. Each row spoils one name and keeps the other acceptable, so
// it tests one reason at a time.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileTextRefused,
                         testing::Values(RefusedCase{"EmptySection", "", "A"},
                                         RefusedCase{"EmptyKey", "Fishes", ""},
                                         RefusedCase{"KeyWithEquals", "Fishes", "A=B"},
                                         RefusedCase{"KeyWithLineBreak", "Fishes", "A\nB"},
                                         RefusedCase{"KeyLikeComment", "Fishes", ";A"},
                                         RefusedCase{"KeyLikeSection", "Fishes", "[A]"},
                                         RefusedCase{"KeyWithOuterBlank", "Fishes", " A"},
                                         RefusedCase{"SectionWithBracket", "Fi]shes", "A"},
                                         RefusedCase{"SectionWithLineBreak", "Fi\r\nshes", "A"},
                                         RefusedCase{"SectionWithNul", "Fi\0shes"s, "A"}),
                         [](const testing::TestParamInfo<RefusedCase>& test) {
                           return test.param.name;
                         });

TEST(ProfileTextRoundTrip, EveryWrittenValueReadsBackAndOtherKeysKeepTheirs) {
  ProfileText text(kLabProfile);
  // The four writes take three routes: LastSite replaces an existing line, LastLayer and LastBones
  // add lines to an existing section, and the last one adds a section together with its key.
  ASSERT_TRUE(text.SetValue("Fishes", "LastSite", "99"));
  ASSERT_TRUE(text.SetValue("Fishes", "LastLayer", "4"));
  ASSERT_TRUE(text.SetValue("Fishes", "LastBones", "12abc"));
  ASSERT_TRUE(text.SetValue("New", "Key", "value"));

  // Parsing the produced bytes afresh makes the checks below rest on the text alone, not on state
  // kept inside the edited object.
  ProfileText reread(text.Bytes());
  EXPECT_EQ(reread.Value("Fishes", "LastSite"), "99");
  EXPECT_EQ(reread.Value("Fishes", "LastLayer"), "4");
  EXPECT_EQ(reread.Value("Fishes", "LastBones"), "12abc");
  EXPECT_EQ(reread.Value("New", "Key"), "value");
  EXPECT_EQ(reread.Value("Fishes", "BagColour"), "10, 20 ,30");
  // The new section stands behind Regions and its header ends this list, so Key does not show up
  // here.
  EXPECT_EQ(reread.KeyList("Regions"), "PAC\0ATL\0\0"s);
  // LastSite keeps second place because its line was replaced. LastLayer went in after BagColour,
  // and LastBones after LastLayer, which was the section's last key by then.
  EXPECT_EQ(reread.KeyList("Fishes"),
            "NameWidth\0LastSite\0lastspace\0BagColour\0LastLayer\0LastBones\0\0"s);
}

}  // namespace
