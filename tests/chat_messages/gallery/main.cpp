// Renders the message bubbles to PNG files, one page of the gallery at a time.
#include "shell/FontRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)

int main(int argc, char *argv[])
{
    // Still pictures: every animation jumps to its end.
    qputenv("KELO_REDUCE_MOTION", "1");
    // Test mode points QStandardPaths at separate test locations, so a run leaves the user's own
    // folders alone.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    // The Quick Controls style has to be chosen before the engine creates its first control, so it
    // is set here, before loading.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = QGuiApplication::arguments();
    // The first command-line argument, when given, is the output folder; otherwise the pictures go
    // to messages-gallery under the working directory.
    const QString outDir = args.size() > 1 ? args.at(1) : QStringLiteral("messages-gallery");
    QDir().mkpath(outDir);

    kelo::shell::FontRegistry::registerDesignFonts();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/MessagesGallery.qml")));
    // No root object means the QML failed to load, so the program exits with 1 before touching any
    // window.
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "the gallery could not be loaded\n");
        return 1;
    }
    // The root object is read as a QQuickWindow whose "pages" property lists the page names and
    // whose "page" property selects the one shown.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    const QStringList pages = window->property("pages").toStringList();
    int failures = 0;
    for (const QString &page : pages) {
        window->setProperty("page", page);
        // Let loaders, pictures and layout settle.
        QEventLoop settle;
        // A fixed 600 ms wait per page runs in a local event loop, so the scene keeps rendering
        // while main waits.
        QTimer::singleShot(600, &settle, &QEventLoop::quit);
        settle.exec();
        const QImage shot = window->grabWindow();
        const QString file = QDir(outDir).filePath(page + QStringLiteral(".png"));
        // A failed grab or save is counted and the loop moves on, so one bad page does not stop
        // the others.
        if (shot.isNull() || !shot.save(file)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    // The exit code is 1 if any page failed and 0 only when every page was saved.
    return failures == 0 ? 0 : 1;
}
