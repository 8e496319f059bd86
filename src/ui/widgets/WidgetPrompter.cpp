/*
 * Answers the prompter's requests with modal windows placed over the active window. Each call
 * builds or opens its dialog, blocks until the user closes it and hands the result back; no state
 * is kept between calls. Messages and yes/no questions share TfrmMsgDialog and differ in its style
 * and default button.
 */
#include "ui/widgets/WidgetPrompter.h"

#include "ui/widgets/Unit_MsgDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace {
// Delphi-style filters "描述|*.a;*.b|…" become Qt's "描述 (*.a *.b);;…".
QString qtFilter(const QString &filter)
{
    // A filter without a bar is passed on unchanged.
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Takes the parts in pairs: "图片|*.png;*.jpg|全部|*.*" becomes "图片 (*.png *.jpg);;全部 (*.*)". A
    // last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + u" ("_s + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(u";;"_s);
}
} // namespace

void WidgetPrompter::message(Kind kind, const QString &text, const QString &title)
{
    TfrmMsgDialog dlg(QApplication::activeWindow());
    // The caller gets no answer back, so with two buttons either one just closes the message.
    dlg.setStyle(kind == Kind::Notice ? TfrmMsgDialog::Style::TwoButtons
                 : kind == Kind::Error ? TfrmMsgDialog::Style::Error
                                       : TfrmMsgDialog::Style::CloseOnly);
    dlg.ShowMessage(text, title);
}

bool WidgetPrompter::askYesNo(const QString &text, const QString &title, bool defaultNo)
{
    TfrmMsgDialog dlg(QApplication::activeWindow());
    dlg.setStyle(TfrmMsgDialog::Style::TwoButtons);
    // Set before ShowMessage, which gives the first focus by it.
    dlg.setDefaultNo(defaultNo);
    return dlg.ShowMessage(text, title);
}

std::optional<QString> WidgetPrompter::inputBox(const QString &title, const QString &prompt,
                                                const QString &defaultText, bool password)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(u"确定"_s);
    dlg.setCancelButtonText(u"取消"_s);
    // Cancel gives no value at all, which callers can tell from an OK with an empty text.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString WidgetPrompter::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    // A cancelled file dialog gives an empty string, here and in the two functions below.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dir, qtFilter(filter));
}

QString WidgetPrompter::saveFileName(const QString &title, const QString &dir, const QString &filter)
{
    // The program checks for existing files itself and refuses them, so no overwrite question.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, dir, qtFilter(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QString WidgetPrompter::folderName(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, dir);
}
