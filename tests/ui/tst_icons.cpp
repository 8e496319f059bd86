// Icons of the commands: every main-menu command, home-page button and toolbar button has one,
// and the program's own drawings render sharp at the sizes used.
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "ui/bills/BillCommands.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/maintenance/MaintenanceCommands.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/reports/ReportCommands.h"
#include "ui/rights/RightsCommands.h"
#include "ui/shell/UnitMain.h"
#include "ui/shell/UnitUI.h"
#include "ui/widgets/Icons.h"

#include <QAction>
#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Opaque pixels of an icon at a size and device pixel ratio.
int inkOf(const QIcon &icon, int size, qreal ratio = 1.0)
{
    const QImage img = icon.pixmap(QSize(size, size), ratio).toImage();
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qAlpha(img.pixel(x, y)) > 128;
    return ink;
}

// The buttons of a window's toolbars (shown ones only: a hidden button needs no icon).
QStringList buttonsWithoutIcon(QWidget *w)
{
    QStringList missing;
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->isVisibleTo(w) && !b->objectName().isEmpty() && !b->objectName().startsWith(u"qt_"_s)
            && b->icon().isNull())
            missing << w->objectName() + u'.' + b->objectName();
    return missing;
}
} // namespace

class TestIcons : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RegisterMasterDataCommands();
        RegisterBillCommands();
        RegisterRightsCommands();
        RegisterMaintenanceCommands();
        RegisterReportCommands();
    }
    void init() { QVERIFY(setUp()); }
    void cleanup()
    {
        delete TfrmUI::frmUI;
        tearDown();
    }

    // Every drawing renders, and at twice the size it is drawn anew (not a blown-up bitmap):
    // the ink grows with the area.
    void ownDrawingsRender()
    {
        int count = 0;
        for (QDirIterator it(u":/icons"_s); it.hasNext();) {
            const QString file = it.next();
            const QIcon icon(file);
            const int small = inkOf(icon, 16);
            const int large = inkOf(icon, 16, 2.0);
            QVERIFY2(small > 10, qPrintable(file));
            QVERIFY2(large > small * 3, qPrintable(file + u" "_s + QString::number(small) + u"/"_s + QString::number(large)));
            ++count;
        }
        QVERIFY(count >= 50);
        QVERIFY(inkOf(ProgramIcon(), 256) > 256 * 200);
    }

    void menuAndHomePage()
    {
        ScriptedPrompter prompter;
        TfrmMain main;
        QStringList missing;
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                if (a->icon().isNull() || inkOf(a->icon(), 16) == 0)
                    missing << a->objectName();
                if (a->menu())
                    walk(a->menu());
            }
        };
        for (QAction *a : main.menuBar()->actions())
            walk(a->menu());
        QCOMPARE(missing, QStringList());

        main.resize(1100, 700);
        main.show();
        main.ShowMPIForm(TfrmUI::frmUI);
        for (QPushButton *b : TfrmUI::frmUI->UIPage->findChildren<QPushButton *>())
            if (b->icon().isNull())
                missing << b->objectName();
        QCOMPARE(missing, QStringList());
        Shot(&main, u"main-icons"_s);
    }

    // The pages the menu opens, and a bill editor: each toolbar button has its icon.
    void toolbars()
    {
        ScriptedPrompter prompter;
        TfrmMain main;
        main.resize(1100, 700);
        main.show();
        const QStringList pages = {u"mmSpInfo"_s,   u"mmCustom"_s,     u"mmEmp"_s,     u"mmCkInfo"_s,   u"mmCKJH"_s,
                                   u"mmSXCH"_s,     u"mmViewStock"_s,  u"mmJXCSUM"_s,  u"mmJXCDetail"_s, u"mmInOutDetailByUnit"_s,
                                   u"mmCKJHDetail"_s, u"mmSXCHDetail"_s, u"mmCKCount"_s, u"mmXSCount"_s,  u"mmYs"_s,
                                   u"mmYf"_s,       u"mmSpLR"_s,       u"mmBillLR"_s,  u"N2"_s,         u"N5"_s,
                                   u"mmkhsum"_s,    u"mmEmpSum"_s,     u"mmOperMan"_s};
        QStringList missing;
        for (const QString &command : pages) {
            main.menuAction(command)->trigger();
            QWidget *page = main.activePage();
            QVERIFY2(page, qPrintable(command));
            missing << buttonsWithoutIcon(page);
            if (command == u"mmSpInfo"_s || command == u"mmCKJH"_s || command == u"mmJXCSUM"_s)
                Shot(&main, u"icons-"_s + command);
        }
        QCOMPARE(missing, QStringList());
        // Where 打印 imports, it shows the import drawing, not the printer.
        main.menuAction(u"mmSpInfo"_s)->trigger();
        auto *importButton = main.activePage()->findChild<QToolButton *>(u"btnPrint"_s);
        QCOMPARE(importButton->text(), u"导入"_s);
        QCOMPARE(importButton->icon().cacheKey(), CommandIcon(u"btnImport"_s).cacheKey());
        TfrmCKJHBill bill;
        QCOMPARE(buttonsWithoutIcon(&bill), QStringList());
        bill.resize(1000, 600);
        bill.show();
        Shot(&bill, u"icons-bill"_s);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
