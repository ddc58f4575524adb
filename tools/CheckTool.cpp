#include "tools/CheckTool.h"

#include <string>
#include <vector>

#include "tools/ArgumentList.h"
#include "tools/RegionCheck.h"
#include "tools/RegionFiles.h"

namespace {

constexpr const char* kUsage =
    "Usage: bonarix-check [--name-width N] DIRECTORY CODE\n"
    "       bonarix-check --profile BONARIX.RUV CODE\n"
    "\n"
    "Reads a region's reference files (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT, EQUIV.DAT,\n"
    "BAG.DAT) the way the capture program does and reports, with file and line number, what\n"
    "will surprise a user: files that cannot be opened, counts that do not match the lines,\n"
    "space blocks out of step, numbers whose digits run into the next field, bag numbers the\n"
    "rewrite after a save would not find, duplicate numbers and site codes, numbers with which\n"
    "a save is refused, spaces that begin with no site's code, taxa and families whose family\n"
    "or catching method is missing, lines longer than 999 characters, NUL bytes, and a Ctrl-Z\n"
    "before the end (also in BASE.DAT). DIRECTORY and CODE are as a profile's [Regions] line\n"
    "gives them: the directory ends in its separator, so data/ and PAC read data/PACFISH.DAT.\n"
    "Nothing is ever written.\n"
    "\n"
    "  --profile FILE    take the region's directory and NameWidth from the profile\n"
    "  --name-width N    width of the name column of the reference files (default 40)\n"
    "  --help            show this text\n"
    "\n"
    "Exit status: 0 nothing found, 1 problems found, 2 a usage error.\n";

int UsageError(std::ostream& err, const std::string& text) {
  err << "bonarix-check: " << text << "\nTry 'bonarix-check --help'.\n";
  return 2;
}

void Write(std::ostream& out, const Finding& finding) {
  if (!finding.file.empty()) {
    out << finding.file << ":";
    if (finding.line > 0) out << finding.line << ":";
    out << " ";
  }
  out << finding.text << "\n";
}

}  // namespace

int RunCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ArgumentList arguments = ReadArguments(argc, argv, {"profile", "name-width"}, {"help"});
  if (!arguments.error.empty()) return UsageError(err, arguments.error);
  if (arguments.Has("help")) {
    out << kUsage;
    return 0;
  }
  const RegionLookup lookup = LocateRegion(arguments);
  if (!lookup.error.empty()) return UsageError(err, lookup.error);
  if (arguments.operands.size() > lookup.operandsUsed) return UsageError(err, "too many operands");

  std::vector<Finding> findings;
  for (const std::string& note : lookup.notes) findings.push_back(Finding{arguments.options.at("profile"), 0, note});
  RegionCheck check(*lookup.region, err);
  for (Finding& finding : check.Run()) findings.push_back(std::move(finding));
  for (const Finding& finding : findings) Write(out, finding);
  if (findings.empty()) {
    out << "no problems found\n";
    return 0;
  }
  out << findings.size() << (findings.size() == 1 ? " problem" : " problems") << " found\n";
  return 1;
}
