/*
 * Turns each request handed over by the base HTTP server into one reply. dispatch builds a
 * RequestContext, asks HttpRouter for a match, authenticates against the route's Access level and
 * calls the handler, converting any thrown ApiError or other std::exception into an error Reply.
 * write then turns that Reply into a complete HTTP/1.1 answer and closes the connection, and
 * handleRequest can log one line per request. The router, token service and database are held by
 * reference, so they must outlive the server.
 */
#include "devserver/ApiServer.h"

#include "devserver/ApiError.h"
#include "devserver/Database.h"
#include "devserver/TokenService.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QTextStream>
#include <cstdio>

namespace kelo::devserver {

// Maps the request method to the uppercase name routes are registered under; any method not listed
// becomes "OTHER", both for routing and for the log line.
QByteArray methodName(int method)
{
    using M = QHttpServerRequest::Method;
    switch (static_cast<M>(method)) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

ApiServer::ApiServer(HttpRouter &router, TokenService &tokens, Database &db, bool logRequests, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_tokens(tokens)
    , m_db(db)
    , m_logRequests(logRequests)
{
}

bool ApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The timer spans both dispatch and write, so the logged duration includes sending the reply.
    QElapsedTimer timer;
    timer.start();
    const Reply reply = dispatch(request);
    write(socket, reply);
    if (m_logRequests) {
        // Method, path (never the query: it carries phone numbers and codes), status, duration.
        std::fprintf(stdout, "%s %s %d %lldms\n", methodName(static_cast<int>(request.method())).constData(),
            request.url().path(QUrl::FullyEncoded).toUtf8().constData(), reply.httpStatus,
            static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
    }
    // Returning true tells the base server the request was handled, so missingHandler is not
    // reached from here.
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, Reply::error(404, 404, QStringLiteral("No such route")));
}

Reply ApiServer::dispatch(const QHttpServerRequest &request)
{
    // The context is filled before the try block so the catch handlers can still read the method,
    // the path and the api_lang query item.
    RequestContext ctx;
    ctx.method = methodName(static_cast<int>(request.method()));
    ctx.path = request.url().path(QUrl::FullyEncoded);
    ctx.query = request.query();
    ctx.body = request.body();
    ctx.headers = request.headers();
    try {
        const HttpRouter::Match match = m_router.match(ctx.method, ctx.path);
        if (!match.handler) {
            // A path that exists under another method answers 405, and an unknown path answers
            // 404. Neither reaches authenticate, so unknown routes never demand a token.
            if (match.pathKnown)
                return Reply::error(405, 405, QStringLiteral("Method %1 is not allowed here").arg(ctx.method));
            return Reply::error(404, 404, QStringLiteral("No such route: %1").arg(ctx.path));
        }
        ctx.params = match.params;
        ctx.userNo = authenticate(ctx, match.access);
        return (*match.handler)(ctx);
    } catch (const ApiError &error) {
        // The refusal keeps its own status and code; only the message language follows the
        // api_lang query item.
        return Reply::error(error.httpStatus(), error.code(),
            error.messageFor(ctx.query.queryItemValue(QStringLiteral("api_lang"), QUrl::FullyDecoded)));
    } catch (const std::exception &error) {
        // Details of unexpected failures go only to stderr; the client gets a fixed 500 message.
        std::fprintf(stderr, "internal error on %s %s: %s\n", ctx.method.constData(), ctx.path.toUtf8().constData(),
            error.what());
        return Reply::error(500, 500, QStringLiteral("The service failed to handle this request"));
    }
}

std::optional<QString> ApiServer::authenticate(const RequestContext &ctx, Access access)
{
    if (access == Access::Public)
        return std::nullopt;
    const QByteArray header = ctx.header("Authorization").trimmed();
    if (header.isEmpty()) {
        if (access == Access::Optional)
            return std::nullopt;
        throw ApiError::unauthorized(QStringLiteral("Sign in first"));
    }
    if (!header.startsWith("Bearer "))
        throw ApiError::unauthorized(QStringLiteral("The Authorization header must be a bearer token"));
    // mid(7) drops the seven characters of "Bearer ", and the rest is trimmed again before
    // verification.
    const auto userNo = m_tokens.verifyAccessToken(QString::fromLatin1(header.mid(7).trimmed()));
    if (!userNo)
        throw ApiError::unauthorized(QStringLiteral("The access token is invalid or has expired"));
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM users WHERE user_no = ?"), {*userNo}))
        throw ApiError::unauthorized(QStringLiteral("This account no longer exists"));
    return userNo;
}

void ApiServer::write(QTcpSocket *socket, const Reply &reply)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(reply.httpStatus) + ' ' + httpReasonPhrase(reply.httpStatus) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Connection: close\r\n\r\n";
    socket->write(out);
    socket->write(reply.body);
    socket->disconnectFromHost();
}

} // namespace kelo::devserver
