#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace kelo::core {
class AnalyticsSink;
class Analytics;
class LocalStorage;
} // namespace kelo::core
namespace kelo::i18n {
class I18n;
}
namespace kelo::session {
class AuthStore;
class SessionStorage;
} // namespace kelo::session
namespace kelo::ui {
class AlertDialogStore;
class ToastStore;
} // namespace kelo::ui
namespace kelo::messaging {
class DesktopShellPort;
}
namespace kelo::frame {
class Router;
class WindowMemory;
class ScreenRegistry;
class RootLayoutController;
} // namespace kelo::frame

namespace kelo::app {

struct AppServicesOptions {
    // Where requests go instead of the current environment's origin. Only tests set it (the
    // end-to-end test points the client at its own devserver); no user setting reaches it.
    std::optional<QString> apiBaseUrl;
    // The same for the realtime connection's address (tests only).
    std::optional<QString> wsUrl;
    // The local storage file; empty for the user's data directory.
    QString storagePath;
    // Keep the session in memory for this run instead of the OS keychain (tests).
    bool sessionInMemory = false;
    // Where analytics events go; null for the build's default sink.
    std::shared_ptr<core::AnalyticsSink> analyticsSink;
    // Opens an address in the system's handler (the shell's link opener); may throw.
    std::function<void(const QString &address)> openUrl;
    // The invite links' host, for links handed to the program from outside.
    QString inviteHost;
    // Notifications, badge and links of the desktop shell; null runs without them (tests).
    messaging::DesktopShellPort *desktopShell = nullptr;
    // Runs a desktop-shell command (the shell's bridge); null runs without it, and the update check
    // stays off.
    std::function<QCoro::Task<QJsonValue>(QString command, QJsonObject args)> shellCommand;
    // How long after start the update check asks the updater (tests shorten it).
    int updateCheckDelayMs = 8000;
};

class MessagingServices;

// The screens this build has, by the route table's screen names.
void registerScreens(frame::ScreenRegistry &screens);

// The application's services, built once per run in dependency order: storage, environment,
// analytics, the HTTP client, the session, and the frame's stores, router and guard, wired to one
// another. The QML engine reaches them as singletons (provideTo); nothing reaches them globally.
class AppServices : public QObject {
    Q_OBJECT

public:
    explicit AppServices(AppServicesOptions options, QObject *parent = nullptr);
    ~AppServices() override;

    // Hands every singleton instance to the engine; call before loading the root.
    void provideTo(QQmlEngine &engine);
    // The root layout's first start-up action (environment, consent, then the session).
    void start();
    // Links given on the command line or by another instance.
    void openLinks(const QStringList &arguments);

    frame::Router &router();
    frame::WindowMemory &windowMemory();
    session::AuthStore &authStore();
    frame::RootLayoutController &rootLayout();
    core::Analytics &analytics();
    ui::AlertDialogStore &alerts();
    ui::ToastStore &toasts();
    i18n::I18n &i18n();
    // Where the session is kept (the OS keychain, or memory in tests) and the local storage file.
    session::SessionStorage &sessionStorage();
    core::LocalStorage &storage();
    MessagingServices &messaging();

signals:
    // Bring the window to the front (a notification was clicked).
    void raiseRequested();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace kelo::app
