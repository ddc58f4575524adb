// The two programs themselves: their entry points reach the tools and give their exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/tools/RegionFixture.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
};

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
  region.Write();
  const std::string check = BONARIX_CHECK;
  const std::string exporter = BONARIX_EXPORT;
  const std::string where = " '" + region.Directory() + "' PAC";

  EXPECT_EQ(RunCommand(check + " --help").status, 0);
  EXPECT_EQ(RunCommand(check + where).out, "no problems found\n");
  EXPECT_EQ(RunCommand(check + where).status, 0);
  EXPECT_EQ(RunCommand(check + " --bogus").status, 2);
  EXPECT_EQ(RunCommand(check + where + " >/dev/full").status, 2);
  for (const std::string& program : {check, exporter}) {
    EXPECT_EQ(RunCommand(program + " -h").status, 0);
    const Result version = RunCommand(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find(" " BONARIX_VERSION "\n"), std::string::npos) << version.out;
  }

  const Result exported = RunCommand(exporter + where);
  EXPECT_EQ(exported.status, 0);
  EXPECT_NE(exported.out.find("\r\nKELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,"), std::string::npos);
  EXPECT_EQ(RunCommand(exporter + " --nisp nothing" + where).status, 2);

  region.files["BASE.DAT"].push_back("not an entry");
  region.Write();
  EXPECT_EQ(RunCommand(exporter + where).status, 1);
  region.files["FISH.DAT"][1] = "9";
  region.Write();
  EXPECT_EQ(RunCommand(check + where).status, 1);
}

}  // namespace
