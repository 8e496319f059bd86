#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// The label lists of "打印条码标签", both in memory: the chosen products (fmBarCode, one row
// each, with the number of labels) and the labels to print (fmPrintBarCode, one row a label).
namespace BarcodeLabels {

void Open();    // both lists, empty
void Close();

// Appends the given rows of the picker's products that have a barcode, each with one label;
// returns how many were added.
int AddProducts(Dataset &products, const QList<int> &rows);
void SetValue(int row, const QString &field, const QVariant &value);
void Clear();
// Rebuilds the label list: each product row as many times as its count (none for 0 or less).
// Returns the number of labels.
int Expand();

} // namespace BarcodeLabels
