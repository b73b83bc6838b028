/*
 * Builds the developer tools' services from the dependencies, registers their QML screen and
 * exposes the services as a QML singleton. The services are held behind a QObject pointer, so the
 * header need not name their type.
 */
#include "DebugToolsWiring.h"

#include "features/debug/DebugTools.h"
#include "frame/ScreenRegistry.h"
#include "shell/QmlSingleton.h"

#include <QUrl>

namespace kelo::app {

namespace {

// The cast holds because the constructor stores only a DebugToolsServices in m_services.
debugtools::DebugToolsServices *servicesOf(const std::unique_ptr<QObject> &object)
{
    return static_cast<debugtools::DebugToolsServices *>(object.get());
}

} // namespace

DebugToolsWiring::DebugToolsWiring(Deps deps)
    : m_services(
        std::make_unique<debugtools::DebugToolsServices>(debugtools::DebugToolsServices::Options {&deps.environment,
            &deps.analytics, std::move(deps.apiBaseUrl), std::move(deps.wsUrl), std::move(deps.navigate)}))
{
}

DebugToolsWiring::~DebugToolsWiring() = default;

void DebugToolsWiring::registerScreens(frame::ScreenRegistry &screens)
{
    screens.registerScreen(
        QStringLiteral("DebugScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Debug/DebugScreen.qml")));
}

void DebugToolsWiring::provideTo(QQmlEngine &engine)
{
    provideQmlSingleton(engine, servicesOf(m_services));
}

void DebugToolsWiring::notifyContextChanged()
{
    emit servicesOf(m_services)->contextChanged();
}

} // namespace kelo::app
