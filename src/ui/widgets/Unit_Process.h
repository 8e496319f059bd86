#pragma once

#include <QWidget>

#include "core/base/Prompter.h"

class QLabel;

// Small borderless busy window shown while a step of long work runs.
class TfrmProcess : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget *parent = nullptr);
    void setText(const QString &text);   // updates the line and paints it at once
    QString text() const;
    QLabel *Label1;
};

// The program's progress sink: one TfrmProcess, centred on the desktop, while work runs.
// Nested scopes share the window.
class ProcessProgressSink : public ProgressSink
{
public:
    ~ProcessProgressSink() override;
    void begin(const QString &caption, const QString &text) override;
    void setText(const QString &text) override;
    void end() override;
    TfrmProcess *window() const { return m_window; }

private:
    TfrmProcess *m_window = nullptr;
    int m_depth = 0;
};
