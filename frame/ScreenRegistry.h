#pragma once

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace kelo::frame {

// Which QML file shows each screen of the route table. The composition root registers the screens
// the build has; a screen without a file (or whose file is not in the build) shows a placeholder.
// Exposed to QML as the singleton `ScreenRegistry`.
class ScreenRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenRegistry(QObject *parent = nullptr);
    static ScreenRegistry *create(QQmlEngine *qml, QJSEngine *js);

    // `url` must be a qrc: address; anything else is refused (returns false).
    bool registerScreen(const QString &screen, const QUrl &url);

    // The screen's file, or an empty URL when it has none in this build.
    Q_INVOKABLE QUrl screenUrl(const QString &screen) const;

private:
    QHash<QString, QUrl> m_urls;
};

} // namespace kelo::frame
