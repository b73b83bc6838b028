#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;

namespace kelo::core {
class Analytics;
class EnvironmentHolder;
} // namespace kelo::core
namespace kelo::frame {
class ScreenRegistry;
}

namespace kelo::app {

// The developer tools ("/debug"). In a program configured with KELO_DEBUG_TOOLS this builds their
// services, registers the screen and hands the services to QML; in every other program (each
// shipped one) it is empty, and the route table sends "/debug" to "/".
class DebugToolsWiring {
public:
    struct Deps {
        core::EnvironmentHolder &environment;
        core::Analytics &analytics;
        std::function<QString()> apiBaseUrl;
        std::function<QString()> wsUrl;
        std::function<void(const QString &href)> navigate;
    };

    // Every dependency must outlive the wiring.
    explicit DebugToolsWiring(Deps deps);
    ~DebugToolsWiring();

    void registerScreens(frame::ScreenRegistry &screens);
    void provideTo(QQmlEngine &engine);
    // The session changed: the screen reads the analytics context again.
    void notifyContextChanged();

private:
    std::unique_ptr<QObject> m_services;
};

} // namespace kelo::app
