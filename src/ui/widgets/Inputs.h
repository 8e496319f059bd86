#pragma once

class QDateEdit;
class QWidget;

// Empties every edit, labelled edit and memo of a window and sets every date picker to now.
void ClearInputs(QWidget *window);
// Disables every control of a window except those named btnClose and btnPrint (any case);
// labels are greyed too.
void LockInputs(QWidget *window);
// The two date boxes of a period ("dt1", "dt2"), set to the first and last day of the current
// month, with a calendar drop-down and the date shown as yyyy-MM-dd.
void MakeMonthRange(QWidget *parent, QDateEdit *&from, QDateEdit *&to);
