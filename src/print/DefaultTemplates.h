#pragma once

#include "print/ReportTemplate.h"

#include <QList>

namespace Report {

// The templates a new account set comes with, one per kind the program prints: report kind
// ordinals as the template table stores them.
struct DefaultTemplate
{
    QString name;
    int kind = 0;
    Template tmpl;
};
QList<DefaultTemplate> DefaultTemplates();

// A ruled stock bill of 241 × 140 mm: company, title, bill header, SumRow lines per page
// (padded with blank ruled lines), totals with the amount in capitals. The words name the
// bill and the party.
Template BillTemplate(const QString &title, const QString &partyCaption);
// A column of a printed list: its title, the field it shows, a number pattern for numbers,
// whether it is totalled at the end, and its share of the page's width.
struct ListColumn
{
    QString caption, field, format;
    bool sum = false;
    double weight = 1;
    QString text = {};   // what the row prints when not the field itself ("[从表.ISSH ? …]")
};
// A list report on A4 landscape: company and title, the date range when `dated`, the column
// titles on every page, one ruled line per row, the totals of the summed columns, page numbers.
Template ListTemplate(const QString &title, const QList<ListColumn> &columns, bool dated);
// One label of 50 × 30 mm per page: name, size and price, the product's barcode.
Template LabelTemplate();

} // namespace Report
