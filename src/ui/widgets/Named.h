#pragma once

#include <QLatin1StringView>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

// Controls are found by their objectName (rights, layouts, tests), so every window makes its
// named controls through these.
template <class T = QWidget> T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1StringView(name));
    return w;
}

inline QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    return Named(new QPushButton(caption, parent), name);
}

inline QLineEdit *NamedEdit(QWidget *parent, const char *name) { return Named(new QLineEdit(parent), name); }
