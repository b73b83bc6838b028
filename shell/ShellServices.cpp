/*
 * Builds the bridge with the standard permission set, constructs each service from the options,
 * then has each service register its commands. Members are initialised in declaration order, so
 * the bridge exists before any service touches it. The order of the registration calls is the
 * order registeredCommands reports.
 */
#include "ShellServices.h"

#include "AppManifest.h"

namespace kelo::shell {

ShellServices::ShellServices(ShellServicesOptions options, QObject *parent)
    : QObject(parent)
    , m_bridge(PermissionSet::standard())
    , m_opener(std::move(options.launcher))
    , m_notifier(options.bus, AppManifest::name())
    , m_updater(options.updater ? std::move(*options.updater) : UpdaterOptions::fromBuild())
    , m_process(std::move(options.beforeRelaunch), std::move(options.relaunch))
    , m_badge(options.bus, AppManifest::identifier())
{
    m_opener.registerWith(m_bridge);
    m_notifier.registerWith(m_bridge);
    m_updater.registerWith(m_bridge);
    m_process.registerWith(m_bridge);
    registerAppCommands();
    m_badge.registerWith(m_bridge);
}

void ShellServices::registerAppCommands()
{
    // Each constant command captures its value at registration, so every call returns that same
    // string.
    const auto constant = [this](const char *command, QString value) {
        m_bridge.registerCommand(QString::fromLatin1(command),
            [value](const QJsonObject &) -> QCoro::Task<QJsonValue> { co_return QJsonValue(value); });
    };
    constant("plugin:app|version", AppManifest::version());
    constant("plugin:app|name", AppManifest::name());
    constant("plugin:app|identifier", AppManifest::identifier());
    constant("plugin:app|shell_version", QString::fromLatin1(qVersion()));
    constant("plugin:app|bundle_type", QStringLiteral("deb"));
    m_bridge.registerCommand(QStringLiteral("plugin:app|supports_multiple_windows"),
        [](const QJsonObject &) -> QCoro::Task<QJsonValue> { co_return QJsonValue(false); });
}

} // namespace kelo::shell
