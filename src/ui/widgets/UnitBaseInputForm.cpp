/*
 * Builds the common editor for one master-data row and carries it from opening through saving to
 * closing. AddRecord, EditRecord and ViewRecord set the mode in FOpt, fill the boxes through
 * virtual hooks and end in showModal(); btnSaveClick then picks DoInsert or DoUpdate by that mode.
 * For an update, postRecord needs two snapshots: m_before, the row as loadRecord read it, and
 * m_baseline, what the untouched boxes would write. A third, m_cleanState, only decides whether
 * closing has to ask.
 */
#include "ui/widgets/UnitBaseInputForm.h"
#include "ui/widgets/Named.h"

#include "ui/widgets/Inputs.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/Dataset.h"
#include "core/masterdata/MasterRecords.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/base/IniFile.h"
#include "core/store/UnitDm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmBaseInput::TfrmBaseInput(QWidget *parent)
    : TfrmBase(parent)
{
    lbCode = new QLabel(u"编码"_s, this);
    lbCode->setObjectName(u"lbCode"_s);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(u"edtCode"_s);
    lbCode->setBuddy(edtCode);
    btnAdd = NamedButton(this, "btnAdd", u"新增(&A)"_s);
    btnSave = NamedButton(this, "btnSave", u"保存(&S)"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭(&C)"_s);
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_fields->addWidget(lbCode, 0, 0);
    m_fields->addWidget(edtCode, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_fields);
    lay->addStretch();
    lay->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        if (btnSave->isVisible() && btnSave->isEnabled())
            btnSave->click();
    });
    btnSave->setToolTip(u"保存（Ctrl+S）"_s);
}

QLabel *TfrmBaseInput::addField(const QString &label, QWidget *field, int column, int span, const QString &fieldName)
{
    auto *l = new QLabel(label, this);
    if (!fieldName.isEmpty())
        fieldLabels.insert(fieldName.toUpper(), l);
    l->setBuddy(field);
    // Each logical column takes two grid columns, label then field, so column 1 uses cells 2 and
    // 3. A span of 2 covers 2 * 2 - 1 = 3 cells. The counters start at 1 because row 0 holds the
    // code box; column must be 0 or 1, the size of m_nextRow.
    const int row = m_nextRow[column];
    m_fields->addWidget(l, row, column * 2);
    m_fields->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
    m_fieldOrder << field;
    m_nextRow[column] = row + 1;
    // A wide field also uses up the other column's cells: with counters {3, 1} it goes into row 3
    // and both become 4.
    if (span > 1)
        m_nextRow[1 - column] = std::max(m_nextRow[1 - column], row + 1);
    return l;
}

void TfrmBaseInput::applyListCaptions(DataGrid *listGrid)
{
    if (!listGrid || !listGrid->dataOpen())
        return;
    for (int c = 0; c < listGrid->columnCount(); ++c)
        if (QLabel *l = fieldLabels.value(listGrid->columnField(c).toUpper()))
            l->setText(listGrid->columnTitle(c));
}

QWidget *TfrmBaseInput::pickerField(QLineEdit *box, QPushButton *button)
{
    return PickerField(this, box, button);
}

void TfrmBaseInput::focusFirstField()
{
    // A compound field takes no Tab focus itself, so its first focusable child that is not a push
    // button stands in for it. A disabled target passes the turn to the next field.
    for (QWidget *f : std::as_const(m_fieldOrder)) {
        QWidget *target = f;
        if (!(f->focusPolicy() & Qt::TabFocus))
            for (QWidget *c : f->findChildren<QWidget *>())
                if ((c->focusPolicy() & Qt::TabFocus) && !qobject_cast<QPushButton *>(c)) {
                    target = c;
                    break;
                }
        if (target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)) {
            target->setFocus();
            return;
        }
    }
}

