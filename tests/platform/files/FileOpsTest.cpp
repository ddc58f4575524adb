/*
 * Runs the file operations on real temporary directories, with no planted faults, and checks their
 * results, their errno and what is left on disk. Nearly all of it turns on names being matched
 * without regard to case, which a case-sensitive file system does not do by itself. Each test has
 * its own TempDir, so none depends on another's files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/files/FileOps.h"
#include "tests/support/TempDir.h"

namespace {

TEST(RenameNoReplaceTest, MovesAFileToAFreeName) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "new"));
  EXPECT_TRUE(RenameNoReplace(dir / "delme.dat", dir / "BASE.DAT"));
  EXPECT_EQ(ReadBytes(dir / "BASE.DAT"), "new");
  EXPECT_FALSE(FileExists(dir / "delme.dat"));
}

TEST(RenameNoReplaceTest, NeverReplacesAnExistingFileInAnyCase) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "new"));
  ASSERT_TRUE(WriteBytes(dir / "BASE.OLD", "old"));
  // The first spelling is the file's own; the other two clash with it only when case is ignored,
  // so a plain rename on a case-sensitive file system would let them through.
  for (const char* target : {"BASE.OLD", "base.old", "Base.Old"}) {
    // EEXIST from the round before would otherwise satisfy the check below.
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(dir / "delme.dat", dir / target)) << target;
    EXPECT_EQ(errno, EEXIST) << target;
  }
  EXPECT_EQ(ReadBytes(dir / "BASE.OLD"), "old");
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), "new");
}

TEST(RenameNoReplaceTest, FindsTheSourceInAnotherCaseAndFailsWhenItIsMissing) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "base.dat", "data"));
  EXPECT_TRUE(RenameNoReplace(dir / "BASE.DAT", dir / "BASE.OLD"));
  EXPECT_EQ(ReadBytes(dir / "BASE.OLD"), "data");
  // The rename above took base.dat away, so the same source name now finds nothing.
  EXPECT_FALSE(RenameNoReplace(dir / "BASE.DAT", dir / "other"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(UnlinkTest, DeletesInAnyCaseAndReportsAMissingFile) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "BAG.OLD", "x"));
  EXPECT_TRUE(Unlink(dir / "bag.old"));
  EXPECT_FALSE(FileExists(dir / "BAG.OLD"));
  errno = 0;
  EXPECT_FALSE(Unlink(dir / "bag.old"));
  EXPECT_EQ(errno, ENOENT);
}

// Every spelling goes, each under its own name; other files stay.
TEST(UnlinkEveryCaseTest, DeletesEveryCaseVariantAndNothingElse) {
  TempDir dir;
  // Each file holds its own name, so the contents show which one survived. BASE.OLD.1 is there to
  // catch a match on the beginning of a name only.
  for (const char* name : {"BASE.OLD", "base.old", "Base.Old", "BASE.DAT", "BASE.OLD.1"})
    ASSERT_TRUE(WriteBytes(dir / name, name));
  EXPECT_TRUE(UnlinkEveryCase(dir / "BASE.OLD"));
  for (const char* name : {"BASE.OLD", "base.old", "Base.Old"})
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  EXPECT_EQ(ReadBytes(dir / "BASE.DAT"), "BASE.DAT");
  EXPECT_EQ(ReadBytes(dir / "BASE.OLD.1"), "BASE.OLD.1");
  EXPECT_TRUE(UnlinkEveryCase(dir / "BASE.OLD")) << "none left is no failure";
}

TEST(SyncTest, FlushesExistingFilesAndDirectoriesAndFailsForMissingOnes) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.bag", "x"));
  EXPECT_TRUE(SyncFile(dir / "DELME.BAG"));
  EXPECT_TRUE(SyncDirectory(dir / "DELME.BAG"));
  // The path names a file, and it is the directory holding it that is flushed. The file itself
  // need not exist, but its directory must, so no-dir/file fails below.
  EXPECT_TRUE(SyncDirectory(dir / "not-yet-there"));
  EXPECT_FALSE(SyncFile(dir / "absent"));
  EXPECT_FALSE(SyncDirectory(dir / "no-dir/file"));
}

TEST(FileExistsTest, IgnoresCaseAndBackslashes) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "PACFISH.DAT", "x"));
  EXPECT_TRUE(FileExists(dir.Path() + "\\pacfish.dat"));
  EXPECT_FALSE(FileExists(dir / "PACFISH.OLD"));
}

}  // namespace
