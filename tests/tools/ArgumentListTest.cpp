/*
 * Checks how ReadArguments sorts a command's words into options, operands or an error message, by
 * running one table of cases through Read.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/ArgumentList.h"

namespace {

// Puts a program name in front, as argv has one, and declares profile and nisp as options that
// take a value and help as one that takes none.
ArgumentList Read(std::vector<const char*> words) {
  words.insert(words.begin(), "tool");
  return ReadArguments(static_cast<int>(words.size()), words.data(), {"profile", "nisp"}, {"help"});
}

struct ArgumentCase {
  std::vector<const char*> words;
  std::map<std::string, std::string> options;
  std::vector<std::string> operands;
  std::string error;
};

TEST(ArgumentListTest, SplitsOptionsFromOperands) {
  // After "--" even "--help" is an operand, and a lone "-" is one anywhere. "-h" is stored under
  // help, so "-h --help" counts as the same option twice.
  const std::vector<ArgumentCase> cases = {
      {{"data/", "PAC"}, {}, {"data/", "PAC"}, ""},
      {{"--profile", "B.RUV", "PAC", "delme.dat"},
       {{"profile", "B.RUV"}},
       {"PAC", "delme.dat"},
       ""},
      {{"PAC", "--nisp=taxon", "--profile", "x"},
       {{"nisp", "taxon"}, {"profile", "x"}},
       {"PAC"},
       ""},
      {{"--nisp="}, {{"nisp", ""}}, {}, ""},
      {{"--help"}, {{"help", ""}}, {}, ""},
      {{"-h", "PAC"}, {{"help", ""}}, {"PAC"}, ""},
      {{"--", "--help", "-", "-h"}, {}, {"--help", "-", "-h"}, ""},
      {{"-h", "--help"}, {}, {}, "option --help is given twice"},
      {{"-"}, {}, {"-"}, ""},
      {{"--colour", "x"}, {}, {}, "unknown option --colour"},
      {{"PAC", "--profile"}, {}, {"PAC"}, "option --profile needs a value"},
      {{"--help=yes"}, {}, {}, "option --help takes no value"},
      {{"--nisp", "taxon", "--nisp", "family"}, {}, {}, "option --nisp is given twice"},
  };
  for (const ArgumentCase& c : cases) {
    std::string line;
    for (const char* word : c.words) line += std::string(word) + " ";
    SCOPED_TRACE(line);
    const ArgumentList list = Read(c.words);
    EXPECT_EQ(list.error, c.error);
    // After an expected error the options and operands are not compared, so what such a row lists
    // for them has no effect.
    if (!c.error.empty()) continue;
    EXPECT_EQ(list.options, c.options);
    EXPECT_EQ(list.operands, c.operands);
  }
}

}  // namespace
