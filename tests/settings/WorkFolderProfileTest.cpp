// The profile that make-workfolder (installed as bonarix-make-workfolder) lays into a new work
// folder: the sample's, with the lab's institution and laboratory as given on its command line,
// written in Windows-1252 so that the form reads them back as they were typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/profile/ProfileStore.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

const std::string kScript = BONARIX_MAKE_WORKFOLDER;
const std::string kSampleProfile = std::string(BONARIX_SAMPLE_DIR) + "/BONARIX.RUV";

// Runs the script with args (the folder last); its exit status, its output in out.
int MakeWorkFolder(const TempDir& dir, std::vector<std::string> args, std::string* out) {
  args.insert(args.begin(), {kScript, "--program", dir.File("bonarix")});
  args.push_back(dir.File("work"));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string log = dir.File("log");
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kScript.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  *out = dir.Take("log");
  return WEXITSTATUS(status);
}

// The profile's bytes without its Institution and Laboratory lines.
std::string WithoutLabNames(const std::string& bytes) {
  std::string kept;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
    const std::string line = bytes.substr(start, end - start);
    if (line.rfind("Institution=", 0) != 0 && line.rfind("Laboratory=", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

struct FolderCase {
  const char* name;
  std::vector<std::string> args;  // typed as UTF-8
  int exitStatus;
  std::string institution;  // as the form reads them back: the lab's bytes
  std::string laboratory;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class WorkFolderProfile : public testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    dir.Put("bonarix", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(dir.File("bonarix").c_str(), 0755), 0);
  }
  TempDir dir;
};

TEST_P(WorkFolderProfile, NamesTheLabsInstitutionAndLaboratory) {
  const FolderCase& c = GetParam();
  std::string output;
  ASSERT_EQ(MakeWorkFolder(dir, c.args, &output), c.exitStatus) << output;
  const std::string profile = dir.File("work/BONARIX.RUV");
  if (c.exitStatus != 0) {
    EXPECT_EQ(dir.Listing(), "bonarix log ") << "a refused text makes no folder";
    return;
  }
  const Settings settings = SettingsFile(profile).Read();
  EXPECT_EQ(settings.Institution, c.institution);
  EXPECT_EQ(settings.Laboratory, c.laboratory);
  // The lines stand in the section's place and line ends; the rest is the sample's.
  const std::string bytes = dir.Take("work/BONARIX.RUV");
  EXPECT_EQ(bytes.find("[Fishes]\r\nInstitution="), 0u);
  EXPECT_EQ(WithoutLabNames(bytes), WithoutLabNames(*ReadBytes(kSampleProfile)));
  EXPECT_EQ(ProfileStore(profile).ListKeys("Fishes", 1000),
            ProfileStore(kSampleProfile).ListKeys("Fishes", 1000));
}

const std::string kEAcute = "\xC3\xA9";  // U+00E9 in UTF-8; 0xE9 in Windows-1252

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkFolderProfile,
    testing::Values(
        FolderCase{"Named",
                   {"--institution", "Mus" + kEAcute + "e de la Mer", "--laboratory",
                    "Arch" + kEAcute + "ozoologie"},
                   0,
                   "Mus\xE9"
                   "e de la Mer",
                   "Arch\xE9"
                   "ozoologie"},
        // Not the sample's made-up lab: a folder of the lab's own names nobody until told.
        FolderCase{"Unnamed", {}, 0, "", ""},
        FolderCase{"BlanksAndQuotesStay",
                   {"--institution", "  Smith & Sons ", "--laboratory", "\"Fish\""},
                   0,
                   "  Smith & Sons ",
                   "\"Fish\""},
        FolderCase{"AtMost255BytesInWindows1252",
                   {"--laboratory",
                    [] {
                      std::string text;
                      for (int i = 0; i < 255; ++i) text += kEAcute;
                      return text;
                    }()},
                   0,
                   "",
                   std::string(255, '\xE9')},
        FolderCase{"LongerRefused", {"--laboratory", std::string(256, 'L')}, 1, "", ""},
        FolderCase{"NotInWindows1252Refused",
                   {"--institution",
                    "\xC5\x81"
                    "odz"},
                   1,
                   "",
                   ""},
        FolderCase{"NotUtf8Refused",
                   {"--institution",
                    "Mus\xE9"
                    "e"},
                   1,
                   "",
                   ""},
        FolderCase{"TwoLinesRefused", {"--laboratory", "Fish\nRoom"}, 1, "", ""},
        FolderCase{"AnUpdateNamesNobody", {"--update", "--institution", "X"}, 2, "", ""}),
    [](const testing::TestParamInfo<FolderCase>& test) { return test.param.name; });

}  // namespace
