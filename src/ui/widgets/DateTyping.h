#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDateEdit;

// Date boxes take a date typed as digits ("20261214", "2026-12-14", "2026/3/5"), not only the
// arrow keys: what is typed shows in the box and becomes its date once it is a whole date
// (eight digits at once; otherwise on Enter, Tab or leaving the box). A text that is no date
// gives the box its date back. Installed once for the whole program.
class DateTyping : public QObject
{
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    explicit DateTyping(QObject *parent) : QObject(parent) {}
    void show(QDateEdit *box);
    bool commit(QDateEdit *box);   // true when the typing became the date
    void drop(QDateEdit *box);

    QPointer<QDateEdit> m_box;   // the box being typed into
    QString m_typed;
};
