#pragma once

#include <string_view>

#include "refdata/NameList.h"

/// Finding a list's item by what the user types, the names compared in the lab's bytes.
/// Windows-1252 letters compare in their small form without accents (É, é and e alike; Æ and æ,
/// Œ and œ, Þ and þ each alike), by the code page's characters (refdata/Cp1252): a user's
/// setting of language plays no part.

/// Whether the text typed begins a search or goes on with one.
enum class TypedKey {
  First,    ///< the first key: the search starts after the current item, so the key again goes on
  Further,  ///< a longer text of the same search: the current item, while it matches, stays
};

/// The item to go to for text typed in names, current being the current item (-1: none):
/// the first name, in the list's order from where key says the search starts and wrapping, that
/// starts with text; else the first, in the same order, with a word that starts with text (a
/// word begins at a letter or digit that follows anything but one); else, for one key pressed
/// again and again ("sss"), the next name after current that starts with that key, so that the
/// key steps through them. -1 when none matches, or text is empty.
int FindTypedName(const NameList& names, std::string_view text, int current, TypedKey key);
