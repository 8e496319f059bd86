/*
 * Stores a grid's columns in an ini file and puts them back. Save writes them in their present
 * order as Column0, Column1 and so on, each as "field,width,visible"; Restore takes the entries in
 * that order and fills the grid from the left. Both rely on the same section, keys and format, so
 * they have to change together.
 */
#include "ui/widgets/GridLayout.h"

#include "core/base/IniFile.h"
#include "core/sql/GridColumns.h"
#include "core/store/AppState.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace GridLayout {

namespace {
QString layoutFile(const QString &name)
{
    return G().AppPath + u"GridDB/"_s + name + u".db"_s;
}
} // namespace

bool HasSaved(const QString &AFileName)
{
    return QFile::exists(layoutFile(AFileName));
}

void Save(const QString &AFileName, GridColumns *AGrid)
{
    if (!AGrid || !AGrid->dataOpen())
        return;
    QDir().mkpath(G().AppPath + u"GridDB"_s);
    IniFile ini(layoutFile(AFileName));
    // Without this, a grid that now has fewer columns would leave the old higher ColumnN entries
    // in the file.
    ini.eraseSection(u"DBGridParams"_s);
    ini.writeInteger(u"DBGridParams"_s, u"ColumnCount"_s, AGrid->columnCount());
    for (int c = 0; c < AGrid->columnCount(); ++c)
        ini.writeString(u"DBGridParams"_s, u"Column"_s + QString::number(c),
                        u"%1,%2,%3"_s.arg(AGrid->columnField(c)).arg(AGrid->columnWidth(c)).arg(AGrid->columnVisible(c) ? 1 : 0));
    ini.sync();
}

void Restore(const QString &AFileName, GridColumns *AGrid)
{
    if (!AGrid)
        return;
    const QString path = layoutFile(AFileName);
    if (!AGrid->dataOpen() || !QFile::exists(path)) {
        for (int c = 0; c < AGrid->columnCount(); ++c)
            AGrid->setColumnWidth(c, 100);
        return;
    }
    const IniFile ini(path);
    const int n = ini.readInteger(u"DBGridParams"_s, u"ColumnCount"_s, 0);
    // The next position to fill; the columns left of it are settled. With A,B,C in the grid and
    // C,A in the file, C moves to 0 (C,A,B), A is found at 1, and B stays last.
    int place = 0;
    for (int i = 0; i < n; ++i) {
        const QStringList parts = ini.readString(u"DBGridParams"_s, u"Column"_s + QString::number(i)).split(u',');
        if (parts.size() < 3)
            continue;
        int at = -1;
        // Starting at place keeps settled columns from matching again, so a field shown twice is
        // paired with its next copy.
        for (int c = place; c < AGrid->columnCount(); ++c)
            if (AGrid->columnField(c).compare(parts[0], Qt::CaseInsensitive) == 0) {
                at = c;
                break;
            }
        if (at < 0)
            continue;
        if (at != place)
            AGrid->moveColumn(at, place);
        // A width that is not a number leaves the column's width alone, but its place and
        // visibility are still applied.
        bool ok = false;
        const int w = parts[1].toInt(&ok);
        if (ok)
            AGrid->setColumnWidth(place, w);
        AGrid->setColumnVisible(place, parts[2].trimmed() != u"0"_s);
        ++place;
    }
    for (int c = 0; c < AGrid->columnCount(); ++c)
        if (AGrid->columnWidth(c) > 800)
            AGrid->setColumnWidth(c, 100);
}


} // namespace GridLayout
