#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kelo::shell {
class ShellBridge;
}

// Who this build is: version label, build number, desktop shell version, market region.
namespace kelo::core {

// Whether the developer tools ("/debug" and the long presses that open it) are built in: the
// KELO_DEBUG_TOOLS build option, off by default and refused in a release build.
extern const bool DEBUG_TOOLS_ENABLED;

// The interface's build number ("150"), or nothing.
std::optional<QString> resolveBuildNumber();
// The version (the interface's own when none is given), then " (build)" when there is a build
// number: "0.0.1 (150)".
QString getAppVersionLabel(const std::optional<QString> &version = std::nullopt);
QString appVersionLabel(const QString &version, const std::optional<QString> &buildNumber);
// The desktop shell's version from "plugin:app|version" ("0.3.6"); nothing without a shell
// (a null bridge) or when the call fails.
QCoro::Task<std::optional<QString>> getDesktopShellVersion(shell::ShellBridge *bridge);
// The phone build flavor; the desktop has none.
std::optional<QString> getAppFlavor();

// "overseas" when the build's market region is exactly "overseas", else "cn".
QString getMarketRegion();
QString marketRegionFrom(const QString &setting);
bool isOverseas();
bool isCn();
// The dialling code preselected at sign-in: "1" overseas, "86" in cn.
QString getDefaultLoginAreaCode();

} // namespace kelo::core