void TfrmBaseInput::showEvent(QShowEvent *e)
{
    // The input method of the IME setting cannot be chosen per field on this platform; the
    // desktop's own input method serves every field.
    if (!m_tabOrderSet) {
        // Done on the first show because derived constructors have added their fields by then; a
        // field added later does not enter this chain.
        m_tabOrderSet = true;
        orderFocusChain();
    }
    TfrmBase::showEvent(e);
}

void TfrmBaseInput::orderFocusChain()
{
    // The buttons are made before the editors add their fields, so the default chain would run
    // from the code box to the buttons. Enter and Tab go: code, the fields in the order they
    // were added, check boxes placed beside them, then the buttons.
    QList<QWidget *> chain;
    // findChildren also meets the inner line edit of a spin box or editable combo box. Its
    // focusProxy() is the owner, and testing for that avoids a second stop.
    auto take = [&chain](QWidget *w) {
        if (w->focusPolicy() & Qt::TabFocus) {
            chain << w;
            return;
        }
        // A compound field: its boxes. Its picker button stays out of the Enter sequence
        // (Enter would open the picker); Tab still reaches it after the dialog's buttons.
        for (QWidget *c : w->findChildren<QWidget *>())
            if ((c->focusPolicy() & Qt::TabFocus) && !c->focusProxy() && !qobject_cast<QPushButton *>(c))
                chain << c;
    };
    take(edtCode);
    for (QWidget *f : std::as_const(m_fieldOrder))
        take(f);
    QList<std::pair<std::pair<int, int>, QWidget *>> extras;
    // Finds check boxes put into the grid directly, not through addField. The item index follows
    // insertion, so the cell position is read and sorted by row, then column: (1, 4) comes before
    // (3, 2).
    for (int i = 0; i < m_fields->count(); ++i) {
        QWidget *w = m_fields->itemAt(i)->widget();
        if (qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w) && !chain.contains(w)) {
            int row, col, rs, cs;
            m_fields->getItemPosition(i, &row, &col, &rs, &cs);
            extras.append({{row, col}, w});
        }
    }
    std::sort(extras.begin(), extras.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &x : extras)
        chain << x.second;
    chain << btnAdd << btnSave << btnClose;
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(QWidget *parent)
    : TfrmBaseInput(parent)
{
    btnAdd->setEnabled(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
    // "关闭" asks before typed input is thrown away (the base closes at once).
    disconnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Slots run in the order they were connected, so with the base's connection still there the
    // window would be rejected before the question came up.
    connect(btnClose, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::requestClose);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::NewRecord);
}

void TfrmBaseBaseInfoInput::showModal() { exec(); }

QStringList TfrmBaseBaseInfoInput::inputState() const
{
    // The list is compared as a whole, with entries such as edtCode=A01. The inner line edit of a
    // date edit or combo box is left out because its owner is recorded further down.
    QStringList out;
    for (const QLineEdit *e : findChildren<QLineEdit *>())
        if (!qobject_cast<const QAbstractSpinBox *>(e->parentWidget()) && !qobject_cast<const QComboBox *>(e->parentWidget()))
            out << e->objectName() + u'=' + e->text();
    for (const QComboBox *c : findChildren<QComboBox *>())
        out << c->objectName() + u'=' + c->currentText();
    for (const QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->isCheckable())
            out << b->objectName() + u'=' + (b->isChecked() ? u'1' : u'0');
    for (const QDateEdit *d : findChildren<QDateEdit *>())
        out << d->objectName() + u'=' + d->date().toString(Qt::ISODate);
    for (const QPlainTextEdit *t : findChildren<QPlainTextEdit *>())
        out << t->objectName() + u'=' + t->toPlainText();
    return out;
}

void TfrmBaseBaseInfoInput::markClean() { m_cleanState = inputState(); }

void TfrmBaseBaseInfoInput::showEvent(QShowEvent *e)
{
    TfrmBaseInput::showEvent(e);
    // By now the boxes hold the defaults or the loaded row, so these do not count as typed input.
    markClean();
}

