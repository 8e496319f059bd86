#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <functional>

class Dataset;
class QWidget;

// What the windows of one part of the program open of another's. The subsystems of src/ui
// never include each other: the part that owns a window sets its hook where the program is
// wired together (src/app/main.cpp and the subsystems' Register… functions), and a hook that
// was never set is said as unavailable by its caller.
namespace WindowHooks {

// "新增" in a picker or a drop-down: the master-data editor of the kind, in add mode, modal.
enum class Record { Employee, Unit, Product, Warehouse };
inline std::function<void(Record record, QWidget *parent)> addRecord;

// A stored bill shown read-only ("RK" stock-in, "CK" stock-out).
inline std::function<void(const QString &billType, const QString &billCode, QWidget *parent)> viewBill;

// The rows of a report printed with the print template kind, the period and the chart below.
struct ReportPrint
{
    int printKind = -1;
    Dataset *rows = nullptr;
    QDate from, to;
    QImage chart;
    QString caption;
};
inline std::function<void(const ReportPrint &print, QWidget *parent)> printReport;

} // namespace WindowHooks
