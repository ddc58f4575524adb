// The two programs themselves: their entry points reach the tools and give their exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "packaging/VersionNotice.h"
#include "tests/support/RegionFixture.h"

namespace {

// status stays -1 when the command could not be started or did not exit normally; exit statuses
// run from 0 to 255, so no expected value matches it.
struct Result {
  int status = -1;
  std::string out;
};

// Runs command through the shell and collects its standard output. The redirection is added at the
// end, so in a list of commands it covers the last one. The pipe is read to its end before pclose
// waits, since a program with more output than the pipe holds would otherwise block and not exit.
Result RunCommand(const std::string& command) {
  Result result;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

TEST(ExecutablesTest, ExitStatusAndOutputOfBothPrograms) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string check = BONARIX_CHECK;
  const std::string exporter = BONARIX_EXPORT;
  const std::string where = " '" + region.DataDirectory() + "' PAC";

  EXPECT_EQ(RunCommand(check + " --help").status, 0);
  EXPECT_EQ(RunCommand(check + where).out, "no problems found\n");
  EXPECT_EQ(RunCommand(check + where).status, 0);
  EXPECT_EQ(RunCommand(check + " --bogus").status, 2);
  EXPECT_EQ(RunCommand(check + where + " >/dev/full").status, 2);
  for (const std::string& program : {check, exporter}) {
    EXPECT_EQ(RunCommand(program + " -h").status, 0);
    const Result version = RunCommand(program + " --version");
    EXPECT_EQ(version.status, 0);
    // The version, then the copyright and the licence, which help2man makes the manual page's
    // COPYRIGHT section.
    EXPECT_NE(version.out.find(std::string(" " BONARIX_VERSION "\n") + kVersionNotice),
              std::string::npos)
        << version.out;
  }

  const Result exported = RunCommand(exporter + where);
  EXPECT_EQ(exported.status, 0);
  EXPECT_NE(exported.out.find("\r\nPAC,3,KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,"),
            std::string::npos);
  EXPECT_EQ(RunCommand(exporter + " --nisp nothing" + where).status, 2);

  region.files["BASE.DAT"].push_back("not an entry");
  region.WriteFiles();
  EXPECT_EQ(RunCommand(exporter + where).status, 1);
  region.files["FISH.DAT"][1] = "9";
  region.WriteFiles();
  EXPECT_EQ(RunCommand(check + where).status, 1);
}

// Two workstations loading into one SQLite file at once: both loads succeed, one after the other
// (a deferred transaction would fail at once, as SQLite refuses a writer lock that could deadlock).
TEST(ExecutablesTest, TwoSqliteLoadsAtOnceTakeTurns) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string load = std::string("'") + BONARIX_EXPORT + "' '" + region.DataDirectory() +
                           "' PAC --sqlite '" + (region.WorkPath("lab.db")) + "' 2>/dev/null";
  ASSERT_EQ(RunCommand(load).status, 0);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::string both =
        load + " & first=$!; " + load + "; second=$?; wait $first && [ $second -eq 0 ]";
    EXPECT_EQ(std::system(both.c_str()), 0);
  }
}

// An analyst's first step: the CSV of a region with accented names read by pandas without any
// option (Debian's python3, where python3-pandas is installed).
TEST(ExecutablesTest, TheCsvReadsInPandasAsItStands) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["FISH.DAT"][2] = FishLine("Gadus morhu\xE0, \"cod\"", 101, 10, 40);
  region.files["BAG.DAT"][2] = SiteLine(1, "OTPT", "Pointe \xE0 la Loutre", 17, 40);
  region.WriteFiles();
  const std::string csv = region.WorkPath("export.csv");
  ASSERT_EQ(RunCommand(std::string(BONARIX_EXPORT) + " '" + region.DataDirectory() + "' PAC > '" +
                       csv + "'")
                .status,
            0);
  const std::string script =
      "import pandas, sys\n"
      "table = pandas.read_csv(sys.argv[1])\n"
      "print(len(table), list(table.columns[:2]), table.loc[0, 'taxon'], table.loc[0, 'site'], "
      "sep='|')\n"
      "print(table.groupby('site')['bones'].sum().to_dict())\n";
  ASSERT_TRUE(WriteBytes(region.WorkPath("read.py"), script));
  const Result read =
      RunCommand("/usr/bin/python3 '" + (region.WorkPath("read.py")) + "' '" + csv + "'");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out,
            "3|['region', 'line']|Gadus morhu\xC3\xA0, \"cod\"|Pointe \xC3\xA0 la Loutre\n"
            "{'Kelp Cove': 1, 'Pointe \xC3\xA0 la Loutre': 15}\n");
}

}  // namespace
