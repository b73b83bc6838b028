#pragma once

#include "ShellBridge.h"
#include "services/BadgeService.h"
#include "services/LinkOpener.h"
#include "services/Notifier.h"
#include "services/ProcessControl.h"
#include "services/Updater.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace kelo::shell {

struct ShellServicesOptions {
    QDBusConnection bus = QDBusConnection::sessionBus();
    LinkOpener::Launcher launcher; // default: the system's handler
    std::function<void()> beforeRelaunch; // default: nothing
    std::function<bool()> relaunch; // default: start this executable again
    std::optional<UpdaterOptions> updater; // default: this build's endpoint, key and executable
};

// The bridge and the four shell services, registered in their order: link opener, notifications,
// updater, process; then the application queries and the badge.
class ShellServices : public QObject {
    Q_OBJECT

public:
    explicit ShellServices(ShellServicesOptions options = {}, QObject *parent = nullptr);

    ShellBridge &bridge() { return m_bridge; }
    LinkOpener &opener() { return m_opener; }
    Notifier &notifier() { return m_notifier; }
    Updater &updater() { return m_updater; }
    ProcessControl &process() { return m_process; }
    BadgeService &badge() { return m_badge; }

private:
    void registerAppCommands();

    ShellBridge m_bridge;
    LinkOpener m_opener;
    Notifier m_notifier;
    Updater m_updater;
    ProcessControl m_process;
    BadgeService m_badge;
};

} // namespace kelo::shell
