#pragma once

/// The kinds of operation the file layer performs. "Flush" is an fsync of a file or directory.
/// What counts as one call: each open of RawFile, TextReader or UpdateFile, and the open that
/// SyncFile and SyncDirectory make (Open); each read from the file (Read; a TextReader reads
/// 64 KiB at a time); RawFile::WriteAll and UpdateFile::WriteAt (Write); RawFile::Sync and the
/// fsync of SyncFile and SyncDirectory (Flush); an explicit Close() and the flushes' own close
/// (Close; a destructor's silent close is not counted); RenameNoReplace, LinkNoReplace,
/// RenameReplacing (Rename); Unlink (Unlink); each look-up of a name's status, lstat or stat or
/// readlink, in path resolution, FileExists, FileSizeAt, FileIdAt, the renames' test of the new
/// name, ReplaceWhole's test of the old file and the profile's link look-up (Stat); each read
/// of a directory's entries, in path resolution and DirectoryNames (List).
enum class FileOp { Open, Read, Write, Flush, Close, Rename, Unlink, Stat, List };

/// Test-only seam: makes a chosen call of the file layer fail. Production code never sets it.
/// Not thread-safe: the program does all its file work on one thread.
class FileFaults {
 public:
  /// From now on the nth (1-based, counted from this call) call of op fails with errnoValue
  /// (only once). Several plans may be pending at once.
  static void FailNth(FileOp op, int nth, int errnoValue);
  /// Forgets every planned failure and sets every call counter to 0.
  static void Reset();
  /// How many calls of op have been made since the last Reset (for sweeping every fault point).
  static int Calls(FileOp op);
  /// Called by the layer before each operation: counts it; true when it must fail (errno set).
  static bool Inject(FileOp op);

  /// Ends the process with _exit(status) just before the nth (1-based, counted from this
  /// call) call of any kind is made, as a crash there would end it, so that a test can end a
  /// child process at every point of a run; beforeExit(op), when given, is called first to
  /// tell where. 0 disarms it, as Reset does.
  static void ExitAtCall(int nth, int status, void (*beforeExit)(FileOp op) = nullptr);
  /// Calls of every kind made since the program started (Reset does not clear it).
  static long AllCalls();
};
