/*
 * Sets up the in, out and stock summary page and puts a red note under its filters that unapproved
 * bills stay out of the totals.
 */
#include "ui/reports/Unit_InOutSum.h"

#include "ui/widgets/Named.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmInOutSum::TfrmInOutSum(QWidget *parent)
    : TfrmReportPage(Reports::InOutSum(), parent)
{
    Label3 = Named(new QLabel(u"未审核单据不在汇总范围"_s, tsLeft), "Label3");
    Label3->setStyleSheet(u"color: red;"_s);
    m_filters->addWidget(Label3);
}
