#pragma once

#include "core/sql/Dataset.h"

#include <QObject>
#include <QString>

// The account-set list shown before login (MUTILDBTABLE in the list database), with its own
// connection, and the operations of the account-set manager. Messages go through the prompter.
class AccountSets : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kConnectionName = "fdSelectDB";

    explicit AccountSets(QObject *parent = nullptr);
    ~AccountSets() override;

    // Connects for G().DBType and loads the list. Shows the failure and returns false; the
    // manager then shows the server settings (929, 912) and the program ends.
    bool open();
    void close();
    void LoadMultiDB();

    void connectLocal();     // throws ConnectError
    void connectNetwork();   // throws ConnectError or NetError
    void connectRemote();

    // "登陆当前账套": true when an account set was chosen (DBName, ServerDir set).
    bool enter();
    // "确定(&Y)" of the new-account-set dialog. Returns true when the dialog is to close.
    bool addAccountSet(const QString &name, const QString &note);
    // "建立演示账套": makes the demo account set from the template with the program's own
    // operations and lists it. A failure leaves neither a file nor a row. True when made.
    bool addDemoAccountSet();
    // Whether the list or the data folder already holds the demo set.
    bool hasDemoAccountSet() const;
    void deleteCurrent();
    void changePassword();

    // A name that can become a file name in the data folder.
    static bool isAcceptableName(const QString &name);

    Dataset *fdQuery;
    QString sServerDir;
    QString strUKEY;
    bool CanLogin = false;
    // Service port of the server modes (tests run the service on another port).
    int servicePort = 9290;
    int yunServerPort = 9291;

private:
    void openDatabase(const QString &database, const QString &host, int port, const QString &user,
                      const QString &password);
    QString currentName() const;
    // Adds the list row of a set just made; on failure removes its file and says so.
    bool listNewSet(const QString &name, const QString &note, const QString &file, const QString &failure);
    QString localFile(const QString &name) const;
};
