/*
 * Implements the error hierarchy's constructors and keeps the message text in step with the byte
 * copy that what() returns. ValidationError rebuilds its message from the path and the issue each
 * time a key or an index is added to the front of the path.
 */
#include "core/Errors.h"

namespace kelo::core {

Error::Error(QString message)
{
    setMessage(std::move(message));
}

void Error::setMessage(QString message)
{
    m_message = std::move(message);
    // what() returns a pointer into m_what, so the bytes must be rebuilt on every change of the
    // message.
    m_what = m_message.toUtf8();
}

ApiResponseError::ApiResponseError(int code, QString message)
    : Error(message.isEmpty() ? QStringLiteral("request failed") : std::move(message))
    , m_code(code)
{
}

MalformedResponseError::MalformedResponseError()
    : Error(QStringLiteral("Malformed BaseResponse: missing numeric `code`"))
{
}

NetworkError::NetworkError(QString message, bool timedOut)
    : Error(std::move(message))
    , m_timedOut(timedOut)
{
}

JsonParseError::JsonParseError(QString message)
    : Error(std::move(message))
{
}

ValidationError::ValidationError(QString path, QString issue)
    : Error(QString())
    , m_path(std::move(path))
    , m_issue(std::move(issue))
{
    refreshMessage();
}

void ValidationError::prependKey(QLatin1String key)
{
    // A key goes directly before an index and with a dot before a key. For example, "items" before
    // "[3].messageId" gives "items[3].messageId", and "items" before "id" gives "items.id".
    if (m_path.isEmpty() || m_path.startsWith(QLatin1Char('['))) {
        m_path.prepend(key);
    } else {
        m_path.prepend(QLatin1Char('.')).prepend(key);
    }
    refreshMessage();
}

void ValidationError::prependIndex(qsizetype index)
{
    const QString segment = QStringLiteral("[%1]").arg(index);
    // For example, index 3 before "messageId" gives "[3].messageId", and before "[0]" it gives
    // "[3][0]".
    if (m_path.isEmpty() || m_path.startsWith(QLatin1Char('['))) {
        m_path.prepend(segment);
    } else {
        m_path.prepend(segment + QLatin1Char('.'));
    }
    refreshMessage();
}

void ValidationError::refreshMessage()
{
    setMessage(m_path.isEmpty() ? m_issue : m_path + QStringLiteral(": ") + m_issue);
}

} // namespace kelo::core
