/*
 * Maps an address string to the route file and screen it mounts, its path and query parameters,
 * the segments the guard reads, and an optional redirect target. matchRoute cuts off the fragment
 * and the query and percent-decodes each path segment. It then tries the fixed table in order and
 * takes the first route whose address segments match; query parameters are merged in after the
 * path parameters. Redirect routes carry a function of those parameters instead of a screen, and
 * the caller follows it. resolveNewPageHref separately filters card links against a whitelist of
 * paths.
 */
#include "RouteTable.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <kelo/BuildSettings.h>

namespace kelo::frame {

// These are compared as exact strings against a link's path once its query, fragment and trailing
// slashes are cut.
const QStringList NEW_PAGE_ROUTE_WHITELIST {QStringLiteral("/onboarding/invite"), QStringLiteral("/zizu")};

namespace {

using RedirectFn = std::function<QString(const QVariantMap &params)>;

// A route either names a screen or holds a redirect built from the matched parameters; entries
// that redirect leave the screen empty.
struct RouteDef {
    QString file;
    QString screen;
    RedirectFn redirect;
};

QString toRoot(const QVariantMap &)
{
    return QStringLiteral("/");
}

// An invitation address opens the join screen with its code (the first one when it repeats).
QString toJoin(const QVariantMap &params)
{
    // Path and query both feed params, so "/invite/AB?code=CD" holds code = ["AB", "CD"] and opens
    // "/onboarding/join?code=AB".
    const QString code = firstParam(params, QStringLiteral("code"));
    if (code.isEmpty()) {
        return QStringLiteral("/onboarding/join");
    }
    // The code is percent-encoded so that characters such as '&' or '#' stay part of its value.
    return QStringLiteral("/onboarding/join?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

// In matching order: a fixed segment is tried before a parameter, a parameter before a catch-all.
const QList<RouteDef> &routeDefs()
{
    // Built once, on first use. Order decides ties: "/app/invite" hits "app/invite/index" before
    // the catch-all "app/[...wechat]" could take it.
    static const QList<RouteDef> defs {
        {QStringLiteral("(global)/login"), QStringLiteral("PhoneLoginScreen"), {}},
        {QStringLiteral("(main)/index"), QStringLiteral("ConversationList"), {}},
        {QStringLiteral("(main)/space"), QStringLiteral("SpaceScreen"), {}},
        {QStringLiteral("(main)/missions"), QStringLiteral("MissionsScreen"), {}},
        {QStringLiteral("(main)/me"), QStringLiteral("MeScreen"), {}},
        {QStringLiteral("app/index"), {}, toRoot},
        // "/app/invite" is an invitation address without its code.
        {QStringLiteral("app/invite/index"), {}, toJoin},
        {QStringLiteral("app/invite/[code]"), {}, toJoin},
        {QStringLiteral("app/[...wechat]"), {}, toRoot},
        {QStringLiteral("invite/index"), {}, toJoin},
        {QStringLiteral("invite/[code]"), {}, toJoin},
        {QStringLiteral("chat/dm/[conversationId]"), QStringLiteral("ChatScreen"), {}},
        {QStringLiteral("chat/group/[conversationId]"), QStringLiteral("ChatScreen"), {}},
        {QStringLiteral("dm/[conversationId]"), QStringLiteral("DmManageScreen"), {}},
        {QStringLiteral("group/[conversationId]"), QStringLiteral("GroupManageScreen"), {}},
        {QStringLiteral("gifts/[spaceNo]"), QStringLiteral("GiftRecordsScreen"), {}},
        {QStringLiteral("reminders/[conversationId]"), QStringLiteral("RemindersScreen"), {}},
        {QStringLiteral("costume"), QStringLiteral("CostumeEditorScreen"), {}},
        {QStringLiteral("zizu"), QStringLiteral("ZizuScreen"), {}},
        {QStringLiteral("onboarding/role"), QStringLiteral("RoleScreen"), {}},
        {QStringLiteral("onboarding/invite"), QStringLiteral("InviteWizard"), {}},
        {QStringLiteral("onboarding/join"), QStringLiteral("JoinScreen"), {}},
        {QStringLiteral("onboarding/claim"), QStringLiteral("ClaimScreen"), {}},
        {QStringLiteral("settings/about"), QStringLiteral("AboutScreen"), {}},
        {QStringLiteral("settings/account-security"), QStringLiteral("AccountSecurityScreen"), {}},
        // The developer screen exists only in builds made with it; elsewhere its address lands on "/".
        build::kDebugToolsEnabled ? RouteDef {QStringLiteral("debug"), QStringLiteral("DebugScreen"), {}}
                                  : RouteDef {QStringLiteral("debug"), {}, toRoot},
    };
    return defs;
}

bool isGroup(const QString &segment)
{
    // A segment wrapped in parentheses, such as "(main)", is a layout group.
    return segment.startsWith(QLatin1Char('(')) && segment.endsWith(QLatin1Char(')'));
}

// The route file's segments that take part in the address ("index" and groups dropped).
QStringList addressSegments(const QString &file)
{
    QStringList out;
    for (const QString &segment : file.split(QLatin1Char('/'))) {
        // "(main)/index" yields no segments and so matches "/"; "chat/dm/[conversationId]" keeps
        // all three.
        if (!isGroup(segment) && segment != QLatin1String("index")) {
            out.append(segment);
        }
    }
    return out;
}

QStringList guardSegments(const QString &file)
{
    // Groups stay so the guard can tell "(global)" routes apart: "(global)/login" gives
    // ["(global)", "login"], and "(main)/index" gives ["(main)"].
    QStringList out = file.split(QLatin1Char('/'));
    if (!out.isEmpty() && out.last() == QLatin1String("index")) {
        out.removeLast();
    }
    return out;
}

// Matches the address's segments against one route; fills the path parameters.
bool matchSegments(const QStringList &pattern, const QStringList &segments, QVariantMap &params)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &part = pattern.at(i);
        // "[...wechat]" against "/app/a/b" stores wechat = ["a", "b"] and ends the match, because
        // it swallows every remaining segment.
        if (part.startsWith(QLatin1String("[...")) && part.endsWith(QLatin1Char(']'))) {
            if (i >= segments.size()) {
                return false; // a catch-all takes at least one segment
            }
            params.insert(part.mid(4, part.size() - 5), QStringList(segments.mid(i)));
            return true;
        }
        if (i >= segments.size()) {
            return false;
        }
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']'))) {
            // "[conversationId]" against "/chat/dm/42" stores conversationId = "42" as a string.
            params.insert(part.mid(1, part.size() - 2), segments.at(i));
        } else if (part != segments.at(i)) {
            return false;
        }
    }
    // Without a catch-all, extra address segments fail the match: "/costume/x" does not take
    // "costume".
    return pattern.size() == segments.size();
}

