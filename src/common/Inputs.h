#pragma once

class QWidget;

// Empties every edit, labelled edit and memo of a window and sets every date picker to now.
void ClearInputs(QWidget *window);
// Disables every control of a window except those named btnClose and btnPrint (any case);
// labels are greyed too.
void LockInputs(QWidget *window);
