/*
 * Sends desktop notifications through the freedesktop Notifications service and reports clicks
 * back. notify calls Notify and, when a tag is given, remembers the returned id with that tag.
 * ActionInvoked then maps a default click on a remembered id back to its tag through activated,
 * and NotificationClosed forgets the id. permissionState counts a reachable server as granted.
 * registerWith exposes notify and the permission queries as three bridge commands.
 */
#include "Notifier.h"

#include "../ShellBridge.h"
#include "../ShellError.h"
#include "../ShellLogging.h"

#include <QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace kelo::shell {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kNotify = QStringLiteral("plugin:notification|notify");
} // namespace

Notifier::Notifier(QDBusConnection bus, QString appName, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_appName(std::move(appName))
{
    // With no bus connected no signals are subscribed, so activated is never emitted.
    if (m_bus.isConnected()) {
        m_bus.connect(
            kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
    }
}

QCoro::Task<QString> Notifier::permissionState()
{
    if (!m_bus.isConnected()) {
        // No bus reads as "denied" rather than an error, so the query commands still answer.
        co_return QStringLiteral("denied");
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    // The 5000 ms time-out bounds the wait; an error or time-out reply reads as denied.
    QDBusPendingReply<QString, QString, QString, QString> reply = m_bus.asyncCall(call, 5000);
    co_await reply;
    co_return reply.isError() ? QStringLiteral("denied") : QStringLiteral("granted");
}

QCoro::Task<uint> Notifier::notify(QString title, QString body, QString tag)
{
    if (!m_bus.isConnected()) {
        throw ShellError(kNotify, QStringLiteral("No session bus: notifications are unavailable"));
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The Notify signature is (susssasa{sv}i): the id and time-out must be typed exactly.
    QVariantMap hints;
    // The hint is the lower-cased app name, for example "Kelo" becomes "kelo".
    hints.insert(QStringLiteral("desktop-entry"), m_appName.toLower());
    // Arguments in order: app name, replaces-id 0 for a new notification, no icon, summary, body,
    // actions as key and label pairs with "default" as the click action, hints, and time-out -1
    // for the server's default.
    call << m_appName << uint(0) << QString() << title << body
         << QStringList {QStringLiteral("default"), QStringLiteral("Open")} << hints << int(-1);
    QDBusPendingReply<uint> reply = m_bus.asyncCall(call, 5000);
    co_await reply;
    if (reply.isError()) {
        qCWarning(lcShellNotify) << "notification refused:" << reply.error().name();
        throw ShellError(kNotify, QStringLiteral("The notification service refused: %1").arg(reply.error().message()));
    }
    const uint id = reply.value();
    // Only tagged notifications are tracked; a notification without a tag can never emit
    // activated.
    if (!tag.isEmpty()) {
        m_tags.insert(id, tag);
    }
    co_return id;
}

void Notifier::onActionInvoked(uint id, const QString &actionKey)
{
    const auto it = m_tags.constFind(id);
    if (it == m_tags.constEnd()) {
        return; // someone else's notification
    }
    // Other actions on a tracked notification are ignored; only the default click emits the tag.
    if (actionKey == u"default") {
        emit activated(*it);
    }
}

void Notifier::onNotificationClosed(uint id, uint)
{
    // Closing drops the entry, so the map holds only notifications the server still shows.
    m_tags.remove(id);
}

void Notifier::registerWith(ShellBridge &bridge)
{
    bridge.registerCommand(kNotify, [this](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
        const QJsonObject options = args.value(u"options").toObject();
        // Each field is read from the top level first and falls back to the same key inside
        // options when missing or not a string. For example, {options: {title: "Hi"}} gives the
        // title "Hi".
        const QString title = args.value(u"title").toString(options.value(u"title").toString());
        const QString body = args.value(u"body").toString(options.value(u"body").toString());
        const QString tag = args.value(u"tag").toString(options.value(u"tag").toString());
        // The id is discarded and the command returns null.
        co_await notify(title, body, tag);
        co_return QJsonValue();
    });
    bridge.registerCommand(QStringLiteral("plugin:notification|is_permission_granted"),
        [this](const QJsonObject &) -> QCoro::Task<QJsonValue> {
            co_return QJsonValue(co_await permissionState() == u"granted");
        });
    bridge.registerCommand(QStringLiteral("plugin:notification|request_permission"),
        [this](const QJsonObject &) -> QCoro::Task<QJsonValue> { co_return QJsonValue(co_await permissionState()); });
}

} // namespace kelo::shell
