// Renders an SVG icon to the PNG sizes of the hicolor icon theme:
//   vn_icon_png ICON.svg OUTDIR NAME   → OUTDIR/<N>x<N>/apps/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

// Loads one icon and renders it at eight fixed sizes, each into its own folder, stopping with 1 at
// the first size that fails.
int main(int argc, char *argv[])
{
    // Must be set before QGuiApplication is built, which picks the platform plugin; this way no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: vn_icon_png ICON.svg OUTDIR NAME\n");
        return 2;
    }
    const QIcon icon(args[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        QDir().mkpath(dir);
        const QPixmap pm = icon.pixmap(QSize(size, size));
        // QIcon may return a pixmap smaller than asked for, so the width is compared too.
        if (pm.isNull() || pm.width() != size || !pm.save(dir + u'/' + args[3] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot render %s at %d\n", qPrintable(args[1]), size);
            return 1;
        }
    }
    return 0;
}
