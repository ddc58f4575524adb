#pragma once

#include <ostream>

#include "tools/ListedProblems.h"

/// bonarix-export: writes a region's database entries (BASE.DAT, or the DATABASE given; with
/// --all every region of the profile) to out as CSV with the names resolved from the region's
/// reference files (UTF-8 unless --encoding cp1252; with --spreadsheet a text field that could
/// be a formula begins with an apostrophe), or with --nisp a summary of bones per group (--long:
/// a cross table in long form), or loads them into a SQLite or PostgreSQL database. The database
/// is streamed (memory does not grow with its length) and never written. Lines that are not
/// entries go to err with their line numbers, the first kListedProblems of each database, and
/// are counted. Returns the exit status: 0 every line exported, 1 some lines were not entries
/// (or entries with no bones were left out of a NISP), 2 a usage error or a file or database
/// that could not be read or written.
int RunExport(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
