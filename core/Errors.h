#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <exception>

// The failures that service requests raise. Every request failure is one of these (or whatever a
// caller-supplied function threw), so callers can tell a business refusal (ApiResponseError with its
// envelope code) from a transport failure, an unreadable body or a record that failed validation.
namespace kelo::core {

// Base of the client's error hierarchy: a name (like a script error's `name`) and a message.
class Error : public std::exception {
public:
    explicit Error(QString message);

    // The error's kind, for example "ApiResponseError"; reported with failures.
    virtual QString name() const { return QStringLiteral("Error"); }
    // The error's code for analytics: a number or a text, or undefined when it has none.
    virtual QJsonValue code() const { return QJsonValue(QJsonValue::Undefined); }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    void setMessage(QString message);

private:
    QString m_message;
    QByteArray m_what;
};

// The service answered with an envelope whose `code` is not 0. The message is the envelope's
// `message`, or "request failed" when it has none.
class ApiResponseError : public Error {
public:
    ApiResponseError(int code, QString message);

    QString name() const override { return QStringLiteral("ApiResponseError"); }
    QJsonValue code() const override { return m_code; }
    int apiCode() const { return m_code; }

private:
    int m_code;
};

// A body that is JSON but not an envelope: not an object, or no numeric `code`.
class MalformedResponseError : public Error {
public:
    MalformedResponseError();
    QString name() const override { return QStringLiteral("MalformedResponseError"); }
};

// No response arrived: connection refused, host not found, TLS failure, or the transfer time-out.
class NetworkError : public Error {
public:
    explicit NetworkError(QString message, bool timedOut = false);
    QString name() const override { return QStringLiteral("NetworkError"); }
    bool timedOut() const { return m_timedOut; }

private:
    bool m_timedOut;
};

// A response body that is not JSON (for example an HTML error page from a proxy).
class JsonParseError : public Error {
public:
    explicit JsonParseError(QString message);
    QString name() const override { return QStringLiteral("SyntaxError"); }
};

// A received value that does not match its record. `path` names where, for example
// "items[3].messageId" (empty for the value itself); `issue` says what is wrong.
class ValidationError : public Error {
public:
    ValidationError(QString path, QString issue);

    QString name() const override { return QStringLiteral("ValidationError"); }
    const QString &path() const { return m_path; }
    const QString &issue() const { return m_issue; }

    // Used while the error travels up through enclosing records and lists.
    void prependKey(QLatin1String key);
    void prependIndex(qsizetype index);

private:
    void refreshMessage();

    QString m_path;
    QString m_issue;
};

} // namespace kelo::core
