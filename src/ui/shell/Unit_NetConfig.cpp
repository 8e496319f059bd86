/*
 * Two dialogs that edit the server settings in the Servercfg section of the program's ini file:
 * one for the address, port and login of a server in the local network, the other for the cloud
 * key. TfrmNetConfig loads its fields each time it is shown, TfrmYunConfig once in its
 * constructor. In both, save() checks the input, writes it and returns true only after the file
 * has been synced, and the save button closes the dialog only on that result.
 */
#include "ui/shell/Unit_NetConfig.h"
#include "ui/widgets/Named.h"

#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/base/Prompter.h"
#include "core/base/IniFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmNetConfig::TfrmNetConfig(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmNetConfig"_s);
    setWindowTitle(u"服务器配置程序"_s);
    btnLan = new QRadioButton(u"局域网服务器"_s, this);
    btnLan->setObjectName(u"btnLan"_s);
    // save() goes on only while this is checked, so it is selected from the start.
    btnLan->setChecked(true);
    edtIP = NamedEdit(this, "edtIP");
    edtPort = NamedEdit(this, "edtPort");
    // Up to five digits, or none: the field may be cleared while typing, and save() refuses an
    // empty port.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,5}"_s), edtPort));
    edtName = NamedEdit(this, "edtName");
    edtPwd = NamedEdit(this, "edtPwd");
    edtPwd->setEchoMode(QLineEdit::Password);
    btnSave = new QPushButton(u"保存(&Y)"_s, this);
    btnSave->setObjectName(u"btnSave"_s);
    btnCancel = new QPushButton(u"取消(&C)"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnMore = new QPushButton(u"更多(&M)..."_s, this);
    btnMore->setObjectName(u"btnMore"_s);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(btnLan);
    lay->addWidget(new QLabel(u"请输入服务器端电脑的IP地址或计算机名称"_s, this));
    lay->addWidget(edtIP);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMore);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    // Port, user and password are out of sight (and out of the Tab chain) in the short window
    // until "更多" opens it further.
    auto *morePanel = new QWidget(this);
    morePanel->setObjectName(u"pnlMore"_s);
    auto *more = new QGridLayout(morePanel);
    more->setContentsMargins(0, 0, 0, 0);
    more->addWidget(new QLabel(u"服务器端口号："_s, morePanel), 0, 0);
    // The edits were created as children of the dialog; adding them to this layout moves them into
    // morePanel, so hiding the panel hides them too.
    more->addWidget(edtPort, 0, 1);
    more->addWidget(new QLabel(u"数据库用户名："_s, morePanel), 1, 0);
    more->addWidget(edtName, 1, 1);
    more->addWidget(new QLabel(u"SA用户密码："_s, morePanel), 2, 0);
    more->addWidget(edtPwd, 2, 1);
    lay->addStretch();
    lay->addWidget(morePanel);
    lay->addStretch();
    morePanel->hide();
    setFixedSize(420, 285);
    connect(btnMore, &QPushButton::clicked, this, [this, morePanel] {
        // The height itself is the state of the window: 285 is short, 446 is open. The first click
        // finds 285, shows the panel and sets 446; the next finds 446 and goes back. The value 285
        // here must stay equal to the initial setFixedSize(), or the first click would not open
        // the panel.
        const bool open = height() == 285;
        morePanel->setVisible(open);
        setFixedSize(420, open ? 446 : 285);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
}

// Reads the file on every show, so edits left unsaved in an earlier showing are replaced by the
// stored values. Each missing entry gets a default, for example port 9296.
void TfrmNetConfig::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    const QString sc = u"Servercfg"_s;
    edtPort->setText(ini.readString(sc, u"ServerPort"_s, u"9296"_s));
    edtName->setText(ini.readString(sc, u"LoginNetName"_s, u"SYSDBA"_s));
    // The default password is for a missing PWD entry only. A stored one goes through
    // decodePassword(), the counterpart of the encoding in save().
    edtPwd->setText(ini.valueExists(sc, u"PWD"_s) ? SysSettings::decodePassword(ini.readString(sc, u"PWD"_s))
                                                  : G().DefaultServerPassword);
    edtIP->setText(ini.readString(sc, u"ServerIp"_s, u"127.0.0.1"_s));
}