// The question comes last, so it appears only when the other tests fail. Text typed and then put
// back to its old value closes without it.
bool TfrmBaseBaseInfoInput::mayDiscardInput()
{
    // Typed input not yet saved: the clerk decides.
    return FOpt == TOpType::otView || !isVisible() || inputState() == m_cleanState
           || AskYesNo(u"输入的内容尚未保存，是否放弃并关闭窗口？"_s, u"系统询问"_s);
}

void TfrmBaseBaseInfoInput::requestClose()
{
    if (mayDiscardInput())
        reject();
}

void TfrmBaseBaseInfoInput::keyPressEvent(QKeyEvent *e)
{
    // QDialog would answer Escape with reject(), which closes without asking, so the key is caught
    // before the base sees it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        requestClose();
        return;
    }
    TfrmBaseInput::keyPressEvent(e);
}

void TfrmBaseBaseInfoInput::closeEvent(QCloseEvent *e)
{
    if (!mayDiscardInput()) {
        e->ignore();
        return;
    }
    TfrmBaseInput::closeEvent(e);
}

void TfrmBaseBaseInfoInput::changeKey(const KeyChangeTexts &texts,
                                      const std::function<bool(const QString &, const QString &)> &change)
{
    const auto reply = InputBox(texts.boxTitle, texts.prompt);
    if (!reply || reply->trimmed().isEmpty() || refuseUnstorableKey(*reply, texts.fieldCaption))
        return;
    try {
        if (!change(edtCode->text().trimmed(), reply->trimmed())) {
            ShowWarning(texts.existsText, u"系统警告"_s);
            return;
        }
        edtCode->setText(reply->trimmed());
        ShowInfo(texts.doneText, u"友情提示"_s);
        // accept() and not requestClose(): the new code in the box differs from the clean snapshot
        // and would bring up the discard question.
        accept();
    } catch (const SqlError &e) {
        ShowInfo(u"错误："_s + e.message(), u"友情提示"_s);
    }
}

bool TfrmBaseBaseInfoInput::refuseUnstorableKey(const QString &key, const QString &fieldCaption)
{
    if (!HasCharsBeyondBmp(key))
        return false;
    ShowWarning(fieldCaption + u"中含有系统不支持的字符（如表情符号），请重新输入。"_s, u"系统警告"_s);
    return true;
}

void TfrmBaseBaseInfoInput::bindAutoCode(QCheckBox *box, const AutoCodeRule &rule)
{
    m_autoBox = box;
    m_autoRule = rule;
    // clicked fires for the user only, not for setChecked(), so autoCodeDefaults can set the box
    // without writing the setting or fetching a code.
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
        G().*m_autoRule.flag = on ? 1 : 0;
        IniFile(SysSettings::iniPath(G().AppPath))
            .writeInteger(u"SysSet"_s, QLatin1StringView(m_autoRule.iniKey), G().*m_autoRule.flag);
        edtCode->setEnabled(!on);
        if (on)
            edtCode->setText(Tdm::instance()->GetAutoCode(QLatin1StringView(m_autoRule.table),
                                                          QLatin1StringView(m_autoRule.column),
                                                          QLatin1StringView(m_autoRule.prefix)));
        else
            edtCode->clear();
    });
}

void TfrmBaseBaseInfoInput::autoCodeDefaults()
{
    if (!m_autoBox)
        return;
    m_autoBox->setEnabled(true);
    // Expects NewRecord to have put the automatic code in the box already. An empty code with the
    // flag at 1 unticks the box for this record, while the setting itself stays 1.
    bool on = G().*m_autoRule.flag == 1;
    // No automatic code could be made (the database refused): the code is typed.
    if (on && edtCode->text().isEmpty())
        on = false;
    m_autoBox->setChecked(on);
    edtCode->setEnabled(!on);
    if (on)
        focusFirstField();   // the code is made for the clerk: typing starts in the first field
}

