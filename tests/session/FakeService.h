/*
 * Serves HTTP on a loopback port picked by the system and answers every request with a JSON
 * envelope scripted per path. Tests call answer() or answerError() to set the envelope and status
 * for a path, point the code under test at origin(), then inspect received() or last().
 * handleRequest records each request before answering. It looks up both hashes by the decoded
 * path, and a path that was never scripted gets HTTP 200 with code 0 and null data.
 */
#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpSocket>
#include <QUrl>

// A scripted service on loopback: every request is recorded with its raw path and body, and answered
// with the envelope given for its path (or {code 0, data null}).
class FakeService : public QAbstractHttpServer {
public:
    struct Received {
        QByteArray method;
        QString rawPath; // percent-encoding as sent
        QString rawQuery;
        QByteArray body;

        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    // Port 0 lets the system choose a free port; listen returns 0 on failure, which isListening()
    // then reports.
    FakeService() { m_port = listen(QHostAddress::LocalHost, 0); }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    bool isListening() const { return m_port != 0; }

    // Answers requests to `path` with an envelope carrying `data` (HTTP 200, code 0).
    void answer(const QString &path, const QJsonValue &data)
    {
        // Drops any status left by an earlier answerError, so the path goes back to HTTP 200.
        m_statuses.remove(path);
        m_answers.insert(path,
            QJsonObject {{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")},
                {QStringLiteral("data"), data}});
    }

    // Answers requests to `path` with a failure envelope (code and message) and the HTTP status.
    void answerError(const QString &path, int code, int httpStatus)
    {
        m_answers.insert(path,
            QJsonObject {{QStringLiteral("code"), code}, {QStringLiteral("message"), QStringLiteral("refused")},
                {QStringLiteral("data"), QJsonValue::Null}});
        m_statuses.insert(path, httpStatus);
    }

    const QList<Received> &received() const { return m_received; }
    // Requires at least one recorded request.
    const Received &last() const { return m_received.constLast(); }
    // Clears only the record; scripted answers and statuses stay.
    void reset() { m_received.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        static const QHash<int, QByteArray> methods = {
            {int(QHttpServerRequest::Method::Get), "GET"},
            {int(QHttpServerRequest::Method::Post), "POST"},
            {int(QHttpServerRequest::Method::Put), "PUT"},
        };
        const QUrl url = request.url();
        // The record keeps the fully encoded path and query, while the lookups below use the
        // decoded path, so scripted paths are written unencoded.
        Received received {methods.value(int(request.method()), "OTHER"), url.path(QUrl::FullyEncoded),
            url.query(QUrl::FullyEncoded), request.body()};
        m_received.append(received);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(m_statuses.value(url.path(), 200));
        const QJsonObject envelope = m_answers.value(url.path(),
            QJsonObject {{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")},
                {QStringLiteral("data"), QJsonValue::Null}});
        makeResponder(request, socket)
            .write(QJsonDocument(envelope).toJson(QJsonDocument::Compact), "application/json", status);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    quint16 m_port = 0;
    QHash<QString, QJsonObject> m_answers;
    QHash<QString, int> m_statuses;
    QList<Received> m_received;
};
