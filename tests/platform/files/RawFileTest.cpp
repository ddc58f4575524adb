/*
 * Opens real files in temporary directories through RawFile and checks what each mode creates,
 * refuses, empties or extends, then how access, reading, closing and moving behave. Contents are
 * read back with ReadBytes, apart from RawFile, once the writer has been closed. A refused open
 * leaves its reason in errno, so that is checked before another call can change it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files/RawFile.h"
#include "tests/support/TempDir.h"

namespace {

// Gathers the rest of the file in pieces of at most 7 bytes, so longer contents need several reads
// that must join without gap or overlap. A failed read (-1) ends the loop just as the end (0)
// does, so callers compare the bytes they get.
std::string ReadAll(RawFile& file) {
  std::string bytes;
  char buffer[7];
  long n;
  while ((n = file.Read(buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

TEST(RawFileTest, ModesCreateTruncateAppendAndUpdateAsTheySay) {
  TempDir dir;
  const std::string path = dir / "delme.dat";

  RawFile update = RawFile::Open(path, RawFile::Mode::Update);
  EXPECT_FALSE(update.IsOpen()) << "update never creates";
  EXPECT_EQ(errno, ENOENT);
  RawFile read = RawFile::Open(path, RawFile::Mode::Read);
  EXPECT_FALSE(read.IsOpen());

  RawFile append = RawFile::Open(path, RawFile::Mode::Append);
  ASSERT_TRUE(append.IsOpen()) << "append creates";
  EXPECT_TRUE(append.WriteAll("one\r\n", 5));
  EXPECT_TRUE(append.Close());
  // The second open must neither empty the file nor start at its beginning: 5 bytes and 5 more
  // give the 10 checked below.
  append = RawFile::Open(path, RawFile::Mode::Append);
  EXPECT_TRUE(append.WriteAll("two\r\n", 5));
  EXPECT_TRUE(append.Sync());
  EXPECT_TRUE(append.Close());
  EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");

  RawFile truncate = RawFile::Open(path, RawFile::Mode::CreateTruncate);
  ASSERT_TRUE(truncate.IsOpen());
  EXPECT_TRUE(truncate.Close());
  // The open alone emptied the file, as nothing was written. A missing file would give no value
  // rather than "", so this also shows that the file is still there.
  EXPECT_EQ(ReadBytes(path), "");
}

// The two modes that must never bring a file into being behind the program's back, and the one
// that must create or fail.
TEST(RawFileTest, AppendExistingNeverCreatesAndCreateNewNeverOpensAnExistingFile) {
  TempDir dir;
  RawFile missing = RawFile::Open(dir / "delme.dat", RawFile::Mode::AppendExisting);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(dir / "delme.dat"));

  RawFile created = RawFile::Open(dir / "BONARIX.LCK", RawFile::Mode::CreateNew);
  ASSERT_TRUE(created.IsOpen());
  EXPECT_TRUE(created.WriteAll("a\r\n", 3));
  EXPECT_TRUE(created.Close());
  // The second spelling differs only in case, yet it counts as the same existing file and must be
  // refused too.
  for (const char* name : {"BONARIX.LCK", "bonarix.lck"}) {
    RawFile again = RawFile::Open(dir / name, RawFile::Mode::CreateNew);
    EXPECT_FALSE(again.IsOpen()) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  RawFile append = RawFile::Open(dir / "bonarix.lck", RawFile::Mode::AppendExisting);
  EXPECT_TRUE(append.WriteAll("b\r\n", 3));
  EXPECT_TRUE(append.Close());
  EXPECT_EQ(ReadBytes(dir / "BONARIX.LCK"), "a\r\nb\r\n");
}

// A link planted under the name, leading to a file or to none, is never followed by either mode
// that makes a file new: the file it leads to is neither written nor made.
TEST(RawFileTest, CreateNewNeverFollowsALink) {
  for (const RawFile::Mode mode : {RawFile::Mode::CreateNew, RawFile::Mode::CreateNewPrivate}) {
    TempDir dir;
    TempDir outside;
    ASSERT_TRUE(WriteBytes(outside / "notes.txt", "the user's own"));
    ASSERT_EQ(::symlink((outside / "notes.txt").c_str(), (dir / "delme.dat").c_str()), 0);
    // This link leads nowhere, so an open that followed it would create the missing file outside
    // the directory.
    ASSERT_EQ(::symlink((outside / "missing").c_str(), (dir / "delme.bag").c_str()), 0);
    for (const char* name : {"delme.dat", "DELME.BAG"}) {
      SCOPED_TRACE(name);
      RawFile file = RawFile::Open(dir / name, mode);
      EXPECT_FALSE(file.IsOpen());
      // The link itself counts as the existing name, even when its target is missing.
      EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ReadBytes(outside / "notes.txt"), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
  }
}

// The access of one file given to another: its mode whatever the umask, set-id bits included.
TEST(RawFileTest, TakeAccessGivesTheModeWhateverItWasMadeWith) {
  TempDir dir;
  RawFile file = RawFile::Open(dir / "delme.dat", RawFile::Mode::CreateNewPrivate);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.Access());
  EXPECT_EQ(file.Access()->mode, 0600u);
  // Starting from the file's own access leaves the mode as the only thing changed.
  FileAccess wanted = *file.Access();
  // Set-group-id plus 0664: a umask of 022 would cut 0664 to 0644 at creation, so the mode has to
  // be set on the open file.
  wanted.mode = 02664;
  ASSERT_TRUE(file.TakeAccess(wanted));
  EXPECT_EQ(file.Access()->mode, 02664u);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.TakeAccess(wanted));
  EXPECT_EQ(errno, EBADF);
}

TEST(RawFileTest, ReadsInPiecesToTheEnd) {
  TempDir dir;
  // The Ctrl-Z and the CR LF must come through as plain bytes: no text rules apply at this level.
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz\x1a\r\n";
  ASSERT_TRUE(WriteBytes(dir / "SRC.DAT", bytes));
  RawFile file = RawFile::Open(dir / "src.dat", RawFile::Mode::Read);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(file), bytes);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0);
}

TEST(RawFileTest, ClosedOrMovedFromFileRefusesWork) {
  TempDir dir;
  RawFile file = RawFile::Open(dir / "f", RawFile::Mode::CreateTruncate);
  // The open file passes to moved, and the source is left as if closed.
  RawFile moved(std::move(file));
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from file's refusal is the case.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.WriteAll("x", 1));
  EXPECT_TRUE(moved.WriteAll("x", 1));
  EXPECT_TRUE(moved.Close());
  // A second Close reports failure, since there is no longer an open file to close.
  EXPECT_FALSE(moved.Close());
  EXPECT_FALSE(moved.WriteAll("x", 1));
  // Even a request for no bytes gives -1 on a closed file, which tells it apart from the 0 that
  // marks the end of the data.
  EXPECT_EQ(moved.Read(nullptr, 0), -1);
}

}  // namespace
