/*
 * Starts the desktop program and keeps it running until the event loop ends. runKelo answers
 * --version, checks the rendering options and picks the scene-graph backend, then creates the Qt
 * application and claims the single-instance slot. It then builds the shell and application
 * services, configures a QML engine, and loads the root interface. The order matters: the graphics
 * API and media backend are set before Qt needs them, and services are handed to the engine before
 * the root loads. Helpers raise the window and end the run after the first frame for start-up
 * timing.
 */
#include "AppRuntime.h"

#include "AppServices.h"
#include "MessagingServices.h"

#include "messaging/BridgeDesktopShell.h"

#include "shell/AppManifest.h"
#include "shell/CursorBlinkLimit.h"
#include "shell/FontRegistry.h"
#include "shell/QmlUrlInterceptor.h"
#include "shell/RenderBackend.h"
#include "shell/ShellLogging.h"
#include "shell/ShellServices.h"
#include "shell/SingleInstance.h"
#include "shell/services/Notifier.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <kelo/BuildSettings.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatSessionPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_RemindersPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ZizuPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ShellsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MissionsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_GiftsPlugin)

namespace kelo::app {

namespace {

// Exit status when the root interface cannot be loaded, apart from 2 for bad render options and 0
// for --version or a hand-off to a running instance.
constexpr int kStartupFailureStatus = 101;

// Shows, raises and activates every root object that is a window, so a hidden or minimised window
// comes to the front.
void raise(QQmlApplicationEngine &engine)
{
    for (QObject *object : engine.rootObjects()) {
        if (auto *window = qobject_cast<QQuickWindow *>(object)) {
            window->show();
            window->raise();
            window->requestActivate();
        }
    }
}

// For the start-up benchmark: print a line when the first frame is on screen, then quit.
void exitAfterFirstFrame(QQmlApplicationEngine &engine)
{
    // Only the first root object is watched; when it is missing or is not a window, nothing is
    // printed and the run does not quit by itself.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (window == nullptr) {
        return;
    }
    // Qt::SingleShotConnection drops the connection after the first swap, so the line is printed
    // once even though frames keep coming.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fprintf(stdout, "first frame\n");
            std::fflush(stdout);
            // Quit is queued rather than called inside the frame signal, so the current frame
            // handling returns before the event loop ends.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

// Decided before the first window exists; Qt reads the graphics API once, when it creates one.
void applySceneBackend(const shell::RenderChoice &choice)
{
    // Any other backend choice leaves Qt's default graphics API untouched.
    if (choice.backend == shell::SceneBackend::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace

QUrl rootUrl()
{
    // The path is inside the Qt resource system, so the root QML is read from the binary rather
    // than from disk.
    return QUrl(QStringLiteral("qrc:/qt/qml/Kelo/App/Main.qml"));
}

void configureEngine(QQmlApplicationEngine &engine)
{
    // Owned by the engine's lifetime: the interceptor must outlive every load.
    static shell::QmlUrlInterceptor interceptor;
    // A function-local static means that every engine configured here shares this one interceptor.
    engine.addUrlInterceptor(&interceptor);
    // Our modules come from the resource system, Qt's from its installation; nothing else is searched.
    engine.setImportPathList({QStringLiteral("qrc:/qt/qml"), QStringLiteral("qrc:/qt-project.org/imports"),
        QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
}

QString loadRoot(QQmlApplicationEngine &engine, const QUrl &root)
{
    // Filled by the warnings signal while load() runs; the connection is removed right after, so
    // later warnings are not collected.
    QStringList problems;
    const auto connection
        = QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&problems](const QList<QQmlError> &warnings) {
              for (const QQmlError &warning : warnings) {
                  problems.append(warning.toString());
              }
          });
    engine.load(root);
    QObject::disconnect(connection);
    // Success is judged by whether any root object exists, not by the warnings; a load that warns
    // but still creates a root returns an empty string.
    if (!engine.rootObjects().isEmpty()) {
        return {};
    }
    if (problems.isEmpty()) {
        // When creation fails with no warning, the message names the URL, for example "the root
        // qrc:/qt/qml/Kelo/App/Main.qml could not be created".
        problems.append(QStringLiteral("the root %1 could not be created").arg(root.toString()));
    }
    return problems.join(QLatin1Char('\n'));
}

int runKelo(int argc, char *argv[])
{
    // --version is handled before any Qt object exists, so it prints the name and version without
    // creating an application or a window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qPrintable(shell::AppManifest::name()), qPrintable(shell::AppManifest::version()));
            return 0;
        }
    }
    // The render options are read from the raw arguments, because the backend has to be fixed
    // before QGuiApplication is constructed.
    const shell::RenderEnvironment renderEnvironment = shell::readRenderEnvironment(argc, argv);
    if (const QString problem = shell::renderOptionProblem(renderEnvironment); !problem.isEmpty()) {
        std::fprintf(stderr, "Kelo: %s\n", qPrintable(problem));
        return 2;
    }
    const shell::RenderChoice renderChoice = shell::chooseSceneBackend(renderEnvironment);
    // Set before the application and the first window exist, as applySceneBackend requires.
    applySceneBackend(renderChoice);
    // Voice messages are AAC in MPEG-4: on Linux only Qt's FFmpeg media backend encodes that (the
    // GStreamer one offers no AAC encoder), so it is the default unless the environment names one.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        // Set before QGuiApplication and any media object exist; a backend already named in the
        // environment is left as it is.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(shell::AppManifest::name());
    QGuiApplication::setApplicationVersion(shell::AppManifest::version());
    QGuiApplication::setDesktopFileName(shell::AppManifest::identifier());
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kelo/assets/icons/32x32.png")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // A focused field's cursor stops blinking when nobody types: an untouched window does no work.
    shell::CursorBlinkLimit cursorBlink;
    qCInfo(lcShell) << "scene graph:"
                    << (renderChoice.backend == shell::SceneBackend::Software ? "software" : "default") << "-"
                    << renderChoice.reason;

    shell::SingleInstance instance(shell::SingleInstance::serverNameFor(shell::AppManifest::identifier()));
    // The arguments passed over leave out the program path; when the claim fails they go to the
    // instance that is already running.
    if (!instance.claim(QGuiApplication::arguments().mid(1))) {
        return 0; // the running program took our link and raised its window
    }

    shell::FontRegistry::registerDesignFonts();

    shell::ShellServicesOptions options;
    // A relaunch releases the instance claim first, so the new process can claim it and is not
    // handed off to this one.
    options.beforeRelaunch = [&instance] { instance.release(); };
    shell::ShellServices services(std::move(options));

    messaging::BridgeDesktopShell desktopShell(
        services.bridge(), [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });

    AppServicesOptions appOptions;
    appOptions.openUrl = [&services](const QString &address) { services.opener().openUrl(address); };
    appOptions.inviteHost = QString::fromLatin1(kelo::build::kInviteHost);
    appOptions.desktopShell = &desktopShell;
    appOptions.shellCommand = [&services](QString command, QJsonObject args) {
        // Shell commands go through the shell bridge; the header notes that the update check needs
        // this command.
        return services.bridge().invoke(std::move(command), std::move(args));
    };
    // The notifier and application-state connections that follow need appServices to exist; the
    // engine is declared after it, so C++ destroys the engine first.
    AppServices appServices(std::move(appOptions));
    QObject::connect(&services.notifier(), &shell::Notifier::activated, &appServices.messaging(),
        &MessagingServices::onNotificationActivated);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &appServices.messaging(),
        [&appServices](Qt::ApplicationState state) { appServices.messaging().setApplicationState(state); });

