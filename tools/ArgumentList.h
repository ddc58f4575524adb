#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

/// A command line split into its options and its operands.
struct ArgumentList {
  /// Option name (without the leading "--") to its value; "" for a flag.
  std::map<std::string, std::string> options;
  /// The operands in the order given.
  std::vector<std::string> operands;
  /// Why the command line cannot be used; empty when it can.
  std::string error;

  /// True when the option was given.
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

/// Reads argv[1] to argv[argc - 1]. An option in valueOptions takes a value, as "--name VALUE"
/// or "--name=VALUE"; one in flags takes none. "--" ends the options; "-" alone is an operand.
/// An unknown option, a missing value, a value given to a flag, or an option given twice sets
/// error (the first such fault is described).
ArgumentList ReadArguments(int argc, const char* const* argv,
                           const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flags);
