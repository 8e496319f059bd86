/*
 * Checks the message dialog, the progress window and the base form by building real widgets and
 * reading back their sizes, texts, colours, focus and answers. Looks are tested after prepare(),
 * which lays the dialog out without blocking. Answers are tested through ShowMessage(), which
 * blocks, so the key press or click has to be queued beforehand. Each slot builds its own windows
 * on the stack and carries no state over to the next.
 */
#include "ScriptedPrompter.h"
#include "ui/widgets/Unit_MsgDialog.h"
#include "ui/widgets/Unit_Process.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMsgDialog : public QObject
{
    Q_OBJECT

    static QColor background(QWidget *w, const QPoint &at)
    {
        // The point is in the widget's coordinates but is looked up in the grabbed image's pixels,
        // so the two agree at a device pixel ratio of 1.
        return w->grab().toImage().pixelColor(at);
    }

private Q_SLOTS:
    void sizeFollowsMessage()
    {
        TfrmMsgDialog dlg;
        dlg.prepare(u"保存成功。"_s, u"友情提示"_s);
        QCOMPARE(dlg.size(), QSize(399, 187));
        QCOMPARE(dlg.windowTitle(), u"友情提示"_s);
        QString lines;
        for (int i = 0; i < 12; ++i)
            lines += u"第%1行：这是一段很长很长很长很长很长很长很长很长的说明文字\n"_s.arg(i + 1);
        // trimmed() drops the newline after the twelfth line, so the label has no empty
        // thirteenth. The same dialog is prepared twice, which shows that the size is worked out
        // again and not kept from the short text.
        dlg.prepare(lines.trimmed(), u"友情提示"_s);
        QVERIFY(dlg.width() > 399);
        QVERIFY(dlg.height() > 187);
        auto *msg = dlg.findChild<QLabel *>(u"lbMsg"_s);
        QCOMPARE(msg->pos(), QPoint(36, 56));
        // With the label at (36, 56), the extra 100 leaves 44 pixels below it and the extra 120 in
        // the width leaves 84 to its right.
        QCOMPARE(dlg.height(), msg->height() + 100);
        QCOMPARE(dlg.width(), msg->width() + 120);
    }

    void stylesAndButtons()
    {
        TfrmMsgDialog dlg;
        auto *ok = dlg.findChild<QPushButton *>(u"btnOK"_s);
        auto *cancel = dlg.findChild<QPushButton *>(u"btnCancel"_s);
        QVERIFY(ok && cancel);
        dlg.prepare(u"确定要删除吗？"_s, u"系统询问"_s);
        QCOMPARE(ok->text(), u"是"_s);
        QCOMPARE(cancel->text(), u"否"_s);
        // The dialog is not shown yet, so isVisible() would be false for both buttons;
        // isVisibleTo() tells whether the button would appear with the dialog.
        QVERIFY(cancel->isVisibleTo(&dlg));
        QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);

        dlg.setStyle(TfrmMsgDialog::Style::CloseOnly);
        dlg.prepare(u"保存成功。"_s, u"友情提示"_s);
        QCOMPARE(ok->text(), u"关闭"_s);
        QVERIFY(!cancel->isVisibleTo(&dlg));
        // QRect::right() is left + width - 1, hence the extra 1: in a dialog 399 wide, a margin of
        // 20 puts the button's last pixel column at 378.
        QCOMPARE(ok->geometry().right(), dlg.width() - 20 - 1);
        dlg.show();
        QCOMPARE(background(&dlg, QPoint(100, 10)), QColor(225, 225, 225));   // grey title bar
        QCOMPARE(background(&dlg, ok->geometry().center()), QColor(119, 184, 249));
        QCOMPARE(background(&dlg, QPoint(0, 100)), QColor(131, 131, 131));     // frame
        QCOMPARE(background(&dlg, QPoint(20, 100)), QColor(Qt::white));

        dlg.setStyle(TfrmMsgDialog::Style::Error);
        dlg.prepare(u"保存失败，错误信息：x"_s, u"错误提示"_s);
        QCOMPARE(background(&dlg, QPoint(100, 10)), QColor(255, 28, 28));      // red title bar
        dlg.hide();
    }

    void keysAndButtonsAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter") << u"enter"_s << false << true;
        QTest::newRow("Escape") << u"escape"_s << false << false;
        QTest::newRow("是") << u"btnOK"_s << false << true;
        QTest::newRow("否") << u"btnCancel"_s << false << false;
        QTest::newRow("X") << u"btnClose"_s << false << false;
        // The default decides only what a bare Enter answers. Clicking a button, tabbing to the
        // other one or typing Y gives that choice's own answer whichever is the default.
        QTest::newRow("Enter, 否 the default") << u"enter"_s << true << false;
        QTest::newRow("是, 否 the default") << u"btnOK"_s << true << true;
        QTest::newRow("Tab to 否, Enter") << u"tab enter"_s << false << false;
        QTest::newRow("Tab to 是, Enter, 否 the default") << u"tab enter"_s << true << true;
        QTest::newRow("Y, 否 the default") << u"y"_s << true << true;
        QTest::newRow("N") << u"n"_s << false << false;
    }
    void keysAndButtonsAnswer()
    {
        QFETCH(QString, action);
        QFETCH(bool, defaultNo);
        QFETCH(bool, answer);
        TfrmMsgDialog dlg;
        dlg.setDefaultNo(defaultNo);
        // Queued before ShowMessage() blocks, the zero timer fires inside the dialog's own event
        // loop, when the dialog can take input. An action that is none of the key names is taken
        // as the object name of a button to click.
        QTimer::singleShot(0, &dlg, [&] {
            if (action == u"enter"_s)
                QTest::keyClick(&dlg, Qt::Key_Return);
            else if (action == u"tab enter"_s) {
                // Tab moves the focus, so focusWidget() is asked again for the Return; a pointer
                // kept from before would press the old button.
                QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
                QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
            } else if (action == u"y"_s)
                QTest::keyClick(&dlg, Qt::Key_Y);
            else if (action == u"n"_s)
                QTest::keyClick(&dlg, Qt::Key_N);
            else if (action == u"escape"_s)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.findChild<QPushButton *>(action)->click();
        });
        QCOMPARE(dlg.ShowMessage(u"确定吗？"_s, u"系统询问"_s), answer);
        QCOMPARE(dlg.bFlag, answer);
    }

    void processWindow()
    {
        TfrmProcess w;
        QCOMPARE(w.size(), QSize(629, 44));
        QCOMPARE(w.windowTitle(), u"下载数据"_s);
        QCOMPARE(w.text(), u"正在获取数据...请稍后！"_s);
        w.show();
        w.setText(u"正在连接到账套文件..."_s);
        QCOMPARE(w.text(), u"正在连接到账套文件..."_s);
        QCOMPARE(background(&w, QPoint(2, 2)), QColor(255, 255, 223));

        ProcessProgressSink sink;
        // begin() and end() pair up like a counter: after two begins the first end() must leave
        // the window and the second must remove it. The inner begin() replaces the text.
        sink.begin(u"下载数据"_s, u"一"_s);
        sink.begin(u"下载数据"_s, u"二"_s);   // nested work shares the window
        QCOMPARE(sink.window()->text(), u"二"_s);
        sink.end();
        QVERIFY(sink.window());
        sink.end();
        QVERIFY(!sink.window());
    }

    void enterMovesToNextControl()
    {
        TfrmBase form;
        auto *lay = new QVBoxLayout(&form);
        auto *a = new QLineEdit(&form);
        auto *b = new QLineEdit(&form);
        auto *btn = new QPushButton(u"保存(&S)"_s, &form);
        lay->addWidget(a);
        lay->addWidget(b);
        lay->addWidget(btn);
        int clicks = 0;
        connect(btn, &QPushButton::clicked, [&] { ++clicks; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(btn->cursor().shape(), Qt::PointingHandCursor);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        // The keypad's Enter is Key_Enter, a different key code from Key_Return, so both have to
        // move the focus.
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), btn);
        QTest::keyClick(btn, Qt::Key_Return);   // Enter on a button presses it
        QCOMPARE(clicks, 1);

        // Same key and box as in the first step, but with the switch off the focus has to stay
        // where it is.
        form.setEnterMovesFocus(false);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a);
    }
};

QTEST_MAIN(TestMsgDialog)
#include "tst_msgdialog.moc"
