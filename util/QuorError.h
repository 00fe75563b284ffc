#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the core. It carries the message that the
// dispatcher shows in its error box (or that the server sends back as
// "ERRO"), and what only a log or the till's own operator may see: the
// driver's text and the statement of a database failure, say. A server never
// sends those to its caller.
class EQuorError : public std::runtime_error {
public:
    explicit EQuorError(const QString& message, const QString& detail = QString(), const QString& statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail), m_statement(statement) {}

    const QString& Message() const noexcept { return m_message; }
    // What the database (or the library) said, in its own words.
    const QString& Detail() const noexcept { return m_detail; }
    // The statement that failed.
    const QString& Statement() const noexcept { return m_statement; }

private:
    QString m_message;
    QString m_detail;
    QString m_statement;
};
