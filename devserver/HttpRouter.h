#pragma once

#include "devserver/Envelope.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <optional>

namespace kelo::devserver {

// One request as a route sees it. `userNo` is set when the caller presented a valid access token.
struct RequestContext {
    QByteArray method;
    QString path;
    QHash<QString, QString> params; // decoded path segments named in the route pattern
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QString> userNo;

    QByteArray header(const QByteArray &name) const;
    const QString &user() const; // the signed-in user; routes that require one always have it
    QString param(const QString &name) const { return params.value(name); }
};

enum class Access {
    Public, // no token needed; a token is ignored
    Optional, // a token is read when present (and must then be valid)
    Signed, // a valid token is required
};

using Handler = std::function<Reply(RequestContext &)>;

// The route table: a method and a pattern of segments, where "{name}" matches one segment and "{*name}"
// the rest of the path. Percent-encoded segments are decoded after splitting, so an encoded "/" stays
// inside its segment.
class HttpRouter {
public:
    void add(const QByteArray &method, const QString &pattern, Access access, Handler handler);

    struct Match {
        const Handler *handler = nullptr;
        Access access = Access::Public;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path, perhaps with another method
    };
    Match match(const QByteArray &method, const QString &encodedPath) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        Access access;
        Handler handler;
    };
    QList<Route> m_routes;
};

} // namespace kelo::devserver
