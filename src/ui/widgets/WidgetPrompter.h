#pragma once

#include "core/base/Prompter.h"

// The prompter the program installs: the program's message dialog for messages and
// questions, standard Qt dialogs (in Chinese) for input and files.
class WidgetPrompter : public Prompter
{
public:
    void message(Kind kind, const QString &text, const QString &title) override;
    bool askYesNo(const QString &text, const QString &title, bool defaultNo) override;
    std::optional<QString> inputBox(const QString &title, const QString &prompt,
                                    const QString &defaultText, bool password) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString folderName(const QString &title, const QString &dir) override;
};
