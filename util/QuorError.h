#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the core. It carries the message that the
// dispatcher shows in its error box (or that the server sends back as
// "ERRO"), and what only a log may show: the statement and the driver's text
// of a database failure, say. A server never sends the detail to its caller.
class EQuorError : public std::runtime_error {
public:
    explicit EQuorError(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}

    const QString& Message() const noexcept { return m_message; }
    const QString& Detail() const noexcept { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};
