/*
 * Walks the words once from left to right and sorts them into operands, flags and options with
 * values. It returns at the first fault with what was read so far still in the list, so a caller
 * must look at error before using the rest.
 */
#include "tools/ArgumentList.h"

#include <string_view>

namespace {

// The length test leaves "--" itself out, so the loop can take it as the end of the options.
bool IsOption(std::string_view word) { return word.size() > 2 && word.substr(0, 2) == "--"; }

}  // namespace

ArgumentList ReadArguments(int argc, const char* const* argv,
                           const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flags) {
  ArgumentList list;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i] == nullptr ? std::string() : std::string(argv[i]);
    // The one short option every tool takes.
    if (!optionsEnded && word == "-h" && flags.count("help") != 0) word = "--help";
    if (optionsEnded || !IsOption(word)) {
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      list.operands.push_back(word);
      continue;
    }
    const std::size_t equals = word.find('=');
    // In "--name-width=40" the '=' is at 12, so the name is the 10 characters from 2.
    const std::string name =
        word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // "-h" after "--help" is a repeat too, as both become help.
    if (list.Has(name)) {
      list.error = "option --" + name + " is given twice";
      return list;
    }
    if (flags.count(name) != 0) {
      if (equals != std::string::npos) {
        list.error = "option --" + name + " takes no value";
        return list;
      }
      list.options[name] = "";
      continue;
    }
    if (valueOptions.count(name) == 0) {
      list.error = "unknown option --" + name;
      return list;
    }
    if (equals != std::string::npos) {
      list.options[name] = word.substr(equals + 1);
      continue;
    }
    // The next word is the value even when it begins with "--".
    if (i + 1 >= argc || argv[i + 1] == nullptr) {
      list.error = "option --" + name + " needs a value";
      return list;
    }
    list.options[name] = argv[++i];
  }
  return list;
}
