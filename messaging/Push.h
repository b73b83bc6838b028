#pragma once

#include "core/LocalStorage.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// Push registration as the phone builds do it. On the desktop every end that would reach a push
// service, the system badge or a shared container is inert (documented per function); the shared
// rules (device-report key, event mapping, attribution, banner key) work as everywhere.
namespace kelo::messaging {

// ---- Device report -------------------------------------------------------------------------------

// "AUTHORIZED" for "granted", "DENIED" for "denied", "NOT_DETERMINED" for anything else.
QString pushSwitchStatus(const QString &permissionStatus);

struct DeviceReport {
    QString deviceId;
    QString deviceToken;
    QString switchStatus;

    // { deviceId, deviceToken, switchStatus, platform "IOS", environment "PRODUCTION" }.
    QJsonObject toJson() const;
    // status:token:device id; two reports with the same key are the same report.
    QString key() const;
};

// Reports the device once per distinct key for the life of the process.
class DeviceReporter {
public:
    using Send = std::function<QCoro::Task<>(QJsonObject body)>;
    explicit DeviceReporter(Send send);

    // Sends the report unless its key equals the key of the last report sent. Failures are swallowed
    // (the next different token or status, or the next start, tries again).
    QCoro::Task<> report(DeviceReport report);

private:
    Send m_send;
    std::optional<QString> m_lastKey;
};

// ---- Events and attribution ----------------------------------------------------------------------

struct PushEvent {
    QString type; // "opened" or "arrived"
    QJsonObject extras;
};
// "notificationOpened" -> "opened", "notificationArrived" -> "arrived" (extras, or {} when absent);
// nothing for any other event type.
std::optional<PushEvent> mapJPushNotificationEvent(const QJsonObject &raw);
// { push_id, conversation_id, message_id }: the extras' pushId, conversationId, messageId when a
// non-empty text, else null.
QJsonObject pushAttributionProps(const QJsonObject &extras);

// ---- Permission banner ---------------------------------------------------------------------------

QString pushBannerStorageKey(const QString &userNo);
bool hasDismissedPushBanner(const core::LocalStorage &storage, const QString &userNo);
void persistPushBannerDismissed(core::LocalStorage &storage, const QString &userNo);

// ---- Inert on the desktop ------------------------------------------------------------------------

// Always nothing: there is no push service to register with.
QCoro::Task<std::optional<QString>> registerForPushNotificationsAsync();

// A subscription whose remove() does nothing; the handlers are never called.
struct PushSubscription {
    void remove() { }
};
PushSubscription subscribeTokenRefresh(std::function<void(const QString &token)> onToken);
PushSubscription subscribeJPushNotificationEvents(std::function<void(const PushEvent &event)> onEvent);
PushSubscription subscribeJPushCustomMessages(std::function<void(const QJsonObject &message)> onMessage);

// No system badge from push (the dock badge is set by the notification watcher).
void syncBadgeFromUnread();
// No shared container: the writes do nothing.
void syncNseUserId(const std::optional<QString> &userNo);
void syncNseDeviceId();
// No push client whose collection could be switched off.
void applyJPushPrivacyControls();

} // namespace kelo::messaging
