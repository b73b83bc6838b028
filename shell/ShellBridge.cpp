/*
 * Dispatches commands by name to registered coroutine handlers. The permission check comes first,
 * so a command that is not granted fails before its handler is even looked up.
 */
#include "ShellBridge.h"

#include "ShellError.h"
#include "ShellLogging.h"

namespace kelo::shell {

ShellBridge::ShellBridge(PermissionSet permissions, QObject *parent)
    : QObject(parent)
    , m_permissions(std::move(permissions))
{
}

void ShellBridge::registerCommand(const QString &command, Handler handler)
{
    // Registering a name again replaces its handler but keeps its first position in the order
    // list.
    if (!m_handlers.contains(command)) {
        m_order.append(command);
    }
    m_handlers.insert(command, std::move(handler));
}

QCoro::Task<QJsonValue> ShellBridge::invoke(QString command, QJsonObject args)
{
    if (!m_permissions.isGranted(command)) {
        qCWarning(lcShell) << "refused command" << command;
        throw ShellError(
            command, QStringLiteral("%1 not allowed: the command is not in the permission set").arg(command));
    }
    // A granted command with no handler yields an empty function, which is reported as
    // unsupported.
    const auto handler = m_handlers.value(command);
    if (!handler) {
        throw ShellError(command, QStringLiteral("%1 is not supported on this platform").arg(command));
    }
    co_return co_await handler(args);
}

} // namespace kelo::shell
