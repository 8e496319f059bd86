#pragma once

#include <QString>

// Runs gfix -v -full on a database file that nobody has open. A copy of a file frozen while
// another connection wrote is what a power cut would leave: the engine's write order makes it
// consistent, with at most orphan pages or a data page its pointer page does not list yet
// (page and pointer page warnings: space the engine reclaims). True when gfix reports nothing
// but warnings; otherwise *report holds its output.
bool PassesGfix(const QString &path, QString *report);
