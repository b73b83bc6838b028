#pragma once

#include "messaging/DesktopNotifications.h"

#include <functional>

namespace kelo::shell {
class ShellBridge;
}

// The desktop shell port over the shell bridge's commands.
namespace kelo::messaging {

class BridgeDesktopShell final : public DesktopShellPort {
public:
    // The bridge must outlive this object. `windowHasFocus` tells whether the window is active.
    BridgeDesktopShell(
        shell::ShellBridge &bridge, std::function<bool()> windowHasFocus, QString windowLabel = QStringLiteral("main"));

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> notify(QString title, QString body, QString tag) override;
    QCoro::Task<> setBadgeCount(std::optional<qint64> count) override;
    QCoro::Task<> openUrl(QString url) override;
    bool windowHasFocus() const override;

private:
    shell::ShellBridge &m_bridge;
    std::function<bool()> m_windowHasFocus;
    QString m_windowLabel;
};

} // namespace kelo::messaging
