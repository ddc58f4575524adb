#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The passwords of a libpq connection string, so that no message shows one: a URI's
/// user:PASSWORD@ and ?password= parameter, a keyword string's password=VALUE (quoted or not).
/// Each is found where its user means it, also in a string that libpq cannot read or reads
/// otherwise (a URI password with an unencoded '/' or '@').
class ConnectionPasswords {
 public:
  /// The passwords conninfo holds.
  explicit ConnectionPasswords(std::string conninfo);

  /// Whether conninfo holds a password that is not empty.
  bool Any() const { return !found_.empty(); }
  /// conninfo with each password (and a quoted one's quotes) replaced by ***.
  std::string Shown() const;
  /// text, a message of libpq or the server, with every trace of a password replaced by ***: its
  /// text as written and as libpq decodes it, and the part of a quoted piece of conninfo that
  /// overlaps one (libpq echoes pieces of a string it cannot read).
  std::string Masked(std::string_view text) const;

 private:
  struct Found {
    std::size_t begin;  // the password's text as written, from begin to end of conninfo_
    std::size_t end;
    bool quoted;          // between single quotes, which go with it when it is shown masked
    std::string decoded;  // as libpq reads it: escapes or percent-encoding undone
  };
  void FindInKeywords();
  void FindInUri(std::size_t start, std::size_t stop);
  void Add(std::size_t begin, std::size_t end, bool quoted, std::string decoded);

  std::string conninfo_;
  std::vector<Found> found_;
};
