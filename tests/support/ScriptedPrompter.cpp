/*
 * Stands in for the program's dialogs and progress display during a test. Each request is logged
 * in the order it came, then answered at once from the front of a queue the test filled
 * beforehand; an empty queue answers as a user who declines or cancels. The previous prompter and
 * sink come back when the object dies, so nested instances must be destroyed in reverse order of
 * creation.
 */
#include "ScriptedPrompter.h"

using namespace Qt::StringLiterals;

ScriptedPrompter::ScriptedPrompter()
{
    m_prevPrompter = SetPrompter(this);
    m_prevSink = SetProgressSink(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    SetPrompter(m_prevPrompter);
    SetProgressSink(m_prevSink);
}

void ScriptedPrompter::message(Kind kind, const QString &text, const QString &title)
{
    static const char *const names[] = {"info", "warning", "error", "notice"};
    // The kind's number indexes the table, so the names must keep the order of the Kind values.
    shown.append({QString::fromLatin1(names[int(kind)]), title, text});
}

bool ScriptedPrompter::askYesNo(const QString &text, const QString &title, bool defaultNo)
{
    shown.append({u"question"_s, title, text, defaultNo});
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
}

std::optional<QString> ScriptedPrompter::inputBox(const QString &title, const QString &prompt,
                                                  const QString &, bool)
{
    shown.append({u"input"_s, title, prompt});
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

QString ScriptedPrompter::openFileName(const QString &title, const QString &, const QString &filter)
{
    shown.append({u"open"_s, title, filter});   // the filter offered, as the text
    // Open, save and folder requests share this one queue, so a test queues paths in the order the
    // program asks.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompter::saveFileName(const QString &title, const QString &, const QString &)
{
    shown.append({u"save"_s, title, QString()});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompter::folderName(const QString &title, const QString &)
{
    shown.append({u"folder"_s, title, QString()});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

void ScriptedPrompter::begin(const QString &, const QString &text)
{
    ++progressDepth;
    progressTexts << text;
}

void ScriptedPrompter::setText(const QString &text) { progressTexts << text; }
void ScriptedPrompter::end() { --progressDepth; }