    QQmlApplicationEngine engine;
    configureEngine(engine);
    // The singletons are handed over and the start-up actions begin before loadRoot, so the root
    // QML finds them when it loads.
    appServices.provideTo(engine);
    appServices.start();
    // Links from the first launch reach the router before the root loads.
    appServices.openLinks(QGuiApplication::arguments().mid(1));
    const QString failure = loadRoot(engine, rootUrl());
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "Kelo: running the application failed: %s\n", qPrintable(failure));
        return kStartupFailureStatus;
    }

    // This version has started: the one an update replaced is no longer needed.
    shell::Updater::removePreviousVersion(services.updater().options().targetPath);

    if (qEnvironmentVariableIsSet("KELO_EXIT_AFTER_FIRST_FRAME")) {
        exitAfterFirstFrame(engine); // start-up benchmark
    }

    // Both connections use the engine as context, so they are dropped together with it.
    QObject::connect(&appServices, &AppServices::raiseRequested, &engine, [&engine] { raise(engine); });
    QObject::connect(&instance, &shell::SingleInstance::argumentsReceived, &engine,
        [&engine, &appServices](const QStringList &arguments) {
            appServices.openLinks(arguments);
            raise(engine);
        });

    // Returns the event loop's exit code.
    return QGuiApplication::exec();
}

} // namespace kelo::app
