#pragma once

#include <QMetaType>
#include <QString>

// One item of a list's search-field drop-down: the column and its caption.
struct TFieldObj
{
    QString FEnName;
    QString FChName;
};
Q_DECLARE_METATYPE(TFieldObj)
