#pragma once

class QComboBox;
class QLineEdit;
class QPushButton;
class QDateEdit;
class QString;
class QVariant;
class QWidget;

// Empties every edit, labelled edit and memo of a window and sets every date picker to now.
void ClearInputs(QWidget *window);
// Disables every control of a window except those named btnClose and btnPrint (any case);
// labels are greyed too.
void LockInputs(QWidget *window);
// The two date boxes of a period ("dt1", "dt2"), set to the first and last day of the current
// month, with a calendar drop-down and the date shown as yyyy-MM-dd.
void MakeMonthRange(QWidget *parent, QDateEdit *&from, QDateEdit *&to);

// Shows a stored text in a fixed list: the item with that text, or, when the list has none (an
// old or imported value, or NULL shown as an empty item), an extra item that keeps it, so
// that saving writes back what was stored unless the user chooses otherwise.
void ShowStoredChoice(QComboBox *box, const QString &text);
// The same for a yes/no column shown as two words; NULL shows as the empty extra item.
void ShowStoredFlag(QComboBox *box, const QVariant &stored, const QString &yesText, const QString &noText);

// A box with its "..." button beside it: the button stays out of the Tab chain and F4 or
// Alt+Down in the box presses it. Returns the widget holding both, for the layout.
QWidget *PickerField(QWidget *parent, QLineEdit *box, QPushButton *button);