// The checks run in the order address, port, user, and the first failure ends the call before
// anything is written. The password is not checked and may be left empty.
bool TfrmNetConfig::save()
{
    if (!btnLan->isChecked())
        return false;
    // Warns, puts the cursor in the field at fault and returns false, so that a check can return
    // its result directly.
    auto refuse = [](QLineEdit *e, const QString &text) {
        ShowWarning(text, u"系统警告"_s);
        e->setFocus();
        return false;
    };
    if (edtIP->text().trimmed().isEmpty())
        return refuse(edtIP, u"服务器名或IP地址不能为空。"_s);
    if (edtPort->text().trimmed().isEmpty())
        return refuse(edtPort, u"请输入服务器端口号。"_s);
    if (edtName->text().trimmed().isEmpty())
        return refuse(edtName, u"数据库用户名不能为空。默认为：SYSDBA"_s);
    IniFile ini(SysSettings::iniPath(G().AppPath));
    const QString sc = u"Servercfg"_s;
    ini.writeString(sc, u"ServerIP"_s, edtIP->text().trimmed());
    ini.writeString(sc, u"ServerPort"_s, edtPort->text().trimmed());
    ini.writeString(sc, u"LoginNetName"_s, edtName->text().trimmed());
    ini.writeString(sc, u"PWD"_s, SysSettings::encodePassword(edtPwd->text().trimmed()));
    // When the file cannot be written the dialog stays open with the input intact, so the user can
    // try again.
    if (!ini.sync()) {
        ShowError(u"无法写入配置文件：%1"_s.arg(ini.path()), u"错误提示"_s);
        return false;
    }
    ShowInfo(u"服务器配置信息保存成功，请重新启动本软件。"_s, u"友情提示"_s);
    return true;
}

TfrmYunConfig::TfrmYunConfig(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmYunConfig"_s);
    setWindowTitle(u"云端服务器配置"_s);
    setEnterMovesFocus(false);   // the key may be pasted over several lines
    mmKey = new QPlainTextEdit(this);
    mmKey->setObjectName(u"mmKey"_s);
    btnSave = new QPushButton(u"保存配置"_s, this);
    btnSave->setObjectName(u"btnSave"_s);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(u"请输入Varnok软件云端身份验证密匙："_s, this));
    lay->addWidget(mmKey);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnSave);
    lay->addLayout(row);
    resize(460, 240);
    // An existing key is shown for editing; without one the box starts empty.
    mmKey->setPlainText(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"Servercfg"_s, u"UKEY"_s));
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
}

// The key must end up as a single line in the ini file, so line breaks from pasting are taken out
// before it is stored.
bool TfrmYunConfig::save()
{
    QString key = mmKey->toPlainText();
    // Tested on a trimmed copy, so a text of nothing but spaces and line breaks counts as empty.
    if (key.trimmed().isEmpty()) {
        ShowInfo(u"请输入密匙。"_s, u"友情提示"_s);
        return false;
    }
    // Breaks are removed without putting a space in their place: "AB", a line break and "CD"
    // become "ABCD". Spaces inside the key are kept; trimmed() below takes off only those at the
    // ends.
    key.remove(u'\r');
    key.remove(u'\n');
    IniFile ini(SysSettings::iniPath(G().AppPath));
    ini.writeString(u"Servercfg"_s, u"UKEY"_s, key.trimmed());
    if (!ini.sync()) {
        ShowError(u"无法写入配置文件：%1"_s.arg(ini.path()), u"错误提示"_s);
        return false;
    }
    ShowInfo(u"服务器配置信息保存成功，请重新启动本软件。"_s, u"友情提示"_s);
    return true;
}
