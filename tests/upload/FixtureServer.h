#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

// A loopback HTTP server for upload tests: answers by path, records every request.
class FixtureServer : public QAbstractHttpServer {
public:
    struct Received {
        QByteArray method;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    return value;
                }
            }
            return {};
        }
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    using Handler = std::function<Answer(const Received &)>;

    FixtureServer() { m_port = listen(QHostAddress::LocalHost, 0); }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    bool isListening() const { return m_port != 0; }

    void on(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }

    QList<Received> receivedAt(const QString &path) const
    {
        QList<Received> out;
        for (const Received &r : m_received) {
            if (r.url.path() == path) {
                out.append(r);
            }
        }
        return out;
    }
    const QList<Received> &received() const { return m_received; }

    static QByteArray envelope(const QJsonObject &data)
    {
        return QJsonDocument(QJsonObject {{"code", 0}, {"message", "ok"}, {"data", data}})
            .toJson(QJsonDocument::Compact);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QByteArray method = request.method() == QHttpServerRequest::Method::Post ? "POST"
            : request.method() == QHttpServerRequest::Method::Get                      ? "GET"
                                                                                       : "OTHER";
        const Received received {method, request.url(), request.headers(), request.body()};
        m_received.append(received);
        const auto handler = m_handlers.find(request.url().path());
        const Answer answer
            = handler != m_handlers.end() ? (*handler)(received) : Answer {404, "no route", "text/plain"};
        makeResponder(request, socket)
            .write(answer.body, answer.contentType, static_cast<QHttpServerResponder::StatusCode>(answer.status));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<Received> m_received;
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
