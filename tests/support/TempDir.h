#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

/// A fresh directory for one test's files (mkdtemp under TMPDIR, else /tmp), removed with
/// everything in it when the object goes, also where a test took its permissions away.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bonarix-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory, without a trailing separator; empty when it could not be made.
  const std::string& Path() const { return path_; }
  /// The path of name inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  /// File(name), for paths written as dir / "name".
  std::string operator/(const std::string& name) const { return File(name); }

  /// Writes bytes to name in binary, replacing what was there.
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  /// The bytes of name; empty when it cannot be read.
  std::string Take(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  /// The names of the entries in the directory, sorted, each followed by a blank.
  std::string Listing() const {
    std::error_code ignored;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    std::string names;
    for (const std::string& entry : entries) names += entry + " ";
    return names;
  }

 private:
  std::string path_;
};

/// Writes bytes to path, replacing it; false when that failed.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

/// The bytes of path; nothing when it cannot be opened.
inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Through the stream buffer whole: GCC's -Wnull-dereference misreads the inlined
  // istreambuf_iterator loop.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
