#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace kelo::devserver {

// What a route answers. Most answers are envelopes {code, message, data}; the storage endpoint also
// serves raw bytes.
struct Reply {
    int httpStatus = 200;
    QByteArray contentType = "application/json";
    QByteArray body;

    static Reply data(const QJsonValue &data);
    static Reply error(int httpStatus, int code, const QString &message);
    static Reply raw(const QByteArray &body, const QByteArray &contentType);
};

QByteArray envelopeJson(int code, const QString &message, const QJsonValue &data);

// A complete HTTP/1.1 answer with an envelope body, for the front server's own refusals.
QByteArray rawHttpEnvelope(int httpStatus, int code, const QString &message);

QByteArray httpReasonPhrase(int status);

} // namespace kelo::devserver
