#pragma once

#include <QString>

// Where the program keeps its working files: the settings file, the account sets and their
// list, backups, grid layouts, reports and the import templates.
//
// A folder holding data/vnSale.FDB beside the executable (a build, or a folder copied as a
// whole) is used as it is. An installed program keeps them per user in
// $XDG_DATA_HOME/varnok (~/.local/share/varnok), made on the first start from the installed
// templates in <prefix>/share/varnok. The user's own files there are never written over: only
// the template account set follows the installed one.
namespace RuntimeFolder {

struct Result
{
    QString path;    // with a trailing '/'; empty when it could not be made
    QString error;   // what went wrong, for the user
    bool installed = false;
};

// The embedded engine's lock folder for a per-user runtime folder (<root>/.firebird). The
// engine's default (/tmp/firebird) belongs to whichever user made it first, and every other
// user of the machine then cannot open any account set.
QString EngineLockFolder(const QString &root);

// exeDir: the executable's folder. userDataHome: $XDG_DATA_HOME or its default (tests pass
// their own); empty takes the environment's.
Result Prepare(const QString &exeDir, const QString &userDataHome = {});

// The installed templates for an executable folder (<exeDir>/../share/varnok).
QString TemplateFolder(const QString &exeDir);

} // namespace RuntimeFolder
