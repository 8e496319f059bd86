#pragma once

#include <QString>

class Dataset;
class QTreeWidget;
class QTreeWidgetItem;

// Class trees of products, trading units and employees. Every node but the root "所有类别"
// carries its class ID (Qt::UserRole) and name (Qt::UserRole + 1). Messages are notices.
namespace ClassTree {
constexpr int IdRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
}

void LoadClassTree(const QString &classTable, QTreeWidget *tree);
// Rebuilds the tree from an open query over a class table read in ID order; throws SqlError
// when a row's parent was not read before it (the nodes made so far stay).
void FillClassTree(Dataset &query, QTreeWidget *tree);
void AddSiblingClass(const QString &classTable, QTreeWidget *tree);
void AddChildClass(const QString &classTable, QTreeWidget *tree);
void RenameClass(const QString &classTable, QTreeWidget *tree);
void DeleteClass(const QString &classTable, const QString &masterTable, QTreeWidget *tree);
// ",id,id…" of every node below a node, depth first in tree order.
QString ClassIdList(QTreeWidgetItem *node);
// " WHERE CLASSID IN(id,…)" for a selected node, empty for the root (the whole list).
QString ClassFilter(QTreeWidgetItem *node, const QString &column = QStringLiteral("CLASSID"));
