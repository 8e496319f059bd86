#include "core/bills/BillDefaults.h"

#include "core/base/IniFile.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"

using namespace Qt::StringLiterals;

namespace BillDefaults {

namespace {
const QString kSection = u"LastBill"_s;
QString key(const QString &billType, const char *what)
{
    return G().DBName + u'.' + billType.trimmed() + u'.' + QLatin1StringView(what);
}
} // namespace

Header Last(const QString &billType)
{
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    return {ini.readString(kSection, key(billType, "Type")).trimmed(),
            ini.readString(kSection, key(billType, "Warehouse")).trimmed(),
            ini.readString(kSection, key(billType, "Handler")).trimmed()};
}

void Remember(const QString &billType, const Header &h)
{
    // One line each in the file: a name with a line break in it is not offered.
    auto line = [](const QString &v) { return v.contains(u'\n') || v.contains(u'\r') ? QString() : v.trimmed(); };
    IniFile ini(SysSettings::iniPath(G().AppPath));
    ini.writeString(kSection, key(billType, "Type"), line(h.type));
    ini.writeString(kSection, key(billType, "Warehouse"), line(h.warehouse));
    ini.writeString(kSection, key(billType, "Handler"), line(h.handler));
    ini.sync();   // a settings file that cannot be written only loses the offer
}

} // namespace BillDefaults
