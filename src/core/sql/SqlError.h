#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A database error with the driver's message, raised by every operation of the data layer.
// Windows catch it around an operation, roll back, and show their own words followed by
// message().
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text of any failure: a database error's message, or the text of another exception.
inline QString ErrorText(const std::exception &e)
{
    if (const auto *s = dynamic_cast<const SqlError *>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

// The driver's own text of a database error (the engine's message when there is one).
// A failure the driver gives no words for (a statement on a connection that is gone: Qt then
// sets no error) still says what happened.
inline QString DriverText(const QSqlError &e)
{
    if (!e.databaseText().trimmed().isEmpty())
        return e.databaseText();
    if (!e.text().trimmed().isEmpty())
        return e.text();
    return QStringLiteral("数据库没有回应，与数据库的连接可能已经断开。");
}
