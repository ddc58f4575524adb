#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <vector>
#include <string>

/// A fresh directory made with mkdtemp for one test, removed with everything in it afterwards;
/// with helpers that put and take a file's bytes exactly.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bonarix-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory itself; empty when it could not be made.
  const std::string& Path() const { return path_; }
  /// The path of name inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  /// Writes bytes to name in binary, replacing what was there.
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  /// The bytes of name; empty when it cannot be read.
  std::string Take(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  /// The names of the entries in the directory, sorted.
  std::string Listing() const {
    std::string names;
    std::error_code ignored;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) names += entry + " ";
    return names;
  }

private:
  std::string path_;
};
