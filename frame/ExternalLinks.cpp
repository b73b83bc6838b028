/*
 * Turns a link from outside the app into an in-app address, then into the route it may open.
 * externalLinkAddress only extracts path and query. admitExternalAddress resolves that address and
 * builds a fresh one holding just the permitted parameters for permitted routes. It then resolves
 * that fresh address again, so nothing else from the original query reaches the opened screen.
 */
#include "frame/ExternalLinks.h"

#include <QUrl>
#include <QUrlQuery>

namespace kelo::frame {

namespace {

// `path` with the first value of each of `keys` present in `params`, in the order of `keys`.
QString withQuery(const QString &path, const QVariantMap &params, const QStringList &keys)
{
    // Absent keys are skipped. Each value is percent-encoded, so a value containing '&' or '='
    // cannot add pairs; code "ab cd" gives "/onboarding/join?code=ab%20cd".
    QStringList pairs;
    for (const QString &key : keys) {
        if (params.contains(key)) {
            pairs << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(firstParam(params, key)));
        }
    }
    return pairs.isEmpty() ? path : path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

} // namespace

QString externalLinkAddress(const QString &link, const QString &inviteHost)
{
    const QString text = link.trimmed();
    if (text.startsWith(QLatin1String("kelo://"), Qt::CaseInsensitive)) {
        QString rest = text.mid(7);
        while (rest.startsWith(QLatin1Char('/'))) {
            rest.remove(0, 1);
        }
        return QLatin1Char('/') + rest;
    }
    // With no invite host, only kelo links are accepted.
    if (inviteHost.isEmpty()) {
        return {};
    }
    const QUrl url(text, QUrl::StrictMode);
    const QUrl host(inviteHost);
    // Scheme, host and port must all equal the invite host's. port() is -1 when an address names
    // none, so an address naming 443 does not match a host that names no port.
    if (!url.isValid() || url.scheme() != host.scheme() || url.host() != host.host() || url.port() != host.port()) {
        return {};
    }
    // Path and query are kept percent-encoded as received; the fragment and the invite host's own
    // path are not used.
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty()) {
        path = QStringLiteral("/");
    }
    if (url.hasQuery()) {
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    }
    return path;
}

RouteEntry admitExternalAddress(const QString &address)
{
    // This resolve only identifies the route and its parameters; its own entry is never returned.
    const RouteEntry opened = Router::resolve(address);
    const QString &route = opened.match.route;
    const QVariantMap &params = opened.match.params;
    QString href;
    if (route == QLatin1String("onboarding/join")) {
        href = withQuery(QStringLiteral("/onboarding/join"), params, {QStringLiteral("code")});
    } else if (route == QLatin1String("onboarding/claim")) {
        href = withQuery(QStringLiteral("/onboarding/claim"), params,
            {QStringLiteral("g"), QStringLiteral("a"), QStringLiteral("avatarId"), QStringLiteral("inviter"),
                QStringLiteral("nick")});
    } else if (isTabRoute(route)) {
        // The matched path alone is re-resolved.
        href = opened.match.path;
    } else if (route == QLatin1String("chat/group/[conversationId]")
        || route == QLatin1String("chat/dm/[conversationId]")) {
        // The path's own id (a query key of the same name comes after it and is dropped).
        const QString id = firstParam(params, QStringLiteral("conversationId"));
        // An empty id leaves href empty, which falls through to "/". The id is re-encoded, so a
        // '/' or '?' inside it stays within the path segment.
        if (!id.isEmpty()) {
            href = (route.startsWith(QLatin1String("chat/group/")) ? QStringLiteral("/chat/group/")
                                                                   : QStringLiteral("/chat/dm/"))
                + QString::fromLatin1(QUrl::toPercentEncoding(id));
        }
    }
    // The second resolve produces the entry actually opened; any route not handled above resolves
    // "/".
    RouteEntry entry = Router::resolve(href.isEmpty() ? QStringLiteral("/") : href);
    if (entry.match.route == QLatin1String("onboarding/join")
        || entry.match.route == QLatin1String("onboarding/claim")) {
        // The marker is added after resolving, so it never comes from address text, and only the
        // join and claim screens get it.
        entry.match.params.insert(QString::fromLatin1(EXTERNAL_LINK_PARAM), true);
    }
    return entry;
}

} // namespace kelo::frame
