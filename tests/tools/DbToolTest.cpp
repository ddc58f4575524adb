// bonarix-db's command line and its refusals: each says why, exits 2 and leaves the server and
// the region's files as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RegionFixture.h"
#include "tests/tools/DbTestServer.h"
#include "tests/tools/ToolRun.h"
#include "tools/DbTool.h"

namespace {

// Calls RunDb in process with a list of words and checks the exit status, standard output and
// standard error that RunTool hands back. Tables of cases pair a command line with a fragment of
// the message it must give, and the connection strings name hosts that do not exist, so no
// database has to run. A test writes the region's files and its profile before it runs a command,
// since the command reads the profile from disk. The last test starts the built program through
// the shell instead.
ToolRun Db(std::vector<std::string> words) { return RunTool(RunDb, std::move(words)); }

bool Holds(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(DbToolTest, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    const ToolRun run = Db({help});
    EXPECT_EQ(run.status, 0);
    // A backward search that starts at position 0 can match nowhere else, so a result of 0 means
    // the output begins with this text; any other output gives npos.
    EXPECT_EQ(run.out.rfind("Usage: bonarix-db init [--profile BONARIX.RUV] CODE\n", 0), 0u)
        << run.out;
    EXPECT_TRUE(Holds(run.out, "\nExit status: 0 done")) << run.out;
  }
  const ToolRun version = Db({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("bonarix-db " BONARIX_VERSION "\n", 0), 0u) << version.out;
}

TEST(DbToolTest, UsageErrors) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  // Nothing listens at this host, so a command that tried to connect before checking its words
  // would report the server and not the message its case expects.
  WriteSharedProfile(region, "host=/nonexistent dbname=lab");
  const std::string profile = region.ProfilePath();
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  // The last two cases are well formed and fail on the profile: one asks for a region it does not
  // list, the other names a file that is not there.
  const Case cases[] = {
      {{}, "expected a command: init, dump or status"},
      {{"load", "PAC"}, "unknown command \"load\": expected init, dump or status"},
      {{"init", "--bogus", "PAC"}, "unknown option --bogus"},
      {{"init", "--profile", profile}, "expected the region CODE"},
      {{"dump", "--profile", profile, "PAC"},
       "expected the region CODE and the DIRECTORY to write to"},
      {{"status", "--profile", profile, "PAC", "more"}, "too many operands"},
      {{"status", "--profile", profile, "XYZ"}, "has no region \"XYZ\" in its [Regions] section"},
      {{"status", "--profile", region.Root() + "/missing.ruv", "PAC"}, "cannot find the profile"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    const ToolRun run = Db(test.words);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("bonarix-db: ", 0), 0u) << run.err;
    EXPECT_TRUE(Holds(run.err, test.message)) << run.err;
    EXPECT_TRUE(Holds(run.err, "Try 'bonarix-db --help'.")) << run.err;
  }
}

// A region the profile puts on no server, a connection string with a password in it, a server
// that cannot be reached: every command stops before it reads or writes anything.
TEST(DbToolTest, RefusalsBeforeAnyServerIsReached) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  // The dump command's target, shared by the whole loop, so the one listing at the end covers the
  // four cases together.
  TempDir out;
  struct Case {
    const char* name;
    std::string shared;  // the [Shared] key's value; empty: no [Shared] section
    const char* message;
  };
  // The password stands once among key=value words and once inside a URI, the two forms a
  // PostgreSQL connection string can take. Unreachable holds none, so it gets past that refusal
  // and fails at the connection.
  const Case cases[] = {
      {"NoSharedKey", "", "puts region \"PAC\" on no server: its [Shared] section has no PAC key"},
      {"Password", "host=/nonexistent dbname=lab password=s3cret",
       "the [Shared] key of region \"PAC\" in "},
      {"UriPassword", "postgresql://lab:s3cret@/lab?host=/nonexistent",
       " holds a password, which every user of this machine can read: keep it in ~/.pgpass"},
      {"Unreachable", "host=/nonexistent/socket dbname=lab",
       "cannot reach the server of region \"PAC\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (test.shared.empty()) {
      // The profile is still written, so what the command misses is the region's key and not the
      // file.
      region.WriteProfile({{"NameWidth", "40"}});
    } else {
      WriteSharedProfile(region, test.shared);
    }
    // The first element spells out its type because the list's type is deduced from it; the bare
    // braces after it have none of their own.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"init", "PAC"},
                                                    {"status", "PAC"},
                                                    {"dump", "PAC", out.Path()}}) {
      SCOPED_TRACE(command[0]);
      std::vector<std::string> words = {command[0], "--profile", region.ProfilePath()};
      // The option goes between the command and its operands: dump becomes dump --profile PATH PAC
      // DIRECTORY.
      words.insert(words.end(), command.begin() + 1, command.end());
      const ToolRun run = Db(words);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(Holds(run.err, test.message)) << run.err;
      // A refusal may say that there is a password but must not repeat it, as messages end up in
      // terminals and logs.
      EXPECT_FALSE(Holds(run.err, "s3cret")) << run.err;
    }
  }
  EXPECT_EQ(out.Listing(), "");
}

// The profile is BONARIX.RUV where the command runs, as the program finds its own.
TEST(DbToolTest, TheProfileDefaultsToTheOneInTheCurrentDirectory) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  region.WriteProfile({{"NameWidth", "40"}});
  // With a null buffer getcwd allocates the string itself, so it has to be released with free.
  char* const was = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(region.Root().c_str()), 0);
  const ToolRun run = Db({"status", "PAC"});
  // The current directory belongs to the whole process. It is put back before the run's results
  // are checked, so a failed expectation cannot leave later tests in the region's folder.
  ASSERT_EQ(chdir(was), 0);
  std::free(was);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Holds(run.err, "the profile BONARIX.RUV puts region \"PAC\" on no server"))
      << run.err;
}

// The program itself, as a lab runs it: its exit status reaches the shell.
TEST(DbToolTest, TheProgram) {
  const auto status = [](const std::string& arguments) {
    // std::system returns a wait status, not an exit status: on Linux an exit of 2 comes back as
    // 512, which WEXITSTATUS turns into 2. A program ended by a signal gives -1, which no
    // expectation below accepts.
    const int raw =
        std::system((std::string(BONARIX_DB) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status("--help"), 0);
  EXPECT_EQ(status("--version"), 0);
  EXPECT_EQ(status("init"), 2);
  EXPECT_EQ(status("--bogus"), 2);
}

}  // namespace
