#include "platform/files/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// The first (in byte order) entry of dir whose name equals name without regard to case;
// empty when there is none or the directory cannot be read.
std::string FindVariant(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) {
    return {};
  }
  std::string best;
  while (const dirent* entry = readdir(d)) {
    std::string_view candidate(entry->d_name);
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = std::string(candidate);
    }
  }
  closedir(d);
  return best;
}

}  // namespace

std::string ResolvePath(std::string_view labPath) {
  std::string path(labPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) {
    return path;
  }

  // Walk component by component; `resolved` always ends in '/' or is empty, so it is the
  // directory to search ("" meaning the current one).
  std::string resolved;
  bool missing = false;  // once a component exists in no case, nothing below it can exist
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view component =
        std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos
                                                                        : slash - start);
    const bool passThrough = component.empty() || component == "." || component == "..";
    const bool last = slash == std::string::npos;
    std::string name(component);
    // A file's name always goes to its first case-variant, even when the name as written
    // exists too: "base.dat" and "BASE.DAT" must reach the same file, or the copy would be
    // taken from one and the work put in place over the other.
    if (!passThrough && !missing && (last || !Exists(resolved + name))) {
      std::string variant = FindVariant(resolved, component);
      if (variant.empty()) {
        missing = true;
      } else {
        name = std::move(variant);
      }
    }
    resolved += name;
    if (slash == std::string::npos) {
      return resolved;
    }
    resolved += '/';
    start = slash + 1;
  }
}

std::vector<std::string> DirectoryNames(std::string_view labDirectory) {
  std::vector<std::string> names;
  const std::string dir = ResolvePath(labDirectory);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(d)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(a, b);
}
