#pragma once

#include <QString>

class Dataset;

// The class tables of products, trading units and employees (ZlSpClass, ZlCustomClass,
// ZlEmployeeClass). Table names come only from code. Writes are one transaction each and
// throw SqlError with nothing written.
namespace ClassOps {

// Opens the query over the class table in ID order (parents before their children).
void OpenClasses(Dataset &query, const QString &classTable);
void AddClass(const QString &classTable, int parentId, const QString &name);
void RenameClass(const QString &classTable, int id, const QString &name);

enum class DeleteResult { Deleted, HasChildren, InUse };
// Refuses a class with sub-classes or with records of the master table in it; the tests run
// again inside the delete's transaction.
DeleteResult DeleteClass(const QString &classTable, const QString &masterTable, int id);

} // namespace ClassOps
