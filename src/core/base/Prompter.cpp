/*
 * Sends messages, questions and progress texts to whichever prompter and progress sink are
 * installed at the moment of the call. Two process-wide pointers hold the installed objects; while
 * one is null, a static fallback defined here answers in its place, so callers get a usable
 * reference either way. The free functions add the box kind or a flag and forward, and Say picks
 * one of them from a Message.
 */
#include "core/base/Prompter.h"

#include <QDebug>

namespace {

// Answers as a user who declines would: no to a question, cancelled for input and file choices.
// Callers then take their cancel path and nothing waits for a user.
class LogPrompter : public Prompter
{
public:
    void message(Kind, const QString &text, const QString &title) override
    {
        qWarning().noquote() << title << ':' << text;
    }
    bool askYesNo(const QString &text, const QString &title, bool) override
    {
        qWarning().noquote() << title << ':' << text << "-> no";
        return false;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
};

class NullProgress : public ProgressSink
{
public:
    void begin(const QString &, const QString &) override {}
    void setText(const QString &) override {}
    void end() override {}
};

LogPrompter g_logPrompter;
NullProgress g_nullProgress;
// Neither pointer owns its object: nothing here deletes it, so whoever installs one keeps it alive
// until it is replaced.
Prompter *g_prompter = nullptr;
ProgressSink *g_progress = nullptr;

} // namespace

// A null return means the fallback was in use; passing the returned pointer back later restores
// exactly the earlier state.
Prompter *SetPrompter(Prompter *prompter)
{
    Prompter *old = g_prompter;
    g_prompter = prompter;
    return old;
}

Prompter &CurrentPrompter() { return g_prompter ? *g_prompter : g_logPrompter; }

ProgressSink *SetProgressSink(ProgressSink *sink)
{
    ProgressSink *old = g_progress;
    g_progress = sink;
    return old;
}

ProgressSink &CurrentProgressSink() { return g_progress ? *g_progress : g_nullProgress; }

void ShowInfo(const QString &text, const QString &title)
{
    CurrentPrompter().message(Prompter::Kind::Info, text, title);
}
void ShowWarning(const QString &text, const QString &title)
{
    CurrentPrompter().message(Prompter::Kind::Warning, text, title);
}
void ShowError(const QString &text, const QString &title)
{
    CurrentPrompter().message(Prompter::Kind::Error, text, title);
}
bool AskYesNo(const QString &text, const QString &title)
{
    return CurrentPrompter().askYesNo(text, title, false);
}
bool AskYesNoDefaultNo(const QString &text, const QString &title)
{
    return CurrentPrompter().askYesNo(text, title, true);
}
void ShowNotice(const QString &text, const QString &title)
{
    CurrentPrompter().message(Prompter::Kind::Notice, text, title);
}
std::optional<QString> InputBox(const QString &title, const QString &prompt, const QString &defaultText)
{
    return CurrentPrompter().inputBox(title, prompt, defaultText, false);
}
std::optional<QString> PasswordBox(const QString &title, const QString &prompt, const QString &defaultText)
{
    return CurrentPrompter().inputBox(title, prompt, defaultText, true);
}

ProgressScope::ProgressScope(const QString &text, const QString &caption)
{
    // The order turns round here: the constructor takes the text first, begin() takes the caption
    // first.
    CurrentProgressSink().begin(caption, text);
}
// The sink is looked up afresh for each call, so one sink must stay installed for the whole life
// of a scope to see begin and end as a pair.
ProgressScope::~ProgressScope() { CurrentProgressSink().end(); }
void ProgressScope::setText(const QString &text) { CurrentProgressSink().setText(text); }

void Say(const Message &m)
{
    if (m.text.isEmpty())
        return;
    switch (m.kind) {
    case Message::Kind::Info:
        ShowInfo(m.text, m.title);
        break;
    case Message::Kind::Warning:
        ShowWarning(m.text, m.title);
        break;
    case Message::Kind::Error:
        ShowError(m.text, m.title);
        break;
    case Message::Kind::Notice:
        ShowNotice(m.text, m.title);
        break;
    }
}
