#include "app/WorkFolder.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/files/ExecutablePath.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProfileName = "BONARIX.RUV";
constexpr const char* kFolderName = "Bonarix";

// A file directly under the root gives an empty string, not "/", which suits callers that append a
// slash: "/Bonarix" gives "", and from that "/.Bonarix.XXXXXX".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool HasProfile(const std::string& directory) {
  return FileExists(ResolvePath(directory + "/" + kProfileName));
}

StartPlace Refusal(const std::string& folder, const std::string& message) {
  StartPlace place;
  place.kind = StartPlace::Kind::Refused;
  place.folder = folder;
  place.message = message;
  return place;
}

// A new empty folder in directory under a free hidden name, made as mkdir makes one (0777 &
// umask), so that the work folder comes out as the user's own folders do. Empty when none
// could be made (errno kept).
std::string MakeFreshFolder(const std::string& directory) {
  constexpr int kNameAttempts = 100;
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", random());
    std::string path = directory + "/." + kFolderName + "." + part;
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

// The mode of a copied entry under the user's umask, as the folder's own mode shows it
// (allowed): a folder as mkdir makes one, a file as the program makes one (0666 & umask, the
// sample's execute bits kept); the owner may always read and write, since the lab's files must
// be writable by the lab, whatever the package's modes were. A set-group-id bit the system gave
// stays, so that what is made in the folder later keeps taking its group.
fs::perms CopiedMode(const fs::directory_entry& entry, fs::perms allowed, std::error_code& error) {
  const fs::file_status status = entry.status(error);
  const fs::perms now = status.permissions();
  const fs::perms kept = now & fs::perms::set_gid;
  if (fs::is_directory(status)) return kept | allowed | fs::perms::owner_all;
  const fs::perms wanted =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
      fs::perms::group_write | fs::perms::others_read | fs::perms::others_write |
      (now & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  return kept | (wanted & allowed) | fs::perms::owner_read | fs::perms::owner_write;
}

// Gives every entry copied into folder the mode the user's umask gives (see CopiedMode).
void ApplyUmask(const fs::path& folder, std::error_code& error) {
  const fs::perms allowed = fs::status(folder, error).permissions() & fs::perms::all;
  if (error) return;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::perms mode = CopiedMode(*it, allowed, error);
    if (!error) fs::permissions(it->path(), mode, fs::perm_options::replace, error);
    if (error) break;
  }
}

// Copies the sample into a fresh folder beside target and renames it to target. Empty on
// success, else why it failed (nothing is left behind).
std::string MakeFromSample(const std::string& sample, const std::string& target) {
  const std::string made = MakeFreshFolder(DirectoryOf(target));
  if (made.empty())
    return "cannot make a folder in " + DirectoryOf(target) + ": " + std::strerror(errno);
  const fs::path temporary(made);
  std::error_code error;
  fs::copy(sample, temporary, fs::copy_options::recursive, error);
  if (!error) ApplyUmask(temporary, error);
  if (!error && !RenameNoReplace(temporary.string(), target))
    error.assign(errno, std::generic_category());
  if (!error) return std::string();
  std::error_code ignored;
  fs::remove_all(temporary, ignored);
  return "cannot make " + target + " from the sample in " + sample + ": " + error.message();
}

}  // namespace

StartPlace PrepareStartPlace(const std::string& executablePath, const std::string& home) {
  const std::string programDirectory = DirectoryOf(executablePath);
  const std::string sample = programDirectory + "/../share/bonarix/sample";
  if (HasProfile(programDirectory) || !HasProfile(sample)) return StartPlace{};
  if (home.empty() || home[0] != '/') {
    return Refusal(std::string(),
                   "No home directory is known, so there is no work folder to run in.\nStart the "
                   "program with HOME set, or make a work folder with bonarix-make-workfolder.");
  }
  const std::string folder = (home.back() == '/' ? home : home + "/") + kFolderName;
  StartPlace place;
  place.kind = StartPlace::Kind::HomeFolder;
  place.folder = folder;
  if (HasProfile(folder)) return place;
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error))) {
    return Refusal(
        folder,
        folder + " exists but holds no " + kProfileName +
            ", so it is not a work folder.\nMove it aside, or make a work folder elsewhere with "
            "bonarix-make-workfolder and start the program there.");
  }
  const std::string failure = MakeFromSample(fs::weakly_canonical(sample, error).string(), folder);
  if (!failure.empty()) return Refusal(folder, failure);
  place.made = true;
  return place;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return std::string();
}

bool EnterStartPlace(StartPlace& place) {
  if (place.kind != StartPlace::Kind::HomeFolder) return true;
  if (::chdir(place.folder.c_str()) != 0) {
    place = Refusal(place.folder,
                    "cannot enter the work folder " + place.folder + ": " + std::strerror(errno));
    return false;
  }
  // The profile is looked for beside the executable: in the work folder, as for its own copy.
  SetExecutablePath(place.folder + "/bonarix");
  return true;
}

std::string FirstStartNotice(const std::string& folder) {
  return "Your work folder is\n" + folder +
         "\nmade now from the sample regions.\nThe program works there from now on.\n\n"
         "To record for the lab's own regions, add each one\nto the [Regions] section of\n" +
         folder + "/" + kProfileName +
         "\nas a line  CODE=Name,directory/\n"
         "(the directory of the region's files, ending in /),\n"
         "then choose it with Change Region.";
}
