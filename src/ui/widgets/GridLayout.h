#pragma once

#include <QString>

class GridColumns;

// The column order, widths and visibility a user gave a window's grid, kept per window in
// GridDB/<name>.db beside the settings.
namespace GridLayout {

// Whether the user saved a layout for the window.
bool HasSaved(const QString &name);
// Keeps the grid's columns (nothing while its data set is closed: there are no columns).
void Save(const QString &name, GridColumns *grid);
// Puts the saved columns back (columns the file does not name keep their place after the
// named ones); without a file, or on a closed data set, every column is 100 wide. A width over
// 800 is taken as a slip and set back to 100.
void Restore(const QString &name, GridColumns *grid);

} // namespace GridLayout