void addQueryParams(const QString &queryText, QVariantMap &params)
{
    const QUrlQuery query(queryText);
    for (const auto &[rawKey, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
        const QString &key = rawKey;
        const QString &value = rawValue;
        // Items with an empty key are dropped.
        if (key.isEmpty()) {
            continue;
        }
        auto existing = params.find(key);
        if (existing == params.end()) {
            params.insert(key, value);
        } else if (existing->typeId() == QMetaType::QStringList) {
            existing->setValue(existing->toStringList() << value);
        } else {
            existing->setValue(QStringList {existing->toString(), value});
        }
    }
}

} // namespace

RouteMatch matchRoute(const QString &href)
{
    QString rest = href.trimmed();
    // The fragment is cut before the query, so a '?' inside the fragment is not read as the start
    // of a query.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        rest.truncate(hash);
    }
    QString queryText;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        queryText = rest.mid(question + 1);
        rest.truncate(question);
    }
    QStringList segments;
    // Segments are decoded after splitting, so an encoded "%2F" stays inside one segment. Empty
    // segments are skipped, so "//chat/dm/42/" matches like "/chat/dm/42".
    for (const QString &segment : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    }

    RouteMatch match;
    // No segments gives "/".
    match.path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    for (const RouteDef &def : routeDefs()) {
        QVariantMap params;
        if (!matchSegments(addressSegments(def.file), segments, params)) {
            continue;
        }
        addQueryParams(queryText, params);
        match.route = def.file;
        match.screen = def.screen;
        match.params = params;
        match.segments = guardSegments(def.file);
        if (def.redirect) {
            // The redirect target is only recorded here; Router::resolve follows it.
            match.redirect = def.redirect(params);
        }
        return match;
    }
    // When no route matched, the not-found route still carries the query parameters, and its
    // single guard segment is "+not-found".
    match.route = QString::fromLatin1(NOT_FOUND_ROUTE);
    match.screen = QStringLiteral("NotFound");
    match.segments = QStringList {match.route};
    addQueryParams(queryText, match.params);
    return match;
}

QString firstParam(const QVariantMap &params, const QString &name)
{
    const QVariant value = params.value(name);
    // A repeated key or a catch-all holds a list; its first item is returned, or an empty string
    // when the list is empty.
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.first();
    }
    return value.toString();
}

std::optional<QString> resolveNewPageHref(const QString &href)
{
    QString result;
    if (href.startsWith(QLatin1String("kelo://"))) {
        QString rest = href.mid(7);
        while (rest.startsWith(QLatin1Char('/'))) {
            rest.remove(0, 1);
        }
        result = QLatin1Char('/') + rest;
    } else if (href.startsWith(QLatin1Char('/'))) {
        result = href;
    } else {
        return std::nullopt;
    }
    QString path = result;
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) {
        path.truncate(cut);
    }
    // Trailing slashes are trimmed so "/zizu/" is checked as "/zizu"; the returned result still
    // keeps them, along with the query and fragment.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (path.isEmpty()) {
        path = QStringLiteral("/");
    }
    if (!NEW_PAGE_ROUTE_WHITELIST.contains(path)) {
        return std::nullopt;
    }
    return result;
}

bool isTabRoute(const QString &route)
{
    return route.startsWith(QLatin1String("(main)/"));
}

} // namespace kelo::frame
