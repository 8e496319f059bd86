#pragma once

// Account-set files have Chinese names, and the database client library converts a file name
// from the locale's character set. Started without a UTF-8 locale (LANG unset, a bare login,
// a service), it cannot open them ("Cannot transliterate character between character sets").
// Called first thing in main: when the character type locale is not UTF-8, it becomes C.UTF-8
// for this process and what it loads; the other categories (messages, numbers) stay.
// Returns true when it had to change the locale.
bool EnsureUtf8Locale();
