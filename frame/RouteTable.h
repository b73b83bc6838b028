#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The route table: every address the interface knows, the screen it mounts, and the redirects.
//
// A route file name is written as the router addresses it: "(group)" segments do not appear in the
// address, "[name]" takes one segment as a parameter, "[...name]" takes the rest of the path (one
// or more segments), and "index" is the empty segment.
namespace kelo::frame {

inline constexpr char NOT_FOUND_ROUTE[] = "+not-found";

// Card links may open only these screens.
extern const QStringList NEW_PAGE_ROUTE_WHITELIST;

struct RouteMatch {
    QString route; // the route file, e.g. "chat/dm/[conversationId]", or "+not-found"
    QString screen; // the screen it mounts, e.g. "ChatScreen"; empty for a redirect
    QString path; // the address without query or fragment, always starting with "/"
    // Path parameters, then query parameters. A query key given more than once holds a QStringList;
    // a catch-all parameter holds the list of segments it took.
    QVariantMap params;
    // The route file's segments as the guard reads them: groups kept, "index" dropped.
    QStringList segments;
    // Where the route sends the user instead, when it is a redirect.
    std::optional<QString> redirect;
};

// Matches an address ("/invite/AB12CD?x=1"); an address no route takes yields "+not-found".
RouteMatch matchRoute(const QString &href);

// The first value of a parameter that may repeat; empty when absent.
QString firstParam(const QVariantMap &params, const QString &name);

// The address a card link opens in the app: "kelo://" links become their path with a single
// leading "/", "/" paths stay as they are; anything else, or a path outside the whitelist, yields
// nothing. The query and fragment are kept.
std::optional<QString> resolveNewPageHref(const QString &href);

// Whether a route belongs to the tab layout ("(main)").
bool isTabRoute(const QString &route);

} // namespace kelo::frame
