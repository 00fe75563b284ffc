#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the core. It carries the message that the
// dispatcher shows in its error box (or that the server sends back as "ERRO").
class EQuorError : public std::runtime_error {
public:
    explicit EQuorError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};
