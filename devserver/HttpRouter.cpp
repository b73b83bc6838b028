/*
 * Matches requests against routes in the order they were added: the first route whose pattern fits
 * the path and whose method equals the request's wins, and a path that fits only under another
 * method is reported through pathKnown. RequestContext helpers give headers by case-insensitive
 * name and the signed-in user.
 */
#include "devserver/HttpRouter.h"

#include "devserver/ApiError.h"

#include <QUrl>

namespace kelo::devserver {

QByteArray RequestContext::header(const QByteArray &name) const
{
    // With repeated headers the first one sent wins; a missing header gives an empty array.
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

const QString &RequestContext::user() const
{
    if (!userNo)
        throw ApiError::unauthorized();
    return *userNo;
}

void HttpRouter::add(const QByteArray &method, const QString &pattern, Access access, Handler handler)
{
    m_routes.append({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), access, std::move(handler)});
}

HttpRouter::Match HttpRouter::match(const QByteArray &method, const QString &encodedPath) const
{
    // Empty pieces are dropped before decoding, so doubled or trailing slashes do not change the
    // match, while an encoded "%2F" stays inside one segment.
    const QStringList raw = encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList segments;
    segments.reserve(raw.size());
    for (const QString &s : raw)
        segments << QUrl::fromPercentEncoding(s.toLatin1());

    Match result;
    for (const Route &route : m_routes) {
        QHash<QString, QString> params;
        bool ok = true;
        qsizetype i = 0;
        for (; i < route.segments.size(); ++i) {
            const QString &p = route.segments[i];
            if (p.startsWith(QLatin1String("{*"))) {
                // The tail is taken from the still-encoded pieces and decoded piece by piece; at
                // least one piece must remain, so "{*rest}" never matches an empty tail.
                const QStringList rest = raw.mid(i);
                if (rest.isEmpty()) {
                    ok = false;
                } else {
                    // The tail stays as sent (each segment decoded, joined by "/"); callers validate it.
                    QStringList decoded;
                    for (const QString &s : rest)
                        decoded << QUrl::fromPercentEncoding(s.toLatin1());
                    params.insert(p.mid(2, p.size() - 3), decoded.join(QLatin1Char('/')));
                }
                // Setting i to the path length lets the length check below pass, since the
                // wildcard used up the rest.
                i = segments.size();
                break;
            }
            if (i >= segments.size()) {
                ok = false;
                break;
            }
            if (p.startsWith(QLatin1Char('{'))) {
                if (segments[i].isEmpty()) {
                    ok = false;
                    break;
                }
                params.insert(p.mid(1, p.size() - 2), segments[i]);
            } else if (p != segments[i]) {
                ok = false;
                break;
            }
        }
        // A leftover path piece means the pattern was shorter than the path.
        if (!ok || i != segments.size())
            continue;
        result.pathKnown = true;
        if (route.method == method) {
            result.handler = &route.handler;
            result.access = route.access;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}

} // namespace kelo::devserver
