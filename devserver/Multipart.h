#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelo::devserver {

// A multipart/form-data body as browsers and Qt's QHttpMultiPart send it (the boundary parameter may be
// quoted). Malformed bodies throw ApiError 400.
struct FormPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

QList<FormPart> parseMultipartForm(const QByteArray &contentTypeHeader, const QByteArray &body);
const FormPart *findPart(const QList<FormPart> &parts, const QString &name);

} // namespace kelo::devserver
