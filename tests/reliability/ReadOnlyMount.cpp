/*
 * Binds a directory onto itself inside a private mount namespace, then flips that mount's
 * read-only flag. The first failed step is kept as text, and while it is set no later mount call
 * is made.
 */
#include "tests/reliability/ReadOnlyMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Once per process: a mount namespace of its own, whose mounts do not reach the system's.
std::string OwnMountNamespace() {
  static const std::string why = [] {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Unshared mounts may still propagate to their peers, so the whole tree is made private before
    // anything is bound.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("private mounts: ") + std::strerror(errno);
    return std::string();
  }();
  return why;
}

}  // namespace

ReadOnlyMount::ReadOnlyMount(const std::string& directory)
    : Directory(std::filesystem::absolute(directory).string()), Why(OwnMountNamespace()) {
  if (!Why.empty()) return;
  if (::mount(Directory.c_str(), Directory.c_str(), nullptr, MS_BIND, nullptr) != 0)
    Why = std::string("bind: ") + std::strerror(errno);
}

ReadOnlyMount::~ReadOnlyMount() {
  if (Why.empty()) ::umount2(Directory.c_str(), MNT_DETACH);
}

bool ReadOnlyMount::MakeReadOnly() {
  // With MS_BIND the remount changes this mount's flag alone, not the file system beneath it.
  return Why.empty() && ::mount(nullptr, Directory.c_str(), nullptr,
                                MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool ReadOnlyMount::MakeWritable() {
  return Why.empty() &&
         ::mount(nullptr, Directory.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}