QString TfrmBaseBaseInfoInput::codeToSave() const
{
    QString code = edtCode->text().trimmed();
    if (m_autoBox && m_autoBox->isChecked()) {
        const QString fresh = Tdm::instance()->GetAutoCode(QLatin1StringView(m_autoRule.table),
                                                           QLatin1StringView(m_autoRule.column),
                                                           QLatin1StringView(m_autoRule.prefix));
        // If no fresh code comes back, the one shown is kept. Each call asks again, so a save
        // should use a single result.
        if (!fresh.isEmpty())
            code = fresh;
    }
    return code;
}

Dataset &TfrmBaseBaseInfoInput::record()
{
    if (!m_record)
        m_record = new Dataset(this, u"record"_s);
    return *m_record;
}

bool TfrmBaseBaseInfoInput::loadRecord(const QString &key)
{
    const MasterTable *t = masterTable();
    // An editor without a table still opens; m_key and m_before then stay as they were.
    if (!t)
        return true;
    try {
        MasterRecords::Open(record(), *t, key);
    } catch (const SqlError &e) {
        ShowError(u"读取数据失败。错误信息："_s + e.message(), u"错误提示"_s);
        return false;
    }
    if (record().isEmpty()) {
        ShowWarning(u"该记录已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
        return false;
    }
    m_key = key;
    m_before = MasterRecords::CurrentValues(record());
    return true;
}

bool TfrmBaseBaseInfoInput::postRecord(bool insert, const std::function<void(QVariantMap &)> &fill,
                                       const QString &duplicateText, const QString &otherPrefix)
{
    const MasterTable *t = masterTable();
    if (!t)
        return false;
    QVariant key;
    // m_key takes the new key before the list is searched, but the list still has the row under
    // the old one: after A01 becomes A02, locate() must look for A01.
    const QVariant oldKey = m_key;
    try {
        QVariantMap values;
        fill(values);
        if (insert) {
            key = MasterRecords::Insert(*t, values);
        } else {
            // A box the clerk left alone writes nothing: what it shows may be a rounded or
            // defaulted form of the stored value, and another workstation may have changed it.
            for (auto it = m_baseline.cbegin(); it != m_baseline.cend(); ++it)
                if (values.contains(it.key()) && MasterRecords::SameValue(values.value(it.key()), it.value()))
                    values.remove(it.key());
            // An unchanged key was removed from values just above, so m_key is the fallback. The
            // lookup is in upper case: fill() must name the key column that way, or a changed key
            // goes unnoticed here.
            const QVariant newKey = values.value(t->key.toUpper(), m_key);
            if (!MasterRecords::Update(*t, m_key, m_before, values, [this, newKey] { alsoWrite(newKey); }))
                throw SqlError(u"要修改的记录已不存在，可能已被其他用户修改或删除。"_s);
            key = values.value(t->key.toUpper(), m_key);
        }
    } catch (const std::exception &e) {
        // fill() and alsoWrite() run inside the try as well, so exceptions other than SqlError can
        // arrive here, and those have no message().
        const auto *se = dynamic_cast<const SqlError *>(&e);
        const QString text = se ? se->message() : QString::fromUtf8(e.what());
        if (!duplicateText.isEmpty() && text.toLower().contains(u"violation of primary or unique key"_s))
            ShowWarning(duplicateText, u"系统警告"_s);
        else
            ShowWarning(otherPrefix + text, u"系统警告"_s);
        return false;
    }
    // The list shows the row as it now stands in the database.
    try {
        // The row is already written at this point. A failure from here on only warns and the
        // result stays true, so the caller does not take the save as failed and repeat it.
        const QVariantMap row = MasterRecords::Load(*t, key);
        if (!insert) {
            m_before = row;
            m_key = key;
        }
        Dataset *list = listDataset();
        // A closed list, or a row deleted in the meantime, leaves the list alone. putRecord is not
        // told the old key, so for an edit locate() has to find the row first.
        if (list && list->isActive() && !row.isEmpty()) {
            if (insert)
                list->putRecord(row, true);
            else if (list->fieldIndex(t->key) >= 0 && list->locate(t->key, oldKey))
                list->putRecord(row, false);
        }
    } catch (const SqlError &e) {
        ShowWarning(u"保存成功，但刷新列表失败："_s + e.message(), u"系统警告"_s);
    }
    return true;
}

void TfrmBaseBaseInfoInput::AddRecord()
{
    FOpt = TOpType::otAdd;
    setWindowTitle(u"新增记录"_s);
    ClearInputs(this);
    // NewRecord clears the inputs, so FillDefaults must follow it or the defaults would be lost.
    NewRecord();
    FillDefaults();
    showModal();
}

void TfrmBaseBaseInfoInput::EditRecord(const QString &ACode)
{
    if (!loadRecord(ACode))
        return;
    FOpt = TOpType::otEdit;
    btnAdd->setEnabled(false);
    setWindowTitle(u"修改记录"_s);
    FillFromRecord();
    // Taken after the boxes are filled and before anything can be typed. If a box shows 12.35 for
    // a stored 12.345, the baseline holds 12.35; left alone, it gives 12.35 again and postRecord
    // drops the column, so 12.345 survives.
    m_baseline.clear();
    writeRow(m_baseline, false);
    showModal();
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString &ACode)
{
    if (!loadRecord(ACode))
        return;
    FillFromRecord();
    LockInputs(this);
    FOpt = TOpType::otView;
    setWindowTitle(u"查看记录"_s);
    showModal();
}

void TfrmBaseBaseInfoInput::NewRecord()
{
    FOpt = TOpType::otAdd;
    setWindowTitle(u"新增记录"_s);
    ClearInputs(this);
    // isVisibleTo, because AddRecord gets here before the window is shown, when isVisible() is
    // false for every child.
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled())
        edtCode->setFocus();
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    // The editor is recognised by its objectName, ignoring case: with AutoSpCode at 1, frmEditSp
    // gets GetAutoCode("ZlSpInfo", "SpCode", "S"). Editors not in the table keep an empty code,
    // and so do these when Tdm::instance() is null.
    struct Auto { const char *form; int AppState::*flag; const char *table, *column, *prefix; };
    static const Auto autos[] = {{"frmeditsp", &AppState::AutoSpCode, "ZlSpInfo", "SpCode", "S"},
                                 {"frmeditcustom", &AppState::AutoCusCode, "ZlCustom", "CusCode", "K"},
                                 {"frmeditemployee", &AppState::AutoEmpCode, "ZlEmployee", "EmpCode", "E"}};
    for (const Auto &a : autos) {
        if (objectName().compare(QLatin1StringView(a.form), Qt::CaseInsensitive) != 0)
            continue;
        if (G().*a.flag == 1)
            if (Tdm *dm = Tdm::instance())
                edtCode->setText(dm->GetAutoCode(QLatin1StringView(a.table), QLatin1StringView(a.column),
                                                 QLatin1StringView(a.prefix)));
    }
}

void TfrmBaseBaseInfoInput::btnSaveClick()
{
    if (!CheckInput())
        return;
    switch (FOpt) {
    case TOpType::otAdd:
        try {
            if (DoInsert()) {
                ShowInfo(u"保存成功，可继续录入下笔记录。"_s, u"友情提示"_s);
                // The window stays open and gets no new show event, so the snapshot is renewed
                // here. markClean comes last; otherwise the fresh code and defaults would count as
                // typed.
                NewRecord();
                FillDefaults();
                markClean();
            }
        } catch (const std::exception &e) {
            ShowError(u"保存失败，错误信息："_s + QString::fromUtf8(e.what()), u"错误提示"_s);
        }
        break;
    case TOpType::otEdit:
        try {
            if (DoUpdate()) {
                ShowInfo(u"保存成功，即将关闭该窗口。"_s, u"友情提示"_s);
                accept();
            }
        } catch (const std::exception &e) {
            ShowError(u"修改失败，错误信息："_s + QString::fromUtf8(e.what()), u"错误提示"_s);
        }
        break;
    case TOpType::otView:
        ShowError(u"保存失败，不是新增或修改状态。"_s, u"错误提示"_s);
        break;
    }
}
