/*
 * Maps screen names to qrc URLs registered at startup; screenUrl returns a URL only when its
 * resource exists in the build, and an empty URL otherwise.
 */
#include "ScreenRegistry.h"

#include "shell/QmlSingleton.h"

#include <QFile>

namespace kelo::frame {

ScreenRegistry::ScreenRegistry(QObject *parent)
    : QObject(parent)
{
}

ScreenRegistry *ScreenRegistry::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<ScreenRegistry>(js);
}

bool ScreenRegistry::registerScreen(const QString &screen, const QUrl &url)
{
    if (screen.isEmpty() || url.scheme() != QLatin1String("qrc") || url.path().isEmpty()) {
        return false;
    }
    m_urls.insert(screen, url);
    return true;
}

QUrl ScreenRegistry::screenUrl(const QString &screen) const
{
    const QUrl url = m_urls.value(screen);
    // An unknown name gives an empty URL from value(). A path such as qrc:/a/B.qml is checked as
    // the resource path :/a/B.qml.
    if (url.isEmpty() || !QFile::exists(QLatin1Char(':') + url.path())) {
        return {};
    }
    return url;
}

} // namespace kelo::frame
