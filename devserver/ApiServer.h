#pragma once

#include "devserver/HttpRouter.h"

#include <QAbstractHttpServer>
#include <functional>

namespace kelo::devserver {

class Database;
class TokenService;

// The HTTP side of the service: takes requests the front server hands over, finds the route, checks the
// access token, runs the handler and writes its reply. Every failure, including an unexpected one, becomes
// an envelope; nothing a client sends can stop the server. One request per connection (answers carry
// "Connection: close"), so the front server sees, and bounds, every request head.
class ApiServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    ApiServer(HttpRouter &router, TokenService &tokens, Database &db, bool logRequests, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Reply dispatch(const QHttpServerRequest &request);
    std::optional<QString> authenticate(const RequestContext &ctx, Access access);
    void write(QTcpSocket *socket, const Reply &reply);

    HttpRouter &m_router;
    TokenService &m_tokens;
    Database &m_db;
    bool m_logRequests;
};

QByteArray methodName(int method);

} // namespace kelo::devserver
