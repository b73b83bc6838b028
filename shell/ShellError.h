#pragma once

#include <QString>
#include <stdexcept>

namespace kelo::shell {

// Raised by the command bridge and the shell services. `command` names the command that failed.
class ShellError : public std::runtime_error {
public:
    ShellError(QString command, QString message)
        : std::runtime_error(message.toStdString())
        , m_command(std::move(command))
        , m_message(std::move(message))
    {
    }

    const QString &command() const { return m_command; }
    const QString &message() const { return m_message; }

private:
    QString m_command;
    QString m_message;
};

} // namespace kelo::shell
