// Pinyin initials of 10,000 product names, as the bulk "生成拼音简码" command computes them.
#include "core/base/ImCode.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

int main()
{
    // Names from the common Han block, 4 to 12 characters with a model number.
    QRandomGenerator rng(42);
    QStringList names;
    names.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        QString n;
        const int len = 4 + int(rng.bounded(9));
        for (int k = 0; k < len; ++k)
            n += QChar(char16_t(0x4E00 + rng.bounded(0x9FA5 - 0x4E00)));
        n += QStringLiteral(" A-%1").arg(i);
        names << n;
    }
    QElapsedTimer t;
    t.start();
    qsizetype total = 0;
    for (const QString &n : names)
        total += MakeIMCode(n, 2, 255).size();
    const double first = t.nsecsElapsed() / 1e6;
    t.restart();
    for (const QString &n : names)
        total += MakeIMCode(n, 2, 255).size();
    const double second = t.nsecsElapsed() / 1e6;
    std::printf("MakeIMCode, 10000 names: first pass %.1f ms (cold cache), second pass %.1f ms; %lld letters\n",
                first, second, (long long)total);
    return 0;
}
