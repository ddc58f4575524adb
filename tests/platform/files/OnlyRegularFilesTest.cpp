// A shared folder may hold a FIFO, a link to a device or a directory where a file is expected:
// every open of the file layer refuses it before reading a byte, so the program neither waits
// for a writer that never comes nor reads a device without end.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/FileFaults.h"
#include "platform/files/RawFile.h"
#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "tests/platform/files/OddFiles.h"
#include "tests/support/TempDir.h"

namespace {

// An open through the layer: 0 when it opened, else the errno it failed with.
struct Opener {
  const char* name;
  std::function<int(const std::string&)> open;
};

int OpenRaw(const std::string& path, RawFile::Mode mode) {
  const RawFile file = RawFile::Open(path, mode);
  return file.IsOpen() ? 0 : errno;
}

const Opener kOpeners[] = {
    {"RawFile Read", [](const std::string& p) { return OpenRaw(p, RawFile::Mode::Read); }},
    {"RawFile Update", [](const std::string& p) { return OpenRaw(p, RawFile::Mode::Update); }},
    {"RawFile Append", [](const std::string& p) { return OpenRaw(p, RawFile::Mode::Append); }},
    {"RawFile AppendExisting",
     [](const std::string& p) { return OpenRaw(p, RawFile::Mode::AppendExisting); }},
    {"RawFile CreateTruncate",
     [](const std::string& p) { return OpenRaw(p, RawFile::Mode::CreateTruncate); }},
    {"ReadWholeFile",
     [](const std::string& p) {
       std::string bytes;
       const bool read = ReadWholeFile(p, bytes);
       EXPECT_EQ(bytes, "");
       return read ? 0 : errno;
     }},
    {"TextReader",
     [](const std::string& p) {
       TextReader reader(p);
       EXPECT_EQ(reader.ReadLine(), nullptr);
       return reader.IsOpen() ? 0 : reader.OpenError();
     }},
    {"UpdateFile",
     [](const std::string& p) {
       const UpdateFile file(p);
       return file.IsOpen() ? 0 : errno;
     }},
};

class OnlyRegularFiles : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }
  TempDir dir;
};

// Had the open gone through to a read, the planned read failure would end it rather than the
// test waiting on the FIFO or reading /dev/zero; the count shows no read was made.
TEST_F(OnlyRegularFiles, EveryOpenRefusesWhatIsNotARegularFileBeforeAnyRead) {
  for (const OddKind kind : kOddKinds) {
    const std::string path = dir / (std::string("odd") + std::to_string(static_cast<int>(kind)));
    std::optional<HeldFifo> fifo;
    ASSERT_TRUE(PutOdd(kind, path, fifo)) << NameOf(kind);
    for (const Opener& opener : kOpeners) {
      SCOPED_TRACE(std::string(opener.name) + " of " + NameOf(kind));
      FileFaults::Reset();
      FileFaults::FailNth(FileOp::Read, 1, EIO);
      EXPECT_EQ(opener.open(path), OpenErrorOf(kind));
      EXPECT_EQ(FileFaults::Calls(FileOp::Read), 0);
    }
  }
}

TEST_F(OnlyRegularFiles, ALinkToARegularFileIsStillFollowedForReading) {
  ASSERT_TRUE(WriteBytes(dir / "BASE.DAT", "entry\r\n"));
  ASSERT_EQ(::symlink((dir / "BASE.DAT").c_str(), (dir / "link.dat").c_str()), 0);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir / "link.dat", bytes));
  EXPECT_EQ(bytes, "entry\r\n");
  TextReader reader(dir / "link.dat");
  ASSERT_NE(reader.ReadLine(), nullptr);
  EXPECT_STREQ(reader.ReadLine(), nullptr);
}

// ReadWholeFile appends the file to what the caller holds, and reads no further than the size
// the file had when it was opened: a file whose reads yield more than its size (as those of
// /proc do) gives only that size.
TEST_F(OnlyRegularFiles, ReadWholeFileAppendsAsMuchAsTheFileHeldAtItsOpen) {
  const std::string big(200001, 'b');
  ASSERT_TRUE(WriteBytes(dir / "BIG.DAT", big));
  std::string bytes = "kept:";
  ASSERT_TRUE(ReadWholeFile(dir / "big.dat", bytes));
  EXPECT_EQ(bytes, "kept:" + big);

  std::string status;
  ASSERT_TRUE(ReadWholeFile("/proc/self/status", status));
  EXPECT_EQ(status, "") << "/proc/self/status says it is empty, whatever its reads give";
}

TEST_F(OnlyRegularFiles, ReadWholeFileStopsAtAReadFailureKeepingWhatCameBefore) {
  ASSERT_TRUE(WriteBytes(dir / "BIG.DAT", std::string(200000, 'b')));
  FileFaults::FailNth(FileOp::Read, 2, EIO);
  std::string bytes;
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(dir / "BIG.DAT", bytes));
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(bytes, std::string(std::size_t{64} * 1024, 'b'));
}

}  // namespace
