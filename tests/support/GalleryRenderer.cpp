/*
 * Starts a GUI application with reduced motion and Qt's test-mode standard paths, then loads the
 * gallery's QML window. For each name in its pages list it sets page, waits settleMs in a local
 * event loop, asks pageProblem() if the window has it, and saves a grab as <page>.png in the
 * output folder. A failure is counted and the loop goes on, so every page is tried.
 */
#include "GalleryRenderer.h"

#include "shell/FontRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace kelo::testing {

int renderGallery(int argc, char *argv[], const GalleryOptions &options)
{
    // Still pictures: every animation jumps to its end.
    qputenv("KELO_REDUCE_MOTION", "1");
    // Test mode points standard locations at test folders, so the rendered pages do not read or
    // change a user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = QGuiApplication::arguments();
    // The first command-line argument, when given, overrides the default output folder; mkpath
    // also creates missing parents.
    const QString outDir = args.size() > 1 ? args.at(1) : options.defaultOutDir;
    QDir().mkpath(outDir);

    shell::FontRegistry::registerDesignFonts();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(options.qmlUrl));
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window == nullptr) {
        std::fprintf(stderr, "the gallery could not be loaded\n");
        return 1;
    }
    const QStringList pages = window->property("pages").toStringList();
    int failures = 0;
    for (const QString &page : pages) {
        window->setProperty("page", page);
        QEventLoop settle;
        // A local event loop, not a sleep, so that bindings, loaders and image fetches can run
        // while the page settles.
        QTimer::singleShot(options.settleMs, &settle, &QEventLoop::quit);
        settle.exec();
        // A gallery may check that its page shows what it should (nothing left from the page before).
        const int check = window->metaObject()->indexOfMethod("pageProblem()");
        if (check >= 0) {
            // A typed QML function answers a QString, an untyped one a QVariant.
            const QMetaMethod method = window->metaObject()->method(check);
            QString problem;
            bool asked = false;
            if (method.returnMetaType() == QMetaType::fromType<QString>()) {
                asked = method.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(QString, problem));
            } else {
                QVariant answer;
                asked = method.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer));
                problem = answer.toString();
            }
            // A failed call counts as a problem, so a broken check cannot pass unnoticed.
            if (!asked || !problem.isEmpty()) {
                std::fprintf(stderr, "page %s: %s\n", qPrintable(page),
                    asked ? qPrintable(problem) : "the page could not be checked");
                ++failures;
            }
        }
        const QImage shot = window->grabWindow();
        const QString file = QDir(outDir).filePath(page + QStringLiteral(".png"));
        // A null grab or a failed save is a failure; the path is printed only for files that were
        // saved.
        if (shot.isNull() || !shot.save(file)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    // The result is 1 if any page failed its check or could not be saved.
    return failures == 0 ? 0 : 1;
}

} // namespace kelo::testing
