/*
 * Carries out the three commands of the command-line tool: loading a region's files onto a
 * PostgreSQL server, writing them back, and showing the region's state. RunDb parses the
 * arguments, ReadDbOptions turns them into a region and a connection string, and one of RunInit,
 * RunDump and RunStatus does the work through a DbServer and returns the exit status. RunInit
 * makes its checks on the local files before it connects, and RunDump has both files' contents and
 * targets ready before it writes. A helper that finds a fault prints the message itself and
 * returns nothing or false, so its caller just returns 2.
 */
#include "tools/DbTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packaging/VersionNotice.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/files/ReplaceWhole.h"
#include "platform/postgres/ConnectionPasswords.h"
#include "tools/ArgumentList.h"
#include "tools/CopyChecks.h"
#include "tools/DbServer.h"
#include "tools/ListedProblems.h"
#include "tools/LockNote.h"
#include "tools/MessageText.h"
#include "tools/RegionFiles.h"
#include "tools/RegionImage.h"

namespace {

constexpr const char* kName = "bonarix-db";

// Where the program runs, its profile is: beside it, in the work folder.
constexpr const char* kDefaultProfile = "BONARIX.RUV";

// The exit statuses given here are those the functions below return (0, 1 only from RunInit, 2),
// so text and code have to change together.
constexpr const char* kUsage =
    "Usage: bonarix-db init [--profile BONARIX.RUV] CODE\n"
    "  or:  bonarix-db dump [--profile BONARIX.RUV] CODE DIRECTORY\n"
    "  or:  bonarix-db status [--profile BONARIX.RUV] CODE\n"
    "\n"
    "Keeps a region's entries and bag counters on a PostgreSQL server, where the capture\n"
    "programs of several workstations record into it at once. The profile's [Shared] section\n"
    "names the server: one key per region code, its value a libpq connection string (as\n"
    "PAC=service=fishlab or PAC=host=labserver dbname=fishlab). The reference files stay in the\n"
    "region's directory, which the profile's [Regions] section gives as before.\n"
    "\n"
    "  init    makes the server's tables (or brings them up to date) and loads the region's\n"
    "          BASE.DAT, every line as it stands, and BAG.DAT with its sites' counters. It\n"
    "          refuses a region that already has entries on the server, whose files a\n"
    "          program holds (BONARIX.LCK), or that has a run the program never ended\n"
    "          (delme.dat.N). Each site's counter starts past the bag numbers in use, a\n"
    "          dropped run's (delme.dat.N.dropped) included. From then on the program\n"
    "          records the region on the server; the files are left as they were.\n"
    "          Entries that already give one site's bag number twice are loaded and\n"
    "          listed (the first 20, then counted)\n"
    "  dump    writes DIRECTORY/CODEBASE.DAT and DIRECTORY/CODEBAG.DAT from the server, as\n"
    "          the program would have written them: after an init and no entry since, the\n"
    "          files that were loaded, byte for byte. A file of that name is replaced whole\n"
    "          (a backup of yesterday's); a symbolic link there, or the region's own files,\n"
    "          never are\n"
    "  status  shows the region's entries on the server, its open runs (user, host, since),\n"
    "          its void bag numbers and its last recording\n"
    "\n"
    "  --profile FILE  the program's profile (default: BONARIX.RUV in the current directory)\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "\n"
    "Every user of the machine can read the profile's connection string: keep the password in\n"
    "~/.pgpass (or the file PGPASSFILE names), or name a service=NAME of ~/.pg_service.conf; a\n"
    "string that holds one is refused. A server that does not answer is given up after 10 s\n"
    "unless the string sets connect_timeout.\n"
    "\n"
    "Exit status: 0 done, 1 done, but init loaded entries that give a bag number twice, 2 a\n"
    "usage error, a region with no [Shared] key, a refusal, or a file or server that could not\n"
    "be read or written.\n";

int UsageError(std::ostream& err, const std::string& text) {
  // The text may quote an operand just as it was typed, so it goes through Printable before it is
  // shown.
  err << kName << ": " << Printable(text) << "\nTry 'bonarix-db --help'.\n";
  return 2;
}

int Failure(std::ostream& err, const std::string& text) {
  err << kName << ": " << Printable(text) << "\n";
  return 2;
}

enum class Command { Init, Dump, Status };

// What the command line asks for; error set when it cannot be used.
struct DbOptions {
  Command command = Command::Status;
  std::string profile;
  std::optional<RegionFiles> region;
  // Reach shows this string when it cannot connect; ReadDbOptions turns down one in which it finds
  // a password before it is stored here.
  std::string conninfo;
  std::string directory;  // dump's
};

std::optional<Command> CommandNamed(const std::string& name) {
  if (name == "init") return Command::Init;
  if (name == "dump") return Command::Dump;
  if (name == "status") return Command::Status;
  return std::nullopt;
}

std::optional<DbOptions> ReadDbOptions(ArgumentList arguments, std::ostream& err,
                                       std::string& error) {
  // front() below needs at least one operand. Here and in the checks that follow, error is set and
  // nothing returned, and RunDb prints the text as a usage error.
  if (arguments.operands.empty()) {
    error = "expected a command: init, dump or status";
    return std::nullopt;
  }
  const std::optional<Command> command = CommandNamed(arguments.operands.front());
  if (!command) {
    error = "unknown command \"" + arguments.operands.front() + "\": expected init, dump or status";
    return std::nullopt;
  }
  // arguments is this function's own copy, so the caller's stays whole. With the command taken
  // off, CODE is operand 0 and DIRECTORY, for a dump, operand 1.
  arguments.operands.erase(arguments.operands.begin());
  // Filled in before LocateRegion gets the arguments; it also means that options.at("profile")
  // below finds a value and cannot throw.
  if (!arguments.Has("profile")) arguments.options["profile"] = kDefaultProfile;
  const std::size_t wanted = *command == Command::Dump ? 2 : 1;
  if (arguments.operands.size() < wanted) {
    error = *command == Command::Dump ? "expected the region CODE and the DIRECTORY to write to"
                                      : "expected the region CODE";
    return std::nullopt;
  }
  if (arguments.operands.size() > wanted) {
    error = "too many operands";
    return std::nullopt;
  }
  const RegionLookup lookup = LocateRegion(arguments);
  if (!lookup.error.empty()) {
    error = lookup.error;
    return std::nullopt;
  }
  // Notes do not stop the command: they go to err at once, and the checks go on.
  for (const std::string& note : lookup.notes)
    err << kName << ": note: " << Printable(note) << "\n";
  DbOptions options;
  options.command = *command;
  options.profile = arguments.options.at("profile");
  options.region = lookup.region;
  if (*command == Command::Dump) options.directory = arguments.operands[1];
  // A region can be found in the profile and still have no server. lookup.region is used without a
  // test here, which relies on LocateRegion giving a region whenever its error is empty.
  if (!lookup.sharedConnection) {
    error = "the profile " + options.profile + " puts region \"" + lookup.region->Code() +
            "\" on no server: its [Shared] section has no " + lookup.region->Code() + " key";
    return std::nullopt;
  }
  // The profile is there for every user of the machine to read.
  if (ConnectionPasswords(*lookup.sharedConnection).Any()) {
    error = "the [Shared] key of region \"" + lookup.region->Code() + "\" in " + options.profile +
            " holds a password, which every user of this machine can read: keep it in ~/.pgpass "
            "(PGPASSFILE) or a service file, and the key without it";
    return std::nullopt;
  }
  options.conninfo = *lookup.sharedConnection;
  return options;
}

// A message of libpq or the server on one line: its line ends and the tabs after them (the
// hint of a message, the place in a statement) as one blank each.
std::string OneLine(const std::string& text) {
  // "a\n\tb\n" becomes "a b": the line end adds a blank, the tab finds one there already and adds
  // none, and the last blank is taken off. Blanks of the text itself are kept, even two in a row,
  // and a line end at the very start leaves nothing.
  std::string line;
  for (const char c : text) {
    if (c == '\n' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The server of the region; nothing after the message.
std::unique_ptr<DbServer> Reach(const DbOptions& options, std::ostream& err) {
  std::string error;
  std::unique_ptr<DbServer> server = DbServer::Connect(options.conninfo, &error);
  if (server == nullptr) {
    err << kName << ": "
        << Printable("cannot reach the server of region \"" + options.region->Code() + "\" (" +
                     options.conninfo + "): " + OneLine(error))
        << "\n";
  }
  return server;
}

// Whether a region file that is not there is a fault or holds nothing yet.
enum class Missing { Fails, IsEmpty };

// A region file's bytes; nothing after the message.
std::optional<std::string> ReadRegionFile(const RegionFiles& region, const char* name,
                                          Missing missing, std::ostream& out, std::ostream& err) {
  const std::string path = region.Path(name);
  std::string bytes;
  // errno is looked at only after a failed read, and straight away, since a later call could
  // change it.
  if (ReadWholeFile(path, bytes)) return bytes;
  // The program makes a missing database anew at its first save, from nothing.
  if (errno == ENOENT && missing == Missing::IsEmpty) {
    out << Printable(path) << ": not there: the region has no entry yet\n";
    // An empty string and not nothing: the caller goes on and loads a region without lines. Load
    // refuses only a region with entries or runs, so such a region can be loaded again once its
    // file has lines.
    return std::string();
  }
  err << kName << ": " << Printable(region.OpenFailure(path, errno)) << "\n";
  return std::nullopt;
}

// The copies the program left beside the region's lock: a run that never ended holds labelled
// bags the program offers back at its next start, which a load would leave behind (refused);
// a dropped run's numbers are never given again (noted in tally). False after the message.
bool NoteCopies(const RegionFiles& region, const std::string& lockPath,
                const std::vector<BagSite>& sites, BagTally& tally, std::ostream& err) {
  for (const RecoveryCopy& copy : RecoveryCopies(lockPath)) {
    // One such copy is enough to refuse. Dropped copies noted before it do no harm, because the
    // caller then ends without using the tally.
    if (copy.kind == CopyKind::Recovery) {
      err << kName << ": "
          << Printable("region \"" + region.Code() +
                       "\" has the entries of a run that never ended in " + copy.path +
                       ": start the program on the region's files once, so that it " +
                       "offers them back, then run init")
          << "\n";
      return false;
    }
    std::string bytes;
    // A copy that cannot be read stops the load as well: its numbers would be missing from the
    // tally, and a counter could then start on one already given.
    if (!ReadWholeFile(copy.path, bytes)) {
      err << kName << ": cannot read " << Printable(copy.path) << ": " << std::strerror(errno)
          << "\n";
      return false;
    }
    // Read against the same sites as the region's own lines, so that both speak of a site by the
    // same index. These lines are only noted through NoteHeld; they are not sent to the server.
    LoadedLines lines(bytes, sites);
    LoadedLine line;
    while (lines.Next(line)) tally.NoteHeld(line);
  }
  return true;
}

int RunInit(const DbOptions& options, std::ostream& out, std::ostream& err) {
  const RegionFiles& region = *options.region;
  const std::string lockPath = ResolvePath(region.Directory() + "BONARIX.LCK");
  std::string lock;
  // Here a successful read is the bad case: the lock exists, and its bytes tell who holds the
  // region. The test comes before the region's files are read, so a region in use is refused
  // without touching them.
  if (ReadWholeFile(lockPath, lock)) {
    return Failure(err, "region \"" + region.Code() +
                            "\" is in use: " + DescribeLock(ReadLockHolder(lock)) + " (" +
                            lockPath + "); run init once its work is put in place");
  }
  // A missing BASE.DAT is a region with no entry yet, but a missing BAG.DAT fails, because the
  // sites and their counters come from it.
  const std::optional<std::string> base =
      ReadRegionFile(region, "BASE.DAT", Missing::IsEmpty, out, err);
  if (!base) return 2;
  const std::optional<std::string> bag =
      ReadRegionFile(region, "BAG.DAT", Missing::Fails, out, err);
  if (!bag) return 2;
  // This one vector serves NoteCopies, Load and the messages below. The tally's site numbers are
  // indexes into it, so it must not be reordered or shortened in between.
  const std::vector<BagSite> sites = ReadBagSites(*bag, region.NameWidth());
  BagTally tally;
  // Has to come before Load, which works out the counters from the tally. The dropped runs'
  // numbers must be in it by then, next to those LoadLines adds.
  if (!NoteCopies(region, lockPath, sites, tally, err)) return 2;

  const std::unique_ptr<DbServer> server = Reach(options, err);
  if (server == nullptr) return 2;
  DbServer::Loaded loaded;
  // The input only refers to the code, base, bag and sites, so these have to live until Load
  // returns.
  const DbServer::LoadResult result = server->Load(
      DbServer::LoadInput{region.Code(), region.NameWidth(), *base, *bag, sites}, tally, loaded);
  if (result == DbServer::LoadResult::AlreadyThere) {
    return Failure(err, "region \"" + region.Code() + "\" already has " +
                            Counted(loaded.entries, "entry") +
                            " on the server: init loads a region once (bonarix-db status " +
                            region.Code() + " tells what it holds)");
  }
  if (result == DbServer::LoadResult::Failed) return Failure(err, OneLine(server->Error()));
  const std::string basePath = region.Path("BASE.DAT");
  const std::vector<BagTally::Repeat>& repeats = tally.Repeats();
  // The load is committed by now, so the repeats are reported and not refused. With the 20 of the
  // usage text, 23 repeats give 20 lines here and one more for the other 3.
  for (std::size_t i = 0; i < repeats.size() && i < static_cast<std::size_t>(kListedProblems);
       ++i) {
    const BagTally::Repeat& repeat = repeats[i];
    out << Printable(basePath) << ":" << repeat.line << ": bag number " << repeat.bagNumber
        << " of site " << Quoted(sites[static_cast<std::size_t>(repeat.site)].code)
        << " is also on line " << repeat.firstLine << ": loaded, two entries for one bag\n";
  }
  if (repeats.size() > static_cast<std::size_t>(kListedProblems)) {
    // The summary carries the line number of the last repeat, as there is no single line it stands
    // for.
    out << Printable(basePath) << ":" << repeats.back().line << ": "
        << MoreLikeThese(static_cast<std::int64_t>(repeats.size()) - kListedProblems) << "\n";
  }
  // Asks the tally again, which has not changed since Load took the stored counters from it. next
  // runs parallel to sites, one number for each.
  const std::vector<std::int32_t> next = tally.NextBagNumbers(sites);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    // Only a counter that had to move is mentioned. With a counter of 41 in BAG.DAT and 57 stored,
    // the message names both.
    if (next[i] == sites[i].counter) continue;
    out << Printable(region.Path("BAG.DAT")) << ":" << sites[i].lineIndex + 1 << ": the counter "
        << sites[i].counter << " of site " << Quoted(sites[i].code)
        << " is not past the bag numbers in use: it stands at " << next[i]
        << " on the server, as the program moves it\n";
  }
  out << "region " << Printable(region.Code()) << ": " << Counted(loaded.entries, "entry")
      << " and " << Counted(loaded.sites, "site") << " loaded from " << Printable(basePath) << " ("
      << Counted(loaded.lines, "line") << ") and " << Printable(region.Path("BAG.DAT"))
      << ". From now on the program records region " << Printable(region.Code())
      << " on the server; its files are left as they were.\n";
  // Output is buffered, so a full disk or a closed pipe may show only at the flush; the stream is
  // tested after it. The region stays loaded even when this returns 2.
  out.flush();
  if (!out) return Failure(err, "writing the output failed");
  // Repeats are the one thing that turns a finished load into status 1; a moved counter alone
  // leaves it at 0.
  return tally.Repeats().empty() ? 0 : 1;
}

// Where a dump's file at path goes (a new file, or an earlier dump replaced whole): never
// through a link, never over the region's own file of that name. Nothing after the message.
std::optional<std::string> DumpTarget(const std::string& path, const std::string& regionFile,
                                      std::ostream& err) {
  std::optional<std::string> resolved = TryResolvePath(path);
  if (!resolved) {
    err << kName << ": cannot look for " << Printable(path) << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  struct stat there {};
  // lstat and not stat: stat would follow a link and describe the file behind it, and the link
  // test below could never be true.
  if (lstat(resolved->c_str(), &there) != 0) {
    // Nothing there yet is the plain case of a first dump, and the path can be used as it is.
    if (errno == ENOENT) return resolved;
    err << kName << ": cannot look for " << Printable(*resolved) << ": " << std::strerror(errno)
        << "\n";
    return std::nullopt;
  }
  if (S_ISLNK(there.st_mode)) {
    err << kName << ": " << Printable(*resolved)
        << " is a symbolic link: a dump never writes through one\n";
    return std::nullopt;
  }
  if (!S_ISREG(there.st_mode)) {
    err << kName << ": " << Printable(*resolved)
        << " is not a regular file: nothing written there\n";
    return std::nullopt;
  }
  // Compared by file identity and not by path text, so the region's file is recognised when its
  // directory is reached under another name. Without a file of the region's own there is nothing
  // to compare.
  const std::optional<FileId> own = FileIdAt(regionFile);
  if (own && FileIdAt(*resolved) == own) {
    err << kName << ": " << Printable(*resolved)
        << " is the region's own file, left as it was: dump into another directory\n";
    return std::nullopt;
  }
  return resolved;
}

// Replaces the file at path by bytes in one step; false after the message.
bool WriteDumpFile(const std::string& path, const std::string& bytes, std::ostream& err) {
  if (ReplaceWhole(path, bytes)) return true;
  err << kName << ": cannot write " << Printable(path) << ": " << std::strerror(errno) << "\n";
  return false;
}

int RunDump(const DbOptions& options, std::ostream& out, std::ostream& err) {
  const RegionFiles& region = *options.region;
  struct stat directory {};
  // Checked before the server is asked, so a mistyped directory is reported without a connection.
  // stat follows links, so a link to a directory will do.
  if (stat(options.directory.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) {
    return Failure(err, "no directory " + options.directory + " to dump into");
  }
  const std::unique_ptr<DbServer> server = Reach(options, err);
  if (server == nullptr) return 2;
  const std::optional<DbServer::Image> image = server->ReadImage(region.Code());
  if (!image) {
    // NotLoaded has to be asked first: for an absent region FindRegion leaves error_ as it was,
    // and Error() would not give the reason.
    if (server->NotLoaded()) {
      return Failure(err, "region \"" + region.Code() +
                              "\" is not on the server: bonarix-db init " + region.Code() +
                              " loads it");
    }
    return Failure(err, OneLine(server->Error()));
  }
  // Both files are made before either is written.
  std::string problem;
  // The loaded BAG.DAT is the base and the server's present counters are put into it, under the
  // name width the region was loaded with.
  const std::optional<std::string> bag =
      BagImage(image->bag, image->nameWidth, image->counters, problem);
  if (!bag) return Failure(err, "the server's counters cannot be written into BAG.DAT: " + problem);
  const std::string base = DatabaseImage(image->data, image->tail, image->later);
  // back() needs a character, and there is one: stat above fails on an empty name. For region PAC
  // both "out" and "out/" give "out/PACBASE.DAT"; a backslash at the end counts as a separator
  // too.
  const bool separated = options.directory.back() == '/' || options.directory.back() == '\\';
  const std::string prefix = options.directory + (separated ? "" : "/") + region.Code();
  const std::string basePath = prefix + "BASE.DAT";
  const std::string bagPath = prefix + "BAG.DAT";
  // Both names are looked at before either file is written.
  const std::optional<std::string> baseTarget = DumpTarget(basePath, region.Path("BASE.DAT"), err);
  // DumpTarget has already said why. Leaving here, or after the second name, means that neither
  // file has been touched.
  if (!baseTarget) return 2;
  const std::optional<std::string> bagTarget = DumpTarget(bagPath, region.Path("BAG.DAT"), err);
  if (!bagTarget) return 2;
  // The test stops at the first failure: when BASE.DAT cannot be written, BAG.DAT is not tried.
  if (!WriteDumpFile(*baseTarget, base, err) || !WriteDumpFile(*bagTarget, *bag, err)) return 2;
  out << "region " << Printable(region.Code()) << ": " << Printable(basePath) << " and "
      << Printable(bagPath) << " written from the server\n";
  out.flush();
  if (!out) return Failure(err, "writing the output failed");
  return 0;
}

int RunStatus(const DbOptions& options, std::ostream& out, std::ostream& err) {
  const RegionFiles& region = *options.region;
  const std::unique_ptr<DbServer> server = Reach(options, err);
  if (server == nullptr) return 2;
  const std::optional<DbServer::Status> status = server->ReadStatus(region.Code());
  if (!status) {
    if (server->NotLoaded()) {
      return Failure(err, "region \"" + region.Code() +
                              "\" is not on the server: bonarix-db init " + region.Code() +
                              " loads it");
    }
    return Failure(err, OneLine(server->Error()));
  }
  out << "region " << Printable(region.Code()) << " on the server, loaded "
      << Printable(status->loadedAt) << "\n";
  // Both numbers count kept entries and come from one statement, the loaded ones being part of the
  // whole, so the difference cannot be negative: 1200 entries with 1150 loaded show 50 recorded
  // since.
  out << "entries: " << status->entries << " (" << status->loadedEntries << " loaded, "
      << status->entries - status->loadedEntries << " recorded since)\n";
  out << "open runs: " << status->runs.size() << "\n";
  for (const DbServer::OpenRun& run : status->runs) {
    out << "  " << Printable(run.user) << " on " << Printable(run.host) << " since "
        << Printable(run.since) << "\n";
  }
  out << "void bag numbers: " << status->voidNumbers.size() << "\n";
  for (const std::string& number : status->voidNumbers) out << "  " << Printable(number) << "\n";
  // An empty text stands for no recording at all; ReadStatus sets it only when it finds an entry
  // recorded on the server.
  out << "last recording: "
      << (status->lastRecording.empty() ? "none since the load" : Printable(status->lastRecording))
      << "\n";
  out.flush();
  if (!out) return Failure(err, "writing the output failed");
  return 0;
}

}  // namespace

int RunDb(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ArgumentList arguments = ReadArguments(argc, argv, {"profile"}, {"help", "version"});
  if (!arguments.error.empty()) return UsageError(err, arguments.error);
  // Answered before ReadDbOptions, so help and version work without a command, a region or a
  // profile.
  if (arguments.Has("help")) {
    out << kUsage;
    return 0;
  }
  if (arguments.Has("version")) {
    out << kName << " " << BONARIX_VERSION << "\n" << kVersionNotice;
    return 0;
  }
  std::string error;
  const std::optional<DbOptions> options = ReadDbOptions(arguments, err, error);
  if (!options) return UsageError(err, error);
  // Each command has its case and returns from it; the return after the switch is reached only by
  // a value outside the enum.
  switch (options->command) {
    case Command::Init:
      return RunInit(*options, out, err);
    case Command::Dump:
      return RunDump(*options, out, err);
    case Command::Status:
      return RunStatus(*options, out, err);
  }
  return 2;
}
