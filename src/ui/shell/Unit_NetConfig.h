#pragma once

#include "ui/widgets/UnitBaseForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "服务器配置程序": the database server of the network mode.
class TfrmNetConfig : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmNetConfig(QWidget *parent = nullptr);
    QLineEdit *edtIP, *edtPort, *edtName, *edtPwd;
    QRadioButton *btnLan;
    QPushButton *btnSave, *btnCancel, *btnMore;
    bool save();   // "保存(&Y)": true when written

protected:
    void showEvent(QShowEvent *e) override;
};

// "云端服务器配置": the access key of the remote mode.
class TfrmYunConfig : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmYunConfig(QWidget *parent = nullptr);
    QPlainTextEdit *mmKey;
    QPushButton *btnSave;
    bool save();
};
