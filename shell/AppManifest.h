/*
 * A QML singleton whose properties are all constant and backed by static getters, so C++ can read
 * the same values without creating an instance. The name, identifier, frontend version, build
 * number and region come from the build settings. The version comes from KELO_APP_VERSION in
 * AppVersion.cpp. The window label, title and sizes are fixed here.
 */
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelo::shell {

// The application manifest and the interface's own manifest, fixed when the program is built.
class AppManifest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString identifier READ identifier CONSTANT)
    Q_PROPERTY(QString frontendVersion READ frontendVersion CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    Q_PROPERTY(QString marketRegion READ marketRegion CONSTANT)
    Q_PROPERTY(QString windowLabel READ windowLabel CONSTANT)
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(int windowWidth READ windowWidth CONSTANT)
    Q_PROPERTY(int windowHeight READ windowHeight CONSTANT)
    Q_PROPERTY(int minimumWidth READ minimumWidth CONSTANT)
    Q_PROPERTY(int minimumHeight READ minimumHeight CONSTANT)

public:
    using QObject::QObject;

    static QString name();
    // Defined in AppVersion.cpp from KELO_APP_VERSION, so a build without that macro fails.
    static QString version();
    static QString identifier();
    static QString frontendVersion();
    static QString buildNumber();
    // "cn" or "overseas"; any other built value counts as "cn".
    static QString marketRegion();
    static QString windowLabel() { return QStringLiteral("main"); }
    // The window title is the application's name, so both always match.
    static QString windowTitle() { return name(); }
    // Starting size of the main window; the minimum sizes below are the smallest it may be made.
    static int windowWidth() { return 1000; }
    static int windowHeight() { return 720; }
    static int minimumWidth() { return 480; }
    static int minimumHeight() { return 600; }
};

} // namespace kelo::shell
