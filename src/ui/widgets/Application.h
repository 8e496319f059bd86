#pragma once

#include <QApplication>

// The program's application object: the last safety net for an exception that escapes a
// window's own handling. The clerk sees the error with its text and the program goes on.
class VnApplication : public QApplication
{
public:
    VnApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
