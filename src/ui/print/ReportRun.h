#pragma once

#include "print/ReportEngine.h"

#include <QDateTime>
#include <memory>

class Dataset;

// What a print window hands the engine: copies of the master's current row and of all the
// detail rows (the data sets may move on while a preview is open), the variables and the
// three functions.
class ReportRun
{
public:
    // master and detail may be the same data set (the report kinds) or null.
    ReportRun(Dataset *master, Dataset *detail, const QDateTime &begin = {}, const QDateTime &end = {});
    ~ReportRun();
    Report::Document layout(const Report::Template &t) const;
    const Report::Inputs &inputs() const { return m_inputs; }

private:
    std::unique_ptr<Report::DataSource> m_master, m_detail;
    Report::Inputs m_inputs;
};

// The variables of a run with no data (the designer's preview).
Report::Inputs DesignInputs();
