#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class QWidget;

// The program's own message box: borderless, white, a grey title bar that drags the window,
// and two flat buttons "是" / "否". Enter answers yes (no, after setDefaultNo), Escape and "X"
// answer no.
class TfrmMsgDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Style { TwoButtons, CloseOnly, Error };

    explicit TfrmMsgDialog(QWidget *parent = nullptr);

    void setStyle(Style style);
    // Enter answers "否", which is drawn as the button Enter presses.
    void setDefaultNo(bool on);
    // Lays the dialog out for the message and shows it modally; returns bFlag.
    bool ShowMessage(const QString &message, const QString &title);
    // Lays out without showing (used by ShowMessage and by tests that look at the window).
    void prepare(const QString &message, const QString &title);

    bool bFlag = false;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void answer(bool yes);
    void layoutButtons();

    QWidget *m_titleBar;
    QLabel *m_title;
    QPushButton *m_close;
    QLabel *m_message;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    Style m_style = Style::TwoButtons;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_defaultNo = false;
};
