/*
 * Implements the desktop shell port by turning each call into a named command on the shell bridge,
 * with its arguments packed into a JSON object, and reading the JSON answer where a result is
 * expected. The window label given at construction names the window whose badge is set, and focus
 * is read through the callback supplied by the owner.
 */
#include "messaging/BridgeDesktopShell.h"

#include "shell/ShellBridge.h"

namespace kelo::messaging {

BridgeDesktopShell::BridgeDesktopShell(
    shell::ShellBridge &bridge, std::function<bool()> windowHasFocus, QString windowLabel)
    : m_bridge(bridge)
    , m_windowHasFocus(std::move(windowHasFocus))
    , m_windowLabel(std::move(windowLabel))
{
}

QCoro::Task<bool> BridgeDesktopShell::isPermissionGranted()
{
    const QJsonValue answer
        = co_await m_bridge.invoke(QString::fromLatin1("plugin:notification|is_permission_granted"));
    // An answer that is not a boolean counts as not granted.
    co_return answer.toBool(false);
}

QCoro::Task<bool> BridgeDesktopShell::requestPermission()
{
    const QJsonValue answer = co_await m_bridge.invoke(QString::fromLatin1("plugin:notification|request_permission"));
    // Only the exact string "granted" counts; any other answer, including a non-string one, gives
    // false.
    co_return answer.toString() == u"granted";
}

QCoro::Task<> BridgeDesktopShell::notify(QString title, QString body, QString tag)
{
    QJsonObject args;
    args.insert(QString::fromLatin1("title"), title);
    args.insert(QString::fromLatin1("body"), body);
    args.insert(QString::fromLatin1("tag"), tag);
    co_await m_bridge.invoke(QString::fromLatin1("plugin:notification|notify"), args);
}

QCoro::Task<> BridgeDesktopShell::setBadgeCount(std::optional<qint64> count)
{
    QJsonObject args;
    args.insert(QString::fromLatin1("label"), m_windowLabel);
    // An empty optional sends no "value" key at all, rather than a zero.
    if (count) {
        // JSON numbers are doubles, so the count goes out as one.
        args.insert(QString::fromLatin1("value"), double(*count));
    }
    co_await m_bridge.invoke(QString::fromLatin1("plugin:window|set_badge_count"), args);
}

QCoro::Task<> BridgeDesktopShell::openUrl(QString url)
{
    QJsonObject args;
    args.insert(QString::fromLatin1("url"), url);
    co_await m_bridge.invoke(QString::fromLatin1("plugin:opener|open_url"), args);
}

bool BridgeDesktopShell::windowHasFocus() const
{
    // Without a callback the window always counts as unfocused.
    return m_windowHasFocus ? m_windowHasFocus() : false;
}

} // namespace kelo::messaging
