#pragma once

#include "PermissionSet.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <functional>

namespace kelo::shell {

// The one way the interface reaches the native side: commands by name with a JSON argument object.
// A command outside the permission set fails with a ShellError naming it, before any service runs.
class ShellBridge : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<QCoro::Task<QJsonValue>(const QJsonObject &args)>;

    explicit ShellBridge(PermissionSet permissions, QObject *parent = nullptr);

    // Services register their commands here, in the order they are initialised.
    void registerCommand(const QString &command, Handler handler);

    QCoro::Task<QJsonValue> invoke(QString command, QJsonObject args = {});

    const PermissionSet &permissions() const { return m_permissions; }
    PermissionSet &permissions() { return m_permissions; }
    QStringList registeredCommands() const { return m_order; }

private:
    PermissionSet m_permissions;
    QHash<QString, Handler> m_handlers;
    QStringList m_order;
};

} // namespace kelo::shell
