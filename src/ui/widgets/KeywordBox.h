#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// A picker's keyword box: a grey hint while it is empty and unfocused (entering the box
// clears it and writes black, leaving it blank brings the hint back). Enter reports the trimmed
// keyword unless it is blank or the hint itself; Down brings the hint back and moves to the
// list below.
class KeywordBox : public QObject
{
    Q_OBJECT
public:
    KeywordBox(QLineEdit *box, QString hint, QWidget *list);
    void showHint(bool on);
    // The trimmed keyword; empty while the hint shows.
    QString keyword() const;

Q_SIGNALS:
    void search(const QString &keyword);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    QLineEdit *m_box;
    QString m_hint;
    QWidget *m_list;
    bool m_showing = true;
};
