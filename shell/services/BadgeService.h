#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace kelo::shell {

class ShellBridge;

// The unread count on the launcher icon: the launcher-entry Update signal on the session bus.
// No count (or 0) clears it.
class BadgeService : public QObject {
    Q_OBJECT

public:
    BadgeService(QDBusConnection bus, QString desktopEntry, QObject *parent = nullptr);

    // Returns false when the signal could not be sent (no session bus).
    bool setBadgeCount(std::optional<qint64> count);

    void registerWith(ShellBridge &bridge);

    static QString objectPath(const QString &desktopEntry);

private:
    QDBusConnection m_bus;
    QString m_desktopEntry;
};

} // namespace kelo::shell
