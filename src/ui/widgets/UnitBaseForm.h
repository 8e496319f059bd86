#pragma once

#include <QDialog>

// Root of the program's windows. Enter presses the default button when the window has one,
// otherwise moves to the next control as Tab does (on a button it presses the button), every button shows the hand cursor, and a window opened on its own is
// centred over the main window. Pages embedded in the main window use the same class with
// Qt::Widget flags.
class TfrmBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBase(QWidget *parent = nullptr, Qt::WindowFlags f = {});
    ~TfrmBase() override;

    // Windows that need Enter for themselves switch the key preview off.
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }

    // Sets the hand cursor on every button of the window (done on first show; call again
    // after adding buttons later).
    void applyHandCursors();

    // The button Enter presses wherever the focus is.
    void setDefaultButton(class QPushButton *button);

    // Embedded as a page, Escape and reject() must not hide the window out of its tab: the
    // page is asked to close instead, and its close event decides.
    void reject() override;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    // A page accepts a close request as any widget does (a dialog's own handling would turn
    // it into reject() and keep the page); windows that refuse override this.
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool m_enterMovesFocus = true;
    bool m_shownOnce = false;
    class QPushButton *m_defaultButton = nullptr;
};
