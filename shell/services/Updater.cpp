#include "Updater.h"

#include "../ShellBridge.h"
#include "../ShellError.h"

namespace kelo::shell {

void Updater::registerWith(ShellBridge &bridge)
{
    for (const char *name : {"check", "download", "install", "download_and_install"}) {
        const QString command = QStringLiteral("plugin:updater|") + QLatin1String(name);
        bridge.registerCommand(command, [command](const QJsonObject &) -> QCoro::Task<QJsonValue> {
            throw ShellError(command, QStringLiteral("%1: updates are not available in this build").arg(command));
            co_return QJsonValue();
        });
    }
}

} // namespace kelo::shell
