/*
 * Turns a command line into one report and an exit status. The arguments are read and the region
 * located, then what there is to say about the profile is put ahead of what RegionCheck finds, and
 * the whole list is written, counted and summed up. The report goes to out, while usage errors and
 * the check's progress go to err, so out can be redirected alone. Help and version are answered
 * before the region is looked for, so they need no operands.
 */
#include "tools/CheckTool.h"

#include <cstdint>
#include <string>
#include <vector>

#include "packaging/VersionNotice.h"
#include "tools/ArgumentList.h"
#include "tools/Findings.h"
#include "tools/MessageText.h"
#include "tools/RegionCheck.h"
#include "tools/RegionFiles.h"

namespace {

constexpr const char* kUsage =
    "Usage: bonarix-check [--name-width N] DIRECTORY CODE\n"
    "  or:  bonarix-check --profile BONARIX.RUV CODE\n"
    "\n"
    "Reads a region's files (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT, EQUIV.DAT, BAG.DAT and\n"
    "BASE.DAT) the way the capture program does and reports, with file and line number, what\n"
    "would make it read, record or number wrongly: files that cannot be opened or are\n"
    "directories, files written as UTF-8, counts that do not match the lines, space blocks out\n"
    "of step, numbers whose digits run into the next field, names that begin before their\n"
    "column, bag numbers the rewrite after a save would not find, duplicate numbers, a site's\n"
    "number and code on two lines, numbers with which a save is refused, spaces that begin with\n"
    "no site's code, taxa and families whose family or catching method is missing, lines longer\n"
    "than 999 characters, NUL bytes, a Ctrl-Z before the end; in BASE.DAT a last line without\n"
    "its line end, lines that are not entries, entries naming what no file holds, bag numbers at\n"
    "or above their site's next bag number and bags with two entries; a region lock or a recovery\n"
    "copy that cannot be read. Notes, which are not faults:\n"
    "a count larger than the lines present, a held region lock (BONARIX.LCK), recovery copies\n"
    "(delme.dat.N) and dropped runs (delme.dat.N.dropped) with the entries they hold beyond\n"
    "BASE.DAT, their bag numbers that BASE.DAT gives to another entry, and a site code shared by\n"
    "sites of different numbers. Control characters in what is printed are shown as \\xNN.\n"
    "DIRECTORY and CODE are as a profile's [Regions] line gives them: the directory ends in its\n"
    "separator, so data/ and PAC read data/PACFISH.DAT. Nothing is ever written.\n"
    "\n"
    "  --profile FILE    take the region's directory and NameWidth from the profile\n"
    "  --name-width N    width of the name column of the reference files (default 40)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 no fault found (notes alone give 0), 1 faults found, 2 a usage error or a\n"
    "report that could not be written.\n";

// The text can quote a word of the command line, so it passes through Printable before it reaches
// the terminal.
int UsageError(std::ostream& err, const std::string& text) {
  err << "bonarix-check: " << Printable(text) << "\nTry 'bonarix-check --help'.\n";
  return 2;
}

void Write(std::ostream& out, const Finding& finding) {
  if (!finding.file.empty()) {
    out << Printable(finding.file) << ":";
    if (finding.line > 0) out << finding.line << ":";
    out << " ";
  }
  if (finding.severity == Severity::Note) out << "note: ";
  out << Printable(finding.text) << "\n";
}

// "2 problems found", "no problems found, 1 note".
std::string Summary(std::int64_t faults, std::int64_t notes) {
  std::string text = faults == 0 ? std::string("no problems") : Counted(faults, "problem");
  text += " found";
  if (notes > 0) text += ", " + Counted(notes, "note");
  return text + "\n";
}

}  // namespace

int RunCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ArgumentList arguments =
      ReadArguments(argc, argv, {"profile", "name-width"}, {"help", "version"});
  // Asked before help, so "--help" beside an unknown option is still a usage error.
  if (!arguments.error.empty()) return UsageError(err, arguments.error);
  if (arguments.Has("help")) {
    out << kUsage;
    return 0;
  }
  if (arguments.Has("version")) {
    out << "bonarix-check " << BONARIX_VERSION << "\n" << kVersionNotice;
    return 0;
  }
  const RegionLookup lookup = LocateRegion(arguments);
  if (!lookup.error.empty()) return UsageError(err, lookup.error);
  // How many operands belong to the region depends on the form of the command, so LocateRegion
  // reports it. One left over is refused and not silently ignored.
  if (arguments.operands.size() > lookup.operandsUsed) return UsageError(err, "too many operands");

  std::vector<Finding> findings;
  // Both kinds of profile finding look up the option with at, which throws when it is absent, so
  // LocateRegion may give them only for a run with --profile.
  for (const std::string& note : lookup.notes)
    findings.push_back(Finding{arguments.options.at("profile"), 0, note});
  if (lookup.nameWidthFault) {
    findings.push_back(Finding{arguments.options.at("profile"), lookup.nameWidthFault->line,
                               lookup.nameWidthFault->text});
  }
  // With a faulty NameWidth the columns after the names would be read from the wrong place, so
  // they are skipped and the one finding on the profile stands for them. LocateRegion must set
  // region whenever it leaves error empty.
  RegionCheck check(*lookup.region, err,
                    lookup.nameWidthFault ? WidthColumns::Skip : WidthColumns::Check);
  for (Finding& finding : check.Run()) findings.push_back(std::move(finding));
  std::int64_t faults = 0;
  for (const Finding& finding : findings) {
    Write(out, finding);
    if (finding.severity == Severity::Fault) ++faults;
  }
  // Whatever is not a fault counts as a note: 5 findings with 2 faults leave 3 notes.
  out << Summary(faults, static_cast<std::int64_t>(findings.size()) - faults);
  // Buffered output may fail only when it is flushed, so this comes before the test, while the
  // exit status can still tell of it.
  out.flush();
  if (!out) {
    err << "bonarix-check: the report could not be written\n";
    return 2;
  }
  return faults == 0 ? 0 : 1;
}
