/*
 * Runs one typed or loaded SQL text, either as a query whose rows appear in the grid or as an
 * update that needs a confirmation. The two radio buttons decide which path btnRunClick takes.
 * Queries go through the script dataset of Tdm, which the grid is bound to from the start, so a
 * new result appears there without further wiring. That dataset outlives the window, and the
 * destructor therefore closes it.
 */
#include "ui/maintenance/Unit_SQL.h"

#include "core/base/Prompter.h"
#include "core/maintenance/Maintenance.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Named.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Dereferences the Tdm instance without a check, so Tdm must exist before the window is built and
// until it is destroyed.
Dataset &script() { return *Tdm::instance()->fdSQLScript; }
}

TfrmSQL::TfrmSQL(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmSQL"_s);
    setWindowTitle(u"SQL脚本维护工具"_s);
    setEnterMovesFocus(false);   // Enter is a new line in the statement
    mmSQL = Named(new QPlainTextEdit(this), "mmSQL");
    // Tab then moves on to the next control instead of putting a tab character in the statement.
    mmSQL->setTabChangesFocus(true);
    gdResult = Named(new DataGrid(this), "gdResult");
    gdResult->setDataset(&script());
    gdResult->setEmptyText(u"暂无数据显示"_s);
    rbQuery = Named(new QRadioButton(u"查询命令"_s, this), "rbQuery");
    rbUpdate = Named(new QRadioButton(u"更新命令"_s, this), "rbUpdate");
    // Update is preselected, so a run without a deliberate choice meets the confirmation question
    // first.
    rbUpdate->setChecked(true);
    btnRun = NamedButton(this, "btnRun", u"执行"_s);
    btnLoad = NamedButton(this, "btnLoad", u"载入SQL文件"_s);
    btnClean = NamedButton(this, "btnClean", u"清空命令"_s);
    btnExit = NamedButton(this, "btnExit", u"退出"_s);
    btnRun->setToolTip(u"执行 (Ctrl+Enter)"_s);
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{rbQuery, rbUpdate})
        bar->addWidget(w);
    bar->addStretch();
    for (QPushButton *b : {btnRun, btnLoad, btnClean, btnExit})
        bar->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(mmSQL, 2);
    lay->addLayout(bar);
    lay->addWidget(gdResult, 3);
    resize(820, 560);
    connect(btnRun, &QPushButton::clicked, this, &TfrmSQL::btnRunClick);
    connect(btnLoad, &QPushButton::clicked, this, &TfrmSQL::loadFile);
    connect(btnClean, &QPushButton::clicked, this, [this] {
        mmSQL->clear();
        mmSQL->setFocus();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Return and the keypad's Enter are different keys in Qt, so both get a shortcut. The action
    // has to be added to the window for its shortcuts to work.
    auto *run = new QAction(this);
    run->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(run);
    connect(run, &QAction::triggered, this, &TfrmSQL::btnRunClick);
}

// An exception that left a destructor would end the program, so whatever close() throws is
// swallowed.
TfrmSQL::~TfrmSQL()
{
    try {
        script().close();
    } catch (...) {
        // The window goes either way.
    }
}

// The emptiness test is made on what StatementText returns, not on the raw editor text. SqlError
// is turned into a warning on both paths, and the editor keeps its text for another try.
void TfrmSQL::btnRunClick()
{
    const QString text = Maintenance::StatementText(mmSQL->toPlainText());
    if (text.isEmpty()) {
        ShowWarning(u"SQL命令不能为空。"_s, u"系统警告"_s);
        mmSQL->setFocus();
        return;
    }
    if (rbQuery->isChecked()) {
        try {
            Maintenance::RunQuery(script(), text);
            // Reached only when the query succeeded; a failed one leaves the column widths alone.
            AutoFitGridColumns(gdResult);
        } catch (const SqlError &e) {
            ShowWarning(u"查询失败："_s + e.message(), u"系统警告"_s);
        }
        return;
    }
    // A statement that changes data is run only when the operator says so.
    if (!AskYesNo(u"将执行更新命令，数据更改后不能撤消，是否继续？"_s, u"系统询问"_s))
        return;
    // The update path does not touch the script dataset, so the grid goes on showing the last
    // query.
    try {
        Maintenance::RunUpdate(text);
        ShowInfo(u"更新成功。"_s, u"友情提示"_s);
    } catch (const SqlError &e) {
        ShowWarning(u"更新失败："_s + e.message(), u"系统警告"_s);
    }
}

// Replaces the whole editor text but runs nothing; the operator still has to press the run button.
void TfrmSQL::loadFile()
{
    const QString path = CurrentPrompter().openFileName(u"载入SQL文件"_s, QString(), u"*.txt (*.txt);;*.sql (*.sql)"_s);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowWarning(u"文件打不开："_s + f.errorString(), u"系统警告"_s);
        return;
    }
    // A script is a few kilobytes; a file beyond this is not one.
    if (f.size() > 4 * 1024 * 1024) {
        ShowWarning(u"文件太大，不是SQL脚本。"_s, u"系统警告"_s);
        return;
    }
    // The bytes are decoded as UTF-8, so scripts are expected in that encoding.
    mmSQL->setPlainText(QString::fromUtf8(f.readAll()));
}
