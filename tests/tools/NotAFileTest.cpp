// What is not a regular file, in the place of any file the tools read: a FIFO (which a read
// would wait on for ever) or a link to /dev/zero (which never ends). Each program runs as a
// child process under a time limit, so that a tool that waits or reads without end fails the
// test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/RegionFixture.h"

namespace {

struct Outcome {
  int status = -1;   // the exit status; -1 when the program was killed (the time limit)
  std::string text;  // standard output and standard error together
};

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the program with a limit of 20 seconds (and, outside the address sanitizer, which
// reserves far more, of 4 GB of memory, so that a read without end fails soon).
Outcome RunLimited(const std::vector<std::string>& words) {
#if defined(__SANITIZE_ADDRESS__)
  std::string command = "timeout -s KILL 20 sh -c 'exec \"$0\" \"$@\"'";
#else
  std::string command = "timeout -s KILL 20 sh -c 'ulimit -v 4000000; exec \"$0\" \"$@\"'";
#endif
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  command += " </dev/null 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.text.append(buffer, n);
  const int raw = pclose(pipe);
  outcome.status =
      WIFEXITED(raw) && WEXITSTATUS(raw) != 124 && WEXITSTATUS(raw) != 137 ? WEXITSTATUS(raw) : -1;
  return outcome;
}

enum class NotAFile { Fifo, LinkToZero };

void PutInPlace(const std::string& path, NotAFile kind) {
  ::unlink(path.c_str());
  if (kind == NotAFile::Fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
  } else {
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << path;
  }
}

// Where the thing stands, and what each tool says and returns (the checker reports a region
// file it cannot open as a fault, exit 1; the export stops, exit 2; a profile that cannot be
// read is a usage error of both).
struct Place {
  const char* name;
  std::string (*path)(const RegionFixture& region);
  int checkStatus;
  const char* checkSays;
  int exportStatus;
  const char* exportSays;  // "" when the export never reads the file
};

std::string RegionFile(const RegionFixture& region, const char* name) {
  return region.FilePath(name);
}

const std::vector<Place>& Places() {
  static const std::vector<Place> places = {
      {"FISH.DAT", [](const RegionFixture& r) { return RegionFile(r, "FISH.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"ANAT.DAT", [](const RegionFixture& r) { return RegionFile(r, "ANAT.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"TAX.DAT", [](const RegionFixture& r) { return RegionFile(r, "TAX.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"CATCH.DAT", [](const RegionFixture& r) { return RegionFile(r, "CATCH.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"EQUIV.DAT", [](const RegionFixture& r) { return RegionFile(r, "EQUIV.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"BAG.DAT", [](const RegionFixture& r) { return RegionFile(r, "BAG.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"BASE.DAT", [](const RegionFixture& r) { return RegionFile(r, "BASE.DAT"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"BONARIX.LCK", [](const RegionFixture& r) { return r.WorkPath("BONARIX.LCK"); }, 1,
       ": cannot be read (", 0, ""},
      {"a recovery copy", [](const RegionFixture& r) { return r.WorkPath("delme.dat.1"); }, 1,
       ": cannot be opened (", 2, "cannot open "},
      {"the profile", [](const RegionFixture& r) { return r.WorkPath("BONARIX.RUV"); }, 2,
       "cannot read the profile ", 2, "cannot read the profile "},
  };
  return places;
}

// The words of a run of program over the region, the thing standing at path.
std::vector<std::string> Words(const std::string& program, const Place& place,
                               const RegionFixture& region, const std::string& path) {
  const std::string name = place.name;
  if (name == "the profile") return {program, "--profile", path, "PAC"};
  if (name == "a recovery copy" && program == BONARIX_EXPORT)
    return {program, region.DataDirectory(), "PAC", path};
  return {program, region.DataDirectory(), "PAC"};
}

TEST(NotAFileTest, EachFileTheToolsReadIsRefusedAtOnceWhenItIsNoRegularFile) {
  const std::string noDevice = std::string(": ") + std::strerror(ENXIO);
  for (const Place& place : Places()) {
    for (const NotAFile kind : {NotAFile::Fifo, NotAFile::LinkToZero}) {
      SCOPED_TRACE(std::string(place.name) +
                   (kind == NotAFile::Fifo ? " as a FIFO" : " as a link to /dev/zero"));
      RegionFixture region;
      region.FillRecordedRegion();
      region.WriteFiles();
      const std::string path = place.path(region);
      PutInPlace(path, kind);

      const Outcome check = RunLimited(Words(BONARIX_CHECK, place, region, path));
      EXPECT_EQ(check.status, place.checkStatus) << check.text;
      const std::string checkSays = place.checkStatus == 2
                                        ? std::string(place.checkSays) + path + noDevice
                                        : path + place.checkSays + std::strerror(ENXIO) + ")";
      EXPECT_NE(check.text.find(checkSays), std::string::npos) << check.text;

      const Outcome exported = RunLimited(Words(BONARIX_EXPORT, place, region, path));
      EXPECT_EQ(exported.status, place.exportStatus) << exported.text;
      if (*place.exportSays != '\0') {
        EXPECT_NE(exported.text.find(place.exportSays + path + noDevice), std::string::npos)
            << exported.text;
      }
    }
  }
}

}  // namespace
