#pragma once

#include "tests/core/TestHttpServer.h"

#include <QByteArray>
#include <QList>

// A loopback HTTP server for upload tests: answers by path (handlers installed with `on`), 404 for
// any other path, and records every request.
class FixtureServer : public TestHttpServer {
public:
    FixtureServer() { respond(404, "no route", "text/plain"); }
};

// One part of a multipart/form-data body.
struct FormField {
    QByteArray name;
    QByteArray fileName; // empty for a plain field
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body, in order; empty when it cannot be read.
inline QList<FormField> parseForm(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return {};
    }
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    QList<FormField> fields;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") {
            break;
        }
        pos += 2; // CRLF
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0) {
            return {};
        }
        FormField field;
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                const qsizetype n = header.indexOf("name=\"");
                field.name = header.mid(n + 6, header.indexOf('"', n + 6) - n - 6);
                const qsizetype f = header.indexOf("filename=\"");
                if (f >= 0) {
                    field.fileName = header.mid(f + 10, header.lastIndexOf('"') - f - 10);
                }
            } else if (header.toLower().startsWith("content-type:")) {
                field.contentType = header.mid(13).trimmed();
            }
        }
        field.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        fields.append(field);
        pos = next + 2;
    }
    return fields;
}
