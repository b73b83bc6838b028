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

// QML's `ScreenRegistry` singleton, always the instance create() picks. It is registered through this
// wrapper because Qt 6.4 constructs a singleton type that has a default constructor by itself and
// never calls its create(), which would leave QML with an object of its own.
struct ScreenRegistryQml {
    Q_GADGET
    QML_FOREIGN(kelo::frame::ScreenRegistry)
    QML_NAMED_ELEMENT(ScreenRegistry)
    QML_SINGLETON

public:
    static ScreenRegistry *create(QQmlEngine *qml, QJSEngine *js) { return ScreenRegistry::create(qml, js); }
};

} // namespace kelo::frame
