#include "Router.h"

#include "shell/QmlSingleton.h"

#include <QUrl>

namespace kelo::frame {

namespace {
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
    if (isTabRoute(m_entries.at(row).match.route) && isTabRoute(entry.match.route)) {
        entry.key = m_entries.at(row).key;
        m_entries[row] = std::move(entry);
        emit dataChanged(index(row), index(row));
        return;
    }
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
    for (int i = 0; i < kMaxRedirects && entry.match.redirect; ++i) {
        entry.href = *entry.match.redirect;
        entry.match = matchRoute(entry.href);
    }
    if (entry.match.redirect) { // a redirect loop: show the unmatched-route screen
        entry.match = matchRoute(QStringLiteral("/+not-found"));
    }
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

void Router::push(const QString &href)
{
    RouteEntry entry = resolve(href);
    entry.key = m_nextKey++;
    m_stack.pushEntry(std::move(entry));
    emit changed();
}

void Router::replace(const QString &href)
{
    RouteEntry entry = resolve(href);
    entry.key = m_nextKey++;
    m_stack.replaceTop(std::move(entry));
    emit changed();
}

void Router::navigate(const QString &href)
{
    const RouteEntry entry = resolve(href);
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
    if (depth() > 1) {
        m_stack.popEntries(depth() - 1);
    }
    replace(target);
}

bool Router::openExternalLink(const QString &link)
{
    const QString text = link.trimmed();
    QString path;
    if (text.startsWith(QLatin1String("kelo://"))) {
        QString rest = text.mid(7);
        while (rest.startsWith(QLatin1Char('/'))) {
            rest.remove(0, 1);
        }
        path = QLatin1Char('/') + rest;
    } else if (!m_inviteHost.isEmpty()) {
        const QUrl url(text);
        const QUrl host(m_inviteHost);
        if (!url.isValid() || url.scheme() != host.scheme() || url.host() != host.host() || url.port() != host.port()) {
            return false;
        }
        path = url.path(QUrl::FullyEncoded);
        if (url.hasQuery()) {
            path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
        }
    }
    if (path.isEmpty()) {
        return false;
    }
    RouteEntry entry = resolve(path);
    // Marked as coming from outside the app (whatever the address itself says), so a screen can ask
    // the person before it acts on it: another program must not make the app act on its own.
    entry.match.params.insert(QStringLiteral("external"), true);
    entry.key = m_nextKey++;
    m_stack.pushEntry(std::move(entry));
    emit changed();
    return true;
}

} // namespace kelo::frame
