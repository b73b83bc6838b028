/*
 * Derives version labels and the market region from the compiled-in build settings, and the
 * desktop shell's version from an asynchronous shell bridge call. The region functions build on
 * one another, so isCn and the default area code both follow marketRegionFrom.
 */
#include "core/BuildIdentity.h"

#include "shell/ShellBridge.h"

#include <kelo/BuildSettings.h>

namespace kelo::core {

const bool DEBUG_TOOLS_ENABLED = kelo::build::kDebugToolsEnabled;

std::optional<QString> resolveBuildNumber()
{
    const QString number = QString::fromUtf8(build::kBuildNumber).trimmed();
    // A blank build number becomes no value, so appVersionLabel shows the bare version.
    return number.isEmpty() ? std::nullopt : std::optional<QString>(number);
}

QString appVersionLabel(const QString &version, const std::optional<QString> &buildNumber)
{
    if (!buildNumber || buildNumber->isEmpty()) {
        return version;
    }
    // For example, version "2.1.0" with build "345" gives "2.1.0 (345)".
    return QStringLiteral("%1 (%2)").arg(version, *buildNumber);
}

QString getAppVersionLabel(const std::optional<QString> &version)
{
    return appVersionLabel(version.value_or(QString::fromUtf8(build::kFrontendVersion)), resolveBuildNumber());
}

QCoro::Task<std::optional<QString>> getDesktopShellVersion(shell::ShellBridge *bridge)
{
    if (bridge == nullptr) {
        co_return std::nullopt;
    }
    try {
        const QJsonValue answer = co_await bridge->invoke(QStringLiteral("plugin:app|version"));
        const QString version = answer.toString().trimmed();
        // A failed call or an empty answer gives no value rather than an exception.
        co_return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<QString> getAppFlavor()
{
    return std::nullopt;
}

QString marketRegionFrom(const QString &setting)
{
    // Only the exact string "overseas" selects that region; any other setting means "cn".
    return setting == QLatin1String("overseas") ? QStringLiteral("overseas") : QStringLiteral("cn");
}

QString getMarketRegion()
{
    return marketRegionFrom(QString::fromUtf8(build::kMarketRegion));
}

bool isOverseas()
{
    return getMarketRegion() == QLatin1String("overseas");
}

bool isCn()
{
    return !isOverseas();
}

QString getDefaultLoginAreaCode()
{
    return isOverseas() ? QStringLiteral("1") : QStringLiteral("86");
}

} // namespace kelo::core
