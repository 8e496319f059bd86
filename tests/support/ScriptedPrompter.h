#pragma once

#include "core/base/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

// Records every message and question and answers from prepared queues. Installed for the
// lifetime of the object.
class ScriptedPrompter : public Prompter, public ProgressSink
{
public:
    struct Shown
    {
        QString kind;   // "info", "warning", "error", "notice", "question", "input", "open", "save", "folder"
        QString title;
        QString text;
        bool defaultNo = false;   // questions: Enter answers "否"
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    QList<Shown> shown;
    QStringList progressTexts;
    QQueue<bool> yesNoAnswers;                       // default: no
    QQueue<std::optional<QString>> inputAnswers;     // default: cancel
    QQueue<QString> fileAnswers;                     // default: cancelled (empty)

    void message(Kind kind, const QString &text, const QString &title) override;
    bool askYesNo(const QString &text, const QString &title, bool defaultNo) override;
    std::optional<QString> inputBox(const QString &title, const QString &prompt,
                                    const QString &defaultText, bool password) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString folderName(const QString &title, const QString &dir) override;

    void begin(const QString &caption, const QString &text) override;
    void setText(const QString &text) override;
    void end() override;
    int progressDepth = 0;

    Shown last() const { return shown.isEmpty() ? Shown{} : shown.last(); }
    void clear() { shown.clear(); progressTexts.clear(); }

private:
    Prompter *m_prevPrompter;
    ProgressSink *m_prevSink;
};
