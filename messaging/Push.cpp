/*
 * Turns a permission status into a switch status, builds the device report body and its key, and
 * sends that body through DeviceReporter only when the key differs from the key of the last
 * successful send. It also maps raw notification events to PushEvent, extracts attribution fields
 * from their extras, and keeps a per-user "dismissed" mark for the permission banner in local
 * storage. The registration, subscription and sync functions here return empty results or do
 * nothing.
 */
#include "messaging/Push.h"

#include "core/StorageKeys.h"

namespace kelo::messaging {

QString pushSwitchStatus(const QString &permissionStatus)
{
    if (permissionStatus == u"granted") {
        return QStringLiteral("AUTHORIZED");
    }
    if (permissionStatus == u"denied") {
        return QStringLiteral("DENIED");
    }
    return QStringLiteral("NOT_DETERMINED");
}

QJsonObject DeviceReport::toJson() const
{
    return QJsonObject {{QStringLiteral("deviceId"), deviceId}, {QStringLiteral("deviceToken"), deviceToken},
        {QStringLiteral("switchStatus"), switchStatus}, {QStringLiteral("platform"), QStringLiteral("IOS")},
        {QStringLiteral("environment"), QStringLiteral("PRODUCTION")}};
}

QString DeviceReport::key() const
{
    // Joins the three fields with colons, e.g. status "AUTHORIZED", token "t1", device "d1" give
    // "AUTHORIZED:t1:d1"; a change in any field makes a new key.
    return switchStatus + QLatin1Char(':') + deviceToken + QLatin1Char(':') + deviceId;
}

DeviceReporter::DeviceReporter(Send send)
    : m_send(std::move(send))
{
}

QCoro::Task<> DeviceReporter::report(DeviceReport report)
{
    const QString key = report.key();
    // m_lastKey starts empty, so the first report is always sent.
    if (m_lastKey == key) {
        co_return;
    }
    try {
        co_await m_send(report.toJson());
        // The key is stored only after the send succeeds, so a failed send leaves the old key and
        // the same report goes out again on the next call.
        m_lastKey = key;
    } catch (...) {
        // Best effort: a later token or status change tries again.
    }
}

std::optional<PushEvent> mapJPushNotificationEvent(const QJsonObject &raw)
{
    const QString type = raw.value(QStringLiteral("notificationEventType")).toString();
    QString mapped;
    if (type == u"notificationOpened") {
        mapped = QStringLiteral("opened");
    } else if (type == u"notificationArrived") {
        mapped = QStringLiteral("arrived");
    } else {
        return std::nullopt;
    }
    // Missing or non-object extras become an empty object through toObject().
    return PushEvent {mapped, raw.value(QStringLiteral("extras")).toObject()};
}

QJsonObject pushAttributionProps(const QJsonObject &extras)
{
    const auto textOrNull = [&extras](const char *key) {
        const QJsonValue value = extras.value(QLatin1String(key));
        // Only a non-empty string is kept; a number, an empty string or a missing key becomes
        // null, e.g. {"pushId": 42} gives push_id null.
        return value.isString() && !value.toString().isEmpty() ? value : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject {{QStringLiteral("push_id"), textOrNull("pushId")},
        {QStringLiteral("conversation_id"), textOrNull("conversationId")},
        {QStringLiteral("message_id"), textOrNull("messageId")}};
}

QString pushBannerStorageKey(const QString &userNo)
{
    return core::perUserStorageKey(core::PUSH_BANNER_DISMISSED_STORAGE_PREFIX, userNo);
}

bool hasDismissedPushBanner(const core::LocalStorage &storage, const QString &userNo)
{
    // Any other stored value, or none at all, reads as not dismissed.
    return storage.get(pushBannerStorageKey(userNo)) == QStringLiteral("dismissed");
}

void persistPushBannerDismissed(core::LocalStorage &storage, const QString &userNo)
{
    storage.set(pushBannerStorageKey(userNo), QStringLiteral("dismissed"));
}

QCoro::Task<std::optional<QString>> registerForPushNotificationsAsync()
{
    co_return std::nullopt;
}

PushSubscription subscribeTokenRefresh(std::function<void(const QString &)>)
{
    return {};
}

PushSubscription subscribeJPushNotificationEvents(std::function<void(const PushEvent &)>)
{
    return {};
}

PushSubscription subscribeJPushCustomMessages(std::function<void(const QJsonObject &)>)
{
    return {};
}

void syncBadgeFromUnread()
{
}
void syncNseUserId(const std::optional<QString> &)
{
}
void syncNseDeviceId()
{
}
void applyJPushPrivacyControls()
{
}

} // namespace kelo::messaging
