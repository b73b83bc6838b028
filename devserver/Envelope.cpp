/*
 * Builds the {code, message, data} JSON envelope that answers carry, the Reply values routes
 * return, and complete raw HTTP/1.1 responses that the front server writes itself before any HTTP
 * server sees the connection.
 */
#include "devserver/Envelope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kelo::devserver {

QByteArray envelopeJson(int code, const QString &message, const QJsonValue &data)
{
    // Undefined data becomes null, so the "data" key is always present; the JSON is written
    // compact.
    QJsonObject envelope {{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
        {QStringLiteral("data"), data.isUndefined() ? QJsonValue(QJsonValue::Null) : data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

Reply Reply::data(const QJsonValue &data)
{
    // Success always means HTTP 200, code 0 and message "ok".
    return {200, "application/json", envelopeJson(0, QStringLiteral("ok"), data)};
}

Reply Reply::error(int httpStatus, int code, const QString &message)
{
    // The HTTP status and the envelope code are set separately; data is always null.
    return {httpStatus, "application/json", envelopeJson(code, message, QJsonValue::Null)};
}

Reply Reply::raw(const QByteArray &body, const QByteArray &contentType)
{
    // The body goes out unwrapped, with status 200.
    return {200, contentType, body};
}

QByteArray httpReasonPhrase(int status)
{
    // Statuses not listed get the generic phrase "Status".
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray rawHttpEnvelope(int httpStatus, int code, const QString &message)
{
    const QByteArray body = envelopeJson(code, message, QJsonValue::Null);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(httpStatus) + ' ' + httpReasonPhrase(httpStatus) + "\r\n";
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The exact Content-Length and "Connection: close" match refuse(), which closes the socket
    // right after writing.
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

} // namespace kelo::devserver
