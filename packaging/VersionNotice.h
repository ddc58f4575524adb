#pragma once

/// What every command prints under its name and version for --version, as GNU's tools do: who
/// holds the copyright and the licence under which the program is free software (LICENSE at the
/// top of the tree, packaging/copyright in the package). help2man makes it the manual pages'
/// COPYRIGHT section. bonarix-make-workfolder, a shell script, prints the same lines.
inline constexpr const char kVersionNotice[] =
    "Copyright (C) 2026 The Bonarix developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
