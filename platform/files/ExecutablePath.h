#pragma once

#include <string>

/// The full path of the running executable, as the system gives it (/proc/self/exe); empty
/// when it cannot be found. Tests that set an override get that instead.
std::string ExecutablePath();

/// Makes ExecutablePath return path from now on (an empty path goes back to the real one): the
/// installed program runs on behalf of the user's work folder this way, and tests place what
/// lies beside the executable in a directory of their own.
void SetExecutablePath(std::string path);

/// SetExecutablePath, as tests call it.
void SetExecutablePathForTests(std::string path);
