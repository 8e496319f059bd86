#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Everything the program asks or tells the user goes through one replaceable prompter: the
// program installs real dialogs, tests install a scripted one that records what was shown
// and returns prepared answers. Core code never touches a widget.
class Prompter
{
public:
    enum class Kind { Info, Warning, Error, Notice };

    virtual ~Prompter() = default;

    virtual void message(Kind kind, const QString &text, const QString &title) = 0;
    // defaultNo: Enter answers "否" (a question whose "是" throws work away).
    virtual bool askYesNo(const QString &text, const QString &title, bool defaultNo) = 0;
    // std::nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString &title, const QString &prompt,
                                            const QString &defaultText, bool password) = 0;
    // Empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString folderName(const QString &title, const QString &dir) = 0;
};

// Busy feedback for long work: the program shows its small progress window, tests record
// the texts.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void begin(const QString &caption, const QString &text) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void end() = 0;
};

// Installs a prompter or progress sink for the process (nullptr restores the fallbacks,
// which write to the log and answer "no"). Returns the previous one.
Prompter *SetPrompter(Prompter *prompter);
Prompter &CurrentPrompter();
ProgressSink *SetProgressSink(ProgressSink *sink);
ProgressSink &CurrentProgressSink();

inline constexpr char16_t kTitleInfo[] = u"友情提示";
inline constexpr char16_t kTitleWarning[] = u"系统警告";
inline constexpr char16_t kTitleError[] = u"错误提示";
inline constexpr char16_t kTitleQuestion[] = u"系统询问";

void ShowInfo(const QString &text, const QString &title = QString::fromUtf16(kTitleInfo));
void ShowWarning(const QString &text, const QString &title = QString::fromUtf16(kTitleWarning));
void ShowError(const QString &text, const QString &title = QString::fromUtf16(kTitleError));
bool AskYesNo(const QString &text, const QString &title = QString::fromUtf16(kTitleQuestion));
// The same question with "否" as the answer Enter gives.
bool AskYesNoDefaultNo(const QString &text, const QString &title = QString::fromUtf16(kTitleQuestion));
void ShowNotice(const QString &text, const QString &title = QString::fromUtf16(kTitleInfo));

// What an operation has to tell the clerk, handed back for the window to say: the kind of box,
// the text and its title. An empty text says nothing.
struct Message
{
    enum class Kind { Info, Warning, Error, Notice };
    Kind kind = Kind::Info;
    QString text, title;
    static Message info(const QString &text) { return {Kind::Info, text, QString::fromUtf16(kTitleInfo)}; }
    static Message warning(const QString &text) { return {Kind::Warning, text, QString::fromUtf16(kTitleWarning)}; }
    static Message error(const QString &text) { return {Kind::Error, text, QString::fromUtf16(kTitleError)}; }
    static Message notice(const QString &text) { return {Kind::Notice, text, QString::fromUtf16(kTitleInfo)}; }
};
// Shows the message through the installed prompter; nothing for an empty one.
void Say(const Message &message);
std::optional<QString> InputBox(const QString &title, const QString &prompt,
                                const QString &defaultText = {});
std::optional<QString> PasswordBox(const QString &title, const QString &prompt,
                                   const QString &defaultText = {});

// Shows the busy window for the lifetime of the object.
class ProgressScope
{
public:
    explicit ProgressScope(const QString &text,
                           const QString &caption = QStringLiteral("下载数据"));
    ~ProgressScope();
    void setText(const QString &text);
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
};
