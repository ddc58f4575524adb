#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The bytes of a private-profile file and the edits the store makes to them, in memory.
///
/// How the bytes are read: a line ends after its line feed (a carriage return directly before
/// the line feed belongs to the line end). A UTF-8 byte-order mark at the very start of the
/// bytes belongs to no line (and stays there). After leading white space, a line that starts
/// with ';' is a comment; one that starts with '[' and holds a ']' begins a section whose name
/// is what stands between the two, trimmed; any other line that holds a '=' is a key whose name
/// is what stands before the first '=', trimmed, and whose value is what follows it, trimmed.
/// Every other line is kept but means nothing. Names match without regard to ASCII case; when a
/// name occurs twice, the first section of that name, and in it the first key, counts.
class ProfileText {
 public:
  /// Takes the file's bytes as they are (an empty text is a file without sections).
  explicit ProfileText(std::string bytes);

  /// The value of key in section, cut before its first NUL byte, trimmed of surrounding white
  /// space, and then without the enclosing quotes when it starts and ends with the same double
  /// or single quote (what stands inside them is kept as it is); nullopt when the section or
  /// the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  /// The names of the keys of section in file order (duplicates included), each followed by a
  /// zero byte, and one more zero byte at the end: "\0" alone for a missing or empty section.
  /// A name is cut before a NUL byte it holds; a key whose name is empty is left out.
  std::string KeyList(std::string_view section) const;

  /// One key of a section as Keys lists it.
  struct Key {
    /// The name, as KeyList gives it.
    std::string name;
    /// The value, as Value reads it.
    std::string value;
    /// The line (from 1) on which the key stands.
    std::int64_t line = 0;
  };
  /// Every key of section, the names and order of KeyList with each value and line, in one pass
  /// over the text and never cut, however many keys the section holds (a reader that lists a
  /// whole section must not ask for each key's value in turn, which reads the text each time).
  std::vector<Key> Keys(std::string_view section) const;

  /// Sets key in section to value: replaces the value of an existing key (its name and the
  /// spacing before a value that is not blank stay), or adds the key after the section's last
  /// key, or adds the section with the key at the end. Every other byte stays as it was. New
  /// line ends follow the text's first line end (CR LF when it has none). The value is cut
  /// before its first carriage return, line feed or NUL byte, so it can never start another
  /// line. Returns false, changing nothing, when section or key is not a name that would read
  /// back as itself (empty, with surrounding white space, a line break or NUL, a ']' in a
  /// section, a '=' in a key, a key that starts with ';' or '[').
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);

  /// The bytes, with every edit made so far.
  const std::string& Bytes() const;

 private:
  std::string bytes_;
};

/// A profile value as a decimal integer: leading white space, an optional sign and the digits
/// that follow (0 when there are none; a number beyond 32 bits gives the nearest 32-bit value).
int32_t ProfileInteger(std::string_view value);
