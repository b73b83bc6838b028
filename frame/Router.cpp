/*
 * Keeps the screen stack as a list model for QML and drives it through the route table. Each
 * opening call resolves the address, following redirects and dropping the outside-link key. It
 * then gives the entry a fresh key, changes the model and emits changed, so the route guard and
 * the QML properties re-read the top. The stack is never empty: the constructor pushes one entry,
 * back() stops at the last one, and every other pop keeps the bottom entry or is followed by a
 * push.
 */
#include "Router.h"

#include "frame/DesktopLayout.h"
#include "frame/ExternalLinks.h"

#include "shell/QmlSingleton.h"

#include <QUrl>

namespace kelo::frame {

namespace {
// A chain of more than five redirects, or a loop, ends on the not-found screen.
constexpr int kMaxRedirects = 5;
}

int RouteStackModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RouteStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const RouteEntry &entry = m_entries.at(index.row());
    switch (role) {
    case HrefRole:
        return entry.href;
    case RouteRole:
        return entry.match.route;
    case ScreenRole:
        return entry.match.screen;
    case ParamsRole:
        return entry.match.params;
    case KeyRole:
        return entry.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> RouteStackModel::roleNames() const
{
    return {{HrefRole, "href"}, {RouteRole, "route"}, {ScreenRole, "screen"}, {ParamsRole, "params"},
        {KeyRole, "entryKey"}};
}

void RouteStackModel::pushEntry(RouteEntry entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(std::move(entry));
    endInsertRows();
}

void RouteStackModel::popEntries(int count)
{
    // Asking for more rows than exist removes them all; zero or a negative count changes nothing.
    count = std::min(count, int(m_entries.size()));
    if (count <= 0) {
        return;
    }
    const int first = int(m_entries.size()) - count;
    beginRemoveRows({}, first, int(m_entries.size()) - 1);
    m_entries.remove(first, count);
    endRemoveRows();
}

void RouteStackModel::replaceTop(RouteEntry entry)
{
    if (m_entries.isEmpty()) {
        pushEntry(std::move(entry));
        return;
    }
    const int row = int(m_entries.size()) - 1;
    // Between two tab routes the old key is kept and only dataChanged fires, so the view keeps the
    // same tab host, as when going from "/" to "/me".
    if (isTabRoute(m_entries.at(row).match.route) && isTabRoute(entry.match.route)) {
        entry.key = m_entries.at(row).key;
        m_entries[row] = std::move(entry);
        emit dataChanged(index(row), index(row));
        return;
    }
    // Otherwise the view sees a removal and then an insertion.
    popEntries(1);
    pushEntry(std::move(entry));
}

Router::Router(const QString &initialHref, QObject *parent)
    : QObject(parent)
{
    RouteEntry entry = resolve(initialHref);
    entry.key = m_nextKey++;
    m_stack.pushEntry(std::move(entry));
}

Router *Router::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<Router>(js);
}

RouteEntry Router::resolve(const QString &href)
{
    RouteEntry entry;
    entry.href = href;
    entry.match = matchRoute(href);
    // "/app" redirects once to "/", which mounts ConversationList; "/app/invite/AB" goes to
    // "/onboarding/join?code=AB" and stops there.
    for (int i = 0; i < kMaxRedirects && entry.match.redirect; ++i) {
        entry.href = *entry.match.redirect;
        entry.match = matchRoute(entry.href);
    }
    if (entry.match.redirect) { // a redirect loop: show the unmatched-route screen
        entry.match = matchRoute(QStringLiteral("/+not-found"));
    }
    // The key is removed after the redirects, so it never reaches a screen and does not make
    // indexOf treat two otherwise equal entries as different.
    entry.match.params.remove(QString::fromLatin1(EXTERNAL_LINK_PARAM));
    return entry;
}

QString Router::currentHref() const
{
    return m_stack.entries().last().href;
}
QString Router::currentPath() const
{
    return m_stack.entries().last().match.path;
}
QString Router::currentRoute() const
{
    return m_stack.entries().last().match.route;
}
QVariantMap Router::currentParams() const
{
    return m_stack.entries().last().match.params;
}
QStringList Router::segments() const
{
    return m_stack.entries().last().match.segments;
}

QStringList Router::routes() const
{
    QStringList routes;
    for (const RouteEntry &entry : m_stack.entries()) {
        routes.append(entry.match.route);
    }
    return routes;
}

QString Router::chatHref() const
{
    const auto &entries = m_stack.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (desktop_layout::isChatRoute(it->match.route)) {
            return it->href;
        }
    }
    return {};
}

