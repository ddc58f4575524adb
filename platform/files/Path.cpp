#include "platform/files/Path.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// Hands each entry of dir ("" meaning the current one), "." and ".." included, to each,
// counted as one List; false when the directory cannot be opened or a read of it fails (errno
// kept), for a directory half read is not one without the rest.
bool ReadEntries(const std::string& dir, const std::function<void(std::string_view)>& each) {
  if (FileFaults::Inject(FileOp::List)) return false;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  int error = 0;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(d);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    each(entry->d_name);
  }
  closedir(d);
  errno = error;
  return error == 0;
}

// Into variant, the first (in byte order) entry of dir whose name equals name without regard
// to case, empty when there is none (a directory gone in between holds none); false when the
// directory cannot be read (errno kept).
bool FindVariant(const std::string& dir, std::string_view name, std::string& variant) {
  variant.clear();
  const bool read = ReadEntries(dir, [&](std::string_view candidate) {
    if (EqualIgnoringCase(candidate, name) && (variant.empty() || candidate < variant)) {
      variant = std::string(candidate);
    }
  });
  return read || NameIsMissing(errno);
}

std::string WithSlashes(std::string_view labPath) {
  std::string path(labPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::optional<std::string> TryResolvePath(std::string_view labPath) {
  const std::string path = WithSlashes(labPath);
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
    const std::string_view component = std::string_view(path).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start);
    const bool passThrough = component.empty() || component == "." || component == "..";
    const bool last = slash == std::string::npos;
    std::string name(component);
    // A file's name always goes to its first case-variant, even when the name as written
    // exists too: "base.dat" and "BASE.DAT" must reach the same file, or the copy would be
    // taken from one and the work put in place over the other.
    if (!passThrough && !missing) {
      const std::optional<bool> asWritten = last ? false : NameTaken(resolved + name);
      if (!asWritten) return std::nullopt;
      std::string variant;
      if (!*asWritten && !FindVariant(resolved, component, variant)) return std::nullopt;
      if (!*asWritten && variant.empty()) missing = true;
      if (!variant.empty()) name = std::move(variant);
    }
    resolved += name;
    if (slash == std::string::npos) {
      return resolved;
    }
    resolved += '/';
    start = slash + 1;
  }
}

std::string ResolvePath(std::string_view labPath) {
  std::optional<std::string> resolved = TryResolvePath(labPath);
  return resolved ? std::move(*resolved) : WithSlashes(labPath);
}

std::optional<std::vector<std::string>> DirectoryNames(std::string_view labDirectory) {
  const std::optional<std::string> dir = TryResolvePath(labDirectory);
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  const bool read = ReadEntries(*dir, [&](std::string_view name) {
    if (name != "." && name != "..") names.emplace_back(name);
  });
  if (!read) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(a, b);
}
