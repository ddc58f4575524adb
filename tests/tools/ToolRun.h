#pragma once

#include <sstream>
#include <string>
#include <vector>

/// What one run of a tool's entry point wrote and returned.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs tool (RunCheck or RunExport) with words as its arguments, collecting both outputs.
template <class Tool>
ToolRun RunTool(Tool&& tool, std::vector<std::string> words) {
  words.insert(words.begin(), "tool");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.status = tool(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}
