/*
 * Checks the character-type locale that the environment selects and, when it isn't UTF-8, rewrites
 * the process's locale variables and applies them; a locale that already fits is left alone.
 */
#include "core/system/Utf8Locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {
bool ctypeIsUtf8()
{
    if (!std::setlocale(LC_CTYPE, ""))
        return false;
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}
} // namespace

bool EnsureUtf8Locale()
{
    if (ctypeIsUtf8())
        return false;
    // LC_ALL outranks LC_CTYPE; moved to LANG, it keeps ruling the other categories.
    if (const char *all = std::getenv("LC_ALL"); all && *all) {
        ::setenv("LANG", all, 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    // Rereads the environment, so the variables have to be set first.
    std::setlocale(LC_CTYPE, "");
    return true;
}
