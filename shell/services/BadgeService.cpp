/*
 * Sets the launcher badge by sending an Update signal on the given bus for the program's desktop
 * entry, and exposes this as the set_badge_count command.
 */
#include "BadgeService.h"

#include "../ShellBridge.h"
#include "../ShellError.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QVariantMap>

namespace kelo::shell {

BadgeService::BadgeService(QDBusConnection bus, QString desktopEntry, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_desktopEntry(std::move(desktopEntry))
{
}

QString BadgeService::objectPath(const QString &desktopEntry)
{
    // The path ends in the 32-character hex MD5 of the entry name, so any name gives a valid D-Bus
    // path element.
    const QByteArray hash = QCryptographicHash::hash(desktopEntry.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("/com/canonical/unity/launcherentry/") + QString::fromLatin1(hash);
}

bool BadgeService::setBadgeCount(std::optional<qint64> count)
{
    if (!m_bus.isConnected()) {
        return false;
    }
    auto signal = QDBusMessage::createSignal(
        objectPath(m_desktopEntry), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // No count becomes 0, and count-visible is true only when the value is positive, so 0 or no
    // count hides the badge. A count of 5 sends count 5 with count-visible true.
    const qint64 value = count.value_or(0);
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), value);
    properties.insert(QStringLiteral("count-visible"), value > 0);
    signal << QStringLiteral("application://%1.desktop").arg(m_desktopEntry) << properties;
    return m_bus.send(signal);
}

void BadgeService::registerWith(ShellBridge &bridge)
{
    static const QString command = QStringLiteral("plugin:window|set_badge_count");
    bridge.registerCommand(command, [this](const QJsonObject &args) -> QCoro::Task<QJsonValue> {
        const QJsonValue value = args.value(u"value");
        std::optional<qint64> count;
        if (value.isDouble()) {
            // Negative numbers are clamped, so -3 clears the badge just like 0. toInteger gives 0
            // for a number that is not whole.
            count = qMax<qint64>(0, value.toInteger());
        } else if (!value.isUndefined() && !value.isNull()) {
            // Strings, booleans, arrays and objects are rejected. Undefined or null pass through
            // as no count.
            throw ShellError(command, QStringLiteral("set_badge_count expects a number or nothing"));
        }
        setBadgeCount(count);
        co_return QJsonValue();
    });
}

} // namespace kelo::shell
