#pragma once

#include <string>

/// Where the program runs, decided before its window opens. A copy of the program in a work
/// folder keeps its profile beside it and runs there as always. The installed program (the
/// package's, under a bin/ beside share/bonarix/sample) has no profile beside it and must
/// never write there: it runs on behalf of the user's work folder ~/Bonarix, which its first
/// start makes from the sample.
struct StartPlace {
  enum class Kind {
    /// The profile is beside the executable (or the program is not the installed one).
    BesideProgram,
    /// The user's work folder, ready (made now when made is true).
    HomeFolder,
    /// The work folder cannot be used or made; message says why.
    Refused,
  };
  Kind kind = Kind::BesideProgram;
  /// The work folder, for HomeFolder (and Refused, when known).
  std::string folder;
  bool made = false;
  std::string message;
};

/// Decides where the program at executablePath runs for a user whose home directory is home,
/// and makes home/Bonarix from the sample when it does not exist yet: copied into a temporary
/// folder beside it first and then renamed, so an interrupted copy never leaves a half folder
/// where the next start would take it for a work folder. The folder is the user's own: its
/// folders and files take the modes the user's umask gives (0777 & umask, 0666 & umask), not
/// the package's, and the owner may always read and write them.
StartPlace PrepareStartPlace(const std::string& executablePath, const std::string& home);

/// The user's home directory: $HOME, else the password database's; empty when neither is known.
std::string HomeDirectory();

/// Makes the program run in place's work folder: the current directory becomes it (the
/// profile's region directories are relative to it) and the profile is looked for there.
/// False, with place turned into a refusal, when the folder cannot be entered.
bool EnterStartPlace(StartPlace& place);

/// The notice of a first start: where the work folder is and how to point it at the lab's regions.
std::string FirstStartNotice(const std::string& folder);
