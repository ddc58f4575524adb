#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The settings profile on disk: the four operations of a private-profile store. Each operation
/// reads the whole file anew and closes it before it returns. A file that is missing or cannot
/// be read (what is not a regular file, such as a FIFO or a device, is never read) reads as a
/// file without sections. Lines and names are as ProfileText reads them.
class ProfileStore {
 public:
  /// The profile at path (a lab path: `\` separators and any case are accepted).
  explicit ProfileStore(std::string path);

  /// The value of key in section, or defaultValue when the file, section or key is missing;
  /// either way cut to capacity - 1 bytes (empty for a capacity of 1 or less).
  std::string ReadText(std::string_view section, std::string_view key,
                       std::string_view defaultValue, int32_t capacity) const;

  /// The key names of section in file order, each followed by a zero byte, then one more zero
  /// byte. When that does not fit in capacity bytes, its first capacity - 2 bytes and two zero
  /// bytes (so the last name may be cut). Never longer than capacity.
  std::string ListKeys(std::string_view section, int32_t capacity) const;

  /// The value of key in section as a decimal integer, read as ProfileInteger reads it;
  /// defaultValue when the file, section or key is missing or the value is empty.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

  /// Sets key in section to value as ProfileText::SetValue does (the file is created when
  /// missing) and replaces the file by a complete new one: the new bytes are written and flushed
  /// to a temporary file beside it, which is then renamed over it, so a failure leaves the old
  /// file whole. A profile that is a symbolic link is written through to the file the link leads
  /// to (the temporary file beside that one), and the link stays; the new file keeps the old
  /// one's mode and, where the user may, its group (see ReplaceWhole). Nothing is written when the
  /// bytes would not change. False when the file could not be read, is not writable, the names
  /// are refused, its links lead round in a circle, or any step of the replacement failed.
  bool WriteText(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  std::string path_;
};
