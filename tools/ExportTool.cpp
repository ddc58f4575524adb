/*
 * Reads the entries of one or more regions' databases and sends them to a single sink: CSV rows, a
 * NISP table or a database load. RunExport turns the command line into options and the options
 * into a list of sources, and only then makes the sink. ExportRegion runs for one source at a
 * time: it loads the reference tables, reads the database line by line and passes the accepted
 * entries on between the sink's BeginRegion and EndRegion. Finish follows once no region has
 * failed. Command line problems travel back as an error string, while later steps write their own
 * message and lead to exit status 2.
 */
#include "tools/ExportTool.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packaging/VersionNotice.h"
#include "refdata/EntryLine.h"
#include "tools/ArgumentList.h"
#include "tools/CsvRecord.h"
#include "tools/CsvRows.h"
#include "tools/DatabaseLoad.h"
#include "tools/EntrySink.h"
#include "tools/MessageText.h"
#include "tools/NispTable.h"
#include "tools/PhysicalLineReader.h"
#include "tools/PostgresSession.h"
#include "tools/Progress.h"
#include "tools/ReferenceTables.h"
#include "tools/RegionFiles.h"
#include "tools/SqliteSession.h"

namespace {

constexpr const char* kName = "bonarix-export";

constexpr const char* kUsage =
    "Usage: bonarix-export [OPTIONS] DIRECTORY CODE [DATABASE]\n"
    "  or:  bonarix-export --profile BONARIX.RUV [OPTIONS] CODE [DATABASE]\n"
    "  or:  bonarix-export --profile BONARIX.RUV --all [OPTIONS]\n"
    "\n"
    "Writes the entries of a region's database to standard output as CSV, with the region,\n"
    "the entry's line in the database, and the site, space, context, bone, taxon, family and\n"
    "catching method named from the region's reference files. DIRECTORY and CODE are as a\n"
    "profile's [Regions] line gives them: the directory ends in its separator, so data/ and\n"
    "PAC read data/PACFISH.DAT. DATABASE is the region's BASE.DAT unless given; it may name a\n"
    "working copy (delme.dat) or a recovery copy. Nothing is ever written to the lab's files.\n"
    "\n"
    "  --profile FILE       take the region's directory and NameWidth from the profile\n"
    "  --all                every region of the profile, one after another in one table\n"
    "  --name-width N       width of the name column of the reference files (default 40)\n"
    "  --encoding ENCODING  utf-8 (the default: names as the program shows them) or cp1252\n"
    "                       (the lab's bytes as they are)\n"
    "  --bom                begin the UTF-8 text with a byte order mark, for spreadsheets\n"
    "  --spreadsheet        begin each text field (a name, a code) that begins with =, +, -,\n"
    "                       @, a tab or a carriage return with an apostrophe, so that a\n"
    "                       spreadsheet shows it as text and never runs it as a formula;\n"
    "                       numbers (line, bag_number, bones, the NISP counts) stay numbers.\n"
    "                       Leave it out for R or pandas, which read the text as it is\n"
    "  --site CODE          only the entries of this site\n"
    "  --space CODE         only the entries of this space code\n"
    "  --bags FROM-TO       only the entries with a bag number from FROM to TO\n"
    "  --nisp GROUPING      print instead the number of bones (NISP) per taxon, family,\n"
    "                       method, element, context, space or site, with each group's share\n"
    "                       and a total; ROWS,COLUMNS (as taxon,context) gives a cross table.\n"
    "                       The first column, row_kind, is group or total (not in --long)\n"
    "  --long               with --nisp ROWS,COLUMNS: the cross table in long form, one row\n"
    "                       per pair of groups that holds bones, with its NISP, no totals\n"
    "  --sqlite FILE        load the entries and the names into a SQLite database instead\n"
    "  --postgres CONNINFO  load them into a PostgreSQL database instead (a libpq connection\n"
    "                       string, as \"dbname=lab host=/run/postgresql\"; it gives up after\n"
    "                       10 s unless the string sets connect_timeout). Every user of the\n"
    "                       machine can read the command line: keep the password in ~/.pgpass\n"
    "                       (or the file PGPASSFILE names), or name a service=NAME of\n"
    "                       ~/.pg_service.conf, never in CONNINFO\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "A database load runs in one transaction and can be repeated: it adds the entries that are\n"
    "new, mends those that changed, removes those no longer in the file, and refreshes the names.\n"
    "Lines that are not entries are reported on standard error with their line numbers, the\n"
    "first 20 of each database, then counted.\n"
    "\n"
    "Exit status: 0 every line exported, 1 some lines were not entries (or, for --nisp, some\n"
    "entries had no bones), 2 a usage error or a file or database that could not be read or\n"
    "written.\n";

// The command line of any process is there for every local user to read (ps, /proc).
constexpr const char* kPasswordWarning =
    "the connection string holds a password, which other users of this machine can see; keep it in "
    "~/.pgpass (PGPASSFILE) or a service file instead";

// Returns the exit status 2, so that a caller can report and leave in one statement. The text goes
// through Printable because it can quote what was typed on the command line.
int UsageError(std::ostream& err, const std::string& text) {
  err << kName << ": " << Printable(text) << "\nTry 'bonarix-export --help'.\n";
  return 2;
}

// Which entries are exported.
struct EntryFilter {
  std::optional<std::string> site;
  std::optional<std::string> space;
  // Lowest and highest bag number, both included; ReadExportOptions refuses a range whose first
  // number is above the second.
  std::optional<std::pair<std::int32_t, std::int32_t>> bags;

