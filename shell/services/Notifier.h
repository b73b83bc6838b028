#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace kelo::shell {

class ShellBridge;

// Desktop notifications through org.freedesktop.Notifications. Permission is "granted" when a
// notification service answers on the session bus and "denied" when there is none.
class Notifier : public QObject {
    Q_OBJECT

public:
    explicit Notifier(QDBusConnection bus, QString appName, QObject *parent = nullptr);

    QCoro::Task<QString> permissionState();

    // Shows one notification; `tag` comes back through activated() when the user clicks it.
    // Returns the service's notification id. Throws ShellError when the service refuses.
    QCoro::Task<uint> notify(QString title, QString body, QString tag = {});

    void registerWith(ShellBridge &bridge);

signals:
    // The user clicked the notification that was shown with `tag`.
    void activated(const QString &tag);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_appName;
    QHash<uint, QString> m_tags;
};

} // namespace kelo::shell
