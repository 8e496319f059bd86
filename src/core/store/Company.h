#pragma once

#include <QString>

// The company details (one row of ZLCOMPANY) that head every printed report.
struct CompanyInfo
{
    QString CompanyName, CompanyAddr, CompanyMan, CompanyPhone, CompanyFax, CompanyYB, CompanyEmail,
        CompanyURL, CompanyNote;
};

CompanyInfo LoadCompany();   // the first row, trimmed; empty when there is none
// Writes the row (adds it when the table is empty) and the process-wide company variables.
// Throws SqlError.
void SaveCompany(const CompanyInfo &info);