  bool Any() const { return site || space || bags; }

  // An unset condition lets everything pass, and those that are set must all hold. The site
  // look-up comes last, so entries the cheaper tests refuse do not need it. With a site asked for,
  // an entry whose space code leads to no known site is refused.
  bool Accepts(const EntryLine& entry, const ReferenceTables& tables) const {
    if (space && entry.spaceCode != *space) return false;
    if (bags && (entry.bagNumber < bags->first || entry.bagNumber > bags->second)) return false;
    if (site) {
      const SiteItem* found = tables.FindSite(entry.spaceCode);
      if (found == nullptr || found->code != *site) return false;
    }
    return true;
  }
};

// What the command line asks for, beyond the region.
struct ExportOptions {
  ArgumentList arguments;
  bool help = false;
  bool version = false;
  bool all = false;
  TextCoding coding = TextCoding::Utf8;
  CsvRows::Bom bom = CsvRows::Bom::Without;
  EntryFilter filter;
  // Both empty means no NISP table, rows alone a simple table, and rows with columns a cross
  // table. Columns without rows do not get past ReadExportOptions without an error.
  std::optional<NispTable::Grouping> rows;
  std::optional<NispTable::Grouping> columns;
  NispTable::CrossForm form = NispTable::CrossForm::Wide;
  // At most one of the two is set once the options are read without error; MakeSink relies on this
  // when it takes the absence of sqlite to mean PostgreSQL.
  std::optional<std::string> sqlite;
  std::optional<std::string> postgres;
};

// True only when the number fills the whole text: "12x" stops before the x and fails, and so do an
// empty text, a leading blank or '+', and a number beyond 32 bits. A '-' in front is accepted.
bool ReadWhole(std::string_view text, std::int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The whole command line in one place; error set when it cannot be used.
ExportOptions ReadExportOptions(int argc, const char* const* argv, std::string& error) {
  ExportOptions options;
  options.arguments = ReadArguments(
      argc, argv,
      {"profile", "name-width", "nisp", "encoding", "site", "space", "bags", "sqlite", "postgres"},
      {"help", "version", "bom", "all", "spreadsheet", "long"});
  const ArgumentList& arguments = options.arguments;
  error = arguments.error;
  if (!error.empty()) return options;
  options.help = arguments.Has("help");
  options.version = arguments.Has("version");
  options.all = arguments.Has("all");
  // Reads with at, which needs the option to be there, so each call comes after Has has confirmed
  // it.
  const auto value = [&](const char* name) { return arguments.options.at(name); };
  if (arguments.Has("encoding")) {
    const std::string encoding = value("encoding");
    if (encoding == "cp1252") {
      options.coding = TextCoding::Cp1252;
    } else if (encoding != "utf-8") {
      error = "--encoding takes utf-8 or cp1252, not \"" + encoding + "\"";
      return options;
    }
  }
  // Set after the encoding is chosen, since the assignment for cp1252 replaces the whole coding
  // and would undo this setting.
  if (arguments.Has("spreadsheet")) options.coding.formulas = TextCoding::Formulas::AsText;
  if (arguments.Has("bom")) {
    if (options.coding.bytes == TextCoding::Bytes::Cp1252) {
      error = "--bom marks UTF-8 text; it cannot be used with --encoding cp1252";
      return options;
    }
    options.bom = CsvRows::Bom::With;
  }
  if (arguments.Has("site")) options.filter.site = value("site");
  if (arguments.Has("space")) options.filter.space = value("space");
  if (arguments.Has("bags")) {
    const std::string range = value("bags");
    // The search starts at the second character, so that a '-' in front belongs to FROM. "-5-10"
    // is split at index 2 into -5 and 10, and "-5--3" into -5 and -3. "5--3" is split as well, but
    // refused because 5 is above -3.
    const std::size_t dash = range.find('-', 1);
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (dash == std::string::npos || !ReadWhole(std::string_view(range).substr(0, dash), from) ||
        !ReadWhole(std::string_view(range).substr(dash + 1), to) || from > to) {
      error =
          "--bags takes FROM-TO, two whole numbers with FROM not above TO, not \"" + range + "\"";
      return options;
    }
    options.filter.bags.emplace(from, to);
  }
  if (arguments.Has("nisp")) {
    const std::string grouping = value("nisp");
    const std::size_t comma = grouping.find(',');
    // Without a comma, substr takes the whole text, as its count is then npos. "taxon,context" has
    // its comma at index 5 and gives "taxon" for the rows and "context" for the columns.
    options.rows = NispTable::GroupingNamed(grouping.substr(0, comma));
    if (comma != std::string::npos)
      options.columns = NispTable::GroupingNamed(grouping.substr(comma + 1));
    // An empty columns is an error only if there was a comma; otherwise it just means that a
    // simple table was asked for.
    if (!options.rows || (comma != std::string::npos && !options.columns)) {
      error =
          "--nisp takes taxon, family, method, element, context, space or site, or two of them as "
          "ROWS,COLUMNS";
      return options;
    }
  }
  if (arguments.Has("long")) {
    // This has to come after --nisp has been read, since columns is what shows that a cross table
    // was asked for. A single grouping such as --nisp taxon is refused here too.
    if (!options.columns) {
      error = "--long lays out a cross table: it needs --nisp ROWS,COLUMNS";
      return options;
    }
    options.form = NispTable::CrossForm::Long;
  }
  if (arguments.Has("sqlite")) options.sqlite = value("sqlite");
  if (arguments.Has("postgres")) options.postgres = value("postgres");
  const bool load = options.sqlite || options.postgres;
  if (options.sqlite && options.postgres) {
    error = "--sqlite and --postgres cannot be used together: load one database at a time";
  } else if (load && (options.rows || options.filter.Any())) {
    error =
        "a database load takes every entry, and its views give the NISP: it cannot be used with "
        "--nisp, "
        "--site, --space or --bags";
  } else if (load && (options.coding != TextCoding::Utf8 || arguments.Has("bom"))) {
    // The byte order mark is kept in bom and not in the coding, so comparing the coding would miss
    // it and it is asked for separately.
    error = "a database holds UTF-8 text: --encoding, --bom and --spreadsheet are for CSV";
  }
  return options;
}

// One region to export and the database file to read.
struct ExportSource {
  RegionFiles region;
  std::string database;
  bool named = false;  // the database was given on the command line
};

// The regions the command line names; error set when it names none.
std::vector<ExportSource> Sources(const ExportOptions& options, std::ostream& err,
                                  std::string& error) {
  std::vector<ExportSource> sources;
  const ArgumentList& arguments = options.arguments;
  if (options.all) {
    if (arguments.Has("profile") && !arguments.operands.empty()) {
      error = "--all takes no CODE or DATABASE: it exports every region's BASE.DAT";
      return sources;
    }
    for (const RegionLookup& lookup : LocateAllRegions(arguments)) {
      // One region that cannot be located gives up the whole list, including those already
      // collected, so --all exports either every region of the profile or nothing. An empty error
      // is taken to mean that region is set, which the dereference below needs.
      if (!lookup.error.empty()) {
        error = lookup.error;
        return {};
      }
      for (const std::string& note : lookup.notes)
        err << kName << ": note: " << Printable(note) << "\n";
      sources.push_back(ExportSource{*lookup.region, lookup.region->Path("BASE.DAT"), false});
    }
    return sources;
  }
  const RegionLookup lookup = LocateRegion(arguments);
  if (!lookup.error.empty()) {
    error = lookup.error;
    return sources;
  }
  // The look-up tells how many operands it used to find the region, and one more may follow as the
  // database. If it used two, for a directory and a code, a third operand is the database and a
  // fourth is too many.
  if (arguments.operands.size() > lookup.operandsUsed + 1) {
    error = "too many operands";
    return sources;
  }
  for (const std::string& note : lookup.notes)
    err << kName << ": note: " << Printable(note) << "\n";
  const bool named = arguments.operands.size() > lookup.operandsUsed;
  sources.push_back(ExportSource{
      *lookup.region, named ? arguments.operands.back() : lookup.region->Path("BASE.DAT"), named});
  return sources;
}

// Where the entries go; nothing, with the message written, when the database cannot be reached.
std::unique_ptr<EntrySink> MakeSink(const ExportOptions& options, std::ostream& out,
                                    std::ostream& err) {
  if (options.sqlite || options.postgres) {
    std::string error;
    std::unique_ptr<SqlSession> session;
    if (options.sqlite) {
      session = SqliteSession::Open(*options.sqlite, &error);
    } else {
      // The warning is written before connecting, so it appears even when the connection then
      // fails. It does not stop the load.
      if (ConnectionPasswords(*options.postgres).Any())
        err << kName << ": warning: " << kPasswordWarning << "\n";
      session = PostgresSession::Connect(*options.postgres, &error);
    }
    if (session == nullptr) {
      err << kName << ": " << Printable(error) << "\n";
      return nullptr;
    }
    // The load gets a fixed word as the name of a PostgreSQL database, not the connection string,
    // which may hold a password.
    return std::make_unique<DatabaseLoad>(std::move(session),
                                          options.sqlite ? *options.sqlite : "PostgreSQL", err);
  }
  if (options.rows) {
    return std::make_unique<NispTable>(*options.rows, options.columns, options.form, options.coding,
                                       out, err);
  }
  return std::make_unique<CsvRows>(options.coding, options.bom, out, err);
}

// The entry a line of the database holds; nothing, with problem set, when it holds none.
std::optional<EntryLine> ReadEntry(const FileLine& line, std::string& problem) {
  // The three tests come before the parse because a damaged line could still look like an entry.
  if (line.firstNul >= 0) {
    problem = "it holds a NUL byte in column " + std::to_string(line.firstNul);
    return std::nullopt;
  }
  // The text then holds less than the line has, so the last six fields found in it need not be the
  // line's own last six.
  if (line.length > line.text.size()) {
    problem = "it is " + std::to_string(line.length) + " characters long";
    return std::nullopt;
  }
  // A last line that was cut can still parse with a wrong number: a bag number 1234 that lost its
  // last two digits would be read as 12. It is therefore refused even when it looks whole.
  if (!line.ended) {
    problem = "it has no line end, so the file may have been cut short";
    return std::nullopt;
  }
  return ParseEntryLine(line.text, &problem);
}

// Sends one region's entries to sink; the lines that are not entries are counted into
// notEntries. The exit status 2 when a file could not be read or the sink failed, else 0.
int ExportRegion(const ExportSource& source, const EntryFilter& filter, EntrySink& sink,
                 std::ostream& err, std::int64_t& notEntries) {
  const RegionFiles& region = source.region;
  std::string error;
  // The tables live until this function returns, so a sink may use them up to the end of EndRegion
  // but must not keep them for the next region or for Finish.
  const std::optional<ReferenceTables> tables = ReferenceTables::Load(region, &error);
  if (!tables) {
    err << kName << ": " << Printable(error) << "\n";
    return 2;
  }
  const std::string& database = source.database;
  PhysicalLineReader reader(database);
  if (!reader.IsOpen()) {
    err << kName << ": "
        << Printable(source.named
                         ? "cannot open " + database + ": " + std::strerror(reader.OpenError())
                         : region.OpenFailure(database, reader.OpenError()))
        << "\n";
    return 2;
  }
  // The sink hears of the region only after its reference files are loaded and its database is
  // open, so a failure in either leaves no region begun.
  if (!sink.BeginRegion(region, *tables, database)) return 2;
  Progress progress(err, "reading " + database, reader.FileSize(),
                    Progress::ForStandardError(reader.FileSize()));
  std::int64_t lastLine = 0;
  std::int64_t lastNotEntry = 0;
  FileLine line;
  std::string problem;
  while (reader.Next(line)) {
    lastLine = line.number;
    const std::optional<EntryLine> entry = ReadEntry(line, problem);
    if (entry) {
      // An entry the filter refuses is dropped without a message and does not count as a line left
      // out, so it has no effect on the exit status. The entry is handed over before Next reads
      // into the same line again, since its space code is a view into that text.
      if (filter.Accepts(*entry, *tables)) sink.Add(line.number, *entry);
    } else {
      // The line is counted first and then compared, so each bad line counts but only the first
      // kListedProblems are shown. With the limit of 20 that the usage text names, 23 bad lines
      // give 20 messages and a closing one for the other 3.
      if (++notEntries <= kListedProblems) {
        progress.Finish();
        err << Printable(database) << ":" << line.number << ": not an entry (" << problem
            << "): " << Quoted(line.text) << "\n";
      }
      lastNotEntry = line.number;
      sink.NotAnEntry(line.number);
    }
    progress.Update(reader.BytesRead());
  }
  progress.Finish();
  // This must run before the lines after a Ctrl-Z are added below. They have a message of their
  // own and would otherwise be counted here as further lines like those listed.
  if (notEntries > kListedProblems) {
    err << Printable(database) << ":" << lastNotEntry << ": "
        << MoreLikeThese(notEntries - kListedProblems) << "\n";
  }
  // Next also returns false when reading fails, so the end of the loop does not prove the end of
  // the file. Leaving here keeps EndRegion from closing a region that was read only in part.
  if (reader.ReadFailed()) {
    err << kName << ": reading " << Printable(database) << " failed after line " << lastLine
        << "\n";
    return 2;
  }
  if (const auto& mark = reader.CtrlZ(); mark && mark->linesWithDataAfter > 0) {
    err << Printable(database) << ":" << mark->line << ": a Ctrl-Z in column " << mark->column
        << " ends the data, as it does for the program's working copy: "
        << Counted(mark->linesWithDataAfter, "line") << " after it not exported\n";
    // These lines never came through the loop, so they are added here to reach the total below and
    // the exit status. With 2 bad lines before the mark and 5 lines of data after it, 7 are
    // reported as not exported.
    notEntries += mark->linesWithDataAfter;
  }
  if (!sink.EndRegion(lastLine)) return 2;
  if (notEntries > 0)
    err << kName << ": " << Counted(notEntries, "line") << " of " << Printable(database)
        << " not exported\n";
  return 0;
}

}  // namespace

// Errors are looked at before --help and --version, so --help beside an unusable --bags value
// still ends as a usage error. Both are answered before any region is looked up, and therefore
// need no CODE or profile.
int RunExport(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::string error;
  const ExportOptions options = ReadExportOptions(argc, argv, error);
  if (!error.empty()) return UsageError(err, error);
  if (options.help) {
    out << kUsage;
    return 0;
  }
  if (options.version) {
    out << kName << " " << BONARIX_VERSION << "\n" << kVersionNotice;
    return 0;
  }
  const std::vector<ExportSource> sources = Sources(options, err, error);
  if (!error.empty()) return UsageError(err, error);

  // The regions are all located by now, so a mistake in naming them is reported before any
  // database is opened. One sink serves every region, which is what puts --all into one table.
  const std::unique_ptr<EntrySink> sink = MakeSink(options, out, err);
  if (sink == nullptr) return 2;
  std::int64_t notEntries = 0;
  for (const ExportSource& source : sources) {
    // The count starts at 0 for each region because ExportRegion also uses it to limit the
    // messages; a shared count would let one region use up the listing of the next.
    std::int64_t regionNotEntries = 0;
    // The first region that fails ends the run: the regions after it are not read and Finish is
    // not called.
    if (ExportRegion(source, options.filter, *sink, err, regionNotEntries) != 0) return 2;
    notEntries += regionNotEntries;
  }
  if (!sink->Finish()) return 2;
  // Buffered output may fail only when it is really written, so the stream is flushed before its
  // state is tested. Without the flush a full disk could go unnoticed and the run would return 0
  // or 1.
  out.flush();
  if (!out) {
    err << kName << ": writing the output failed\n";
    return 2;
  }
  return notEntries > 0 || sink->LeftOut() > 0 ? 1 : 0;
}