void Router::switchChat(const QString &href)
{
    // A chat on top is swapped out rather than stacked; beside the list, pushEntry does the
    // replacing.
    if (!m_besideList && desktop_layout::isChatRoute(currentRoute())) {
        replace(href);
        return;
    }
    push(href);
}

void Router::setBesideList(bool besideList)
{
    if (m_besideList == besideList) {
        return;
    }
    m_besideList = besideList;
    emit besideListChanged();
}

void Router::push(const QString &href)
{
    pushEntry(resolve(href));
}

void Router::pushEntry(RouteEntry entry)
{
    // When desktop_layout reports that the stack splits, a new chat clears every screen above the
    // bottom one before it is pushed.
    if (m_besideList && desktop_layout::isChatRoute(entry.match.route) && desktop_layout::stackSplits(routes())) {
        // Reopening the chat already on top changes nothing and emits no signal.
        if (depth() > 1 && m_stack.entries().last().href == entry.href) {
            return; // already the open chat
        }
        if (depth() > 1) {
            m_stack.popEntries(depth() - 1);
        }
    }
    entry.key = m_nextKey++;
    m_stack.pushEntry(std::move(entry));
    emit changed();
}

int Router::indexOf(const RouteEntry &entry) const
{
    const QList<RouteEntry> &entries = m_stack.entries();
    for (int i = 0; i < entries.size(); ++i) {
        // Entries match on route, path and parameters rather than on the raw href, so the order of
        // query items does not matter.
        if (entries.at(i).match.route == entry.match.route && entries.at(i).match.path == entry.match.path
            && entries.at(i).match.params == entry.match.params) {
            return i;
        }
    }
    return -1;
}

void Router::show(const QString &href)
{
    RouteEntry entry = resolve(href);
    const int at = indexOf(entry);
    if (at < 0) {
        pushEntry(std::move(entry));
        return;
    }
    // When the match is already on top, nothing changes and no signal is emitted.
    if (at < depth() - 1) {
        m_stack.popEntries(depth() - 1 - at);
        emit changed();
    }
}

void Router::replace(const QString &href)
{
    RouteEntry entry = resolve(href);
    // The fresh key is overwritten by the old one when replaceTop keeps a tab host.
    entry.key = m_nextKey++;
    m_stack.replaceTop(std::move(entry));
    emit changed();
}

void Router::navigate(const QString &href)
{
    const RouteEntry entry = resolve(href);
    // The address is resolved here only to pick the move; replace or push resolves it again.
    if (isTabRoute(entry.match.route) && isTabRoute(currentRoute())) {
        replace(href);
    } else {
        push(href);
    }
}

void Router::back()
{
    if (!canGoBack()) {
        return;
    }
    m_stack.popEntries(1);
    emit changed();
}

void Router::resetStackToList(const QString &target)
{
    // After popping, only the bottom screen is left, so replace() swaps it; going from a tab
    // bottom to "/" keeps the tab host's key.
    if (depth() > 1) {
        m_stack.popEntries(depth() - 1);
    }
    replace(target);
}

bool Router::openExternalLink(const QString &link)
{
    const QString address = externalLinkAddress(link, m_inviteHost);
    // An empty address means the link was not admitted, and the stack is left untouched.
    if (address.isEmpty()) {
        return false;
    }
    RouteEntry entry = admitExternalAddress(address);
    // Tab routes switch tabs in place, a chat already on the stack is brought back instead of
    // being opened twice, and anything else goes on top as admitted.
    if (isTabRoute(entry.match.route)) {
        navigate(entry.href);
    } else if (entry.match.screen == QLatin1String("ChatScreen")) {
        show(entry.href);
    } else {
        pushEntry(std::move(entry));
    }
    return true;
}

} // namespace kelo::frame
