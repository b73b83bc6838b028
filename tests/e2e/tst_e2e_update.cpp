// The signed self-update, end to end: version N of the program installed in a temporary prefix, a
// devserver publishing version N+1 signed with a fresh key pair, and the whole app on the offscreen
// platform. The app offers N+1, installs it over the installed file and restarts into it (the new
// process reports its version); until that restart the previous version is kept beside it. A package
// that does not verify leaves the installed program as it was and says so in a toast.
#include "app/AppServices.h"
#include "core/i18n/I18n.h"
#include "shell/AppManifest.h"
#include "shell/PermissionSet.h"
#include "shell/ShellBridge.h"
#include "shell/services/ProcessControl.h"
#include "shell/services/Updater.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"
#include "tests/update/UpdateFeed.h"

#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;
using e2e::AppHarness;

namespace {

QString versionOf(const QString &program)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("(did not run: %1)").arg(QString::fromUtf8(process.readAllStandardError()));
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The shell side of one run: the updater aimed at the installed file, and a restart that starts the
// installed program the way a relaunch does, asking it for its version.
struct Shell {
    shell::ShellBridge bridge {shell::PermissionSet::standard()};
    shell::Updater updater;
    shell::ProcessControl process;
    QString relaunchedVersion;
    QByteArray previousAtRestart;

    Shell(const shell::UpdaterOptions &options)
        : updater(options)
        , process({}, [this] {
            previousAtRestart = testing::readFile(shell::Updater::previousPathFor(updater.options().targetPath));
            relaunchedVersion = versionOf(updater.options().targetPath);
            return !relaunchedVersion.startsWith(QLatin1Char('('));
        })
    {
        updater.registerWith(bridge);
        process.registerWith(bridge);
    }

    void plugInto(AppHarness &app)
    {
        app.customize = [this](app::AppServicesOptions &options) {
            options.shellCommand = [this](QString command, QJsonObject args) {
                return bridge.invoke(std::move(command), std::move(args));
            };
            options.updateCheckDelayMs = 300;
        };
    }
};

} // namespace

class TstE2eUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY(m_root.isValid());
        m_keys = testing::makeUpdateKeys(m_root.filePath(QStringLiteral("keys")));
        QVERIFY2(m_keys.error.isEmpty(), qPrintable(m_keys.error));

        // Version N, installed.
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("prefix/bin"))));
        m_target = m_root.filePath(QStringLiteral("prefix/bin/kelo"));
        QVERIFY(QFile::copy(QStringLiteral(KELO_PROGRAM_PATH), m_target));
        m_installed = testing::readFile(m_target);
        QCOMPARE(versionOf(m_target), QStringLiteral("Kelo ") + shell::AppManifest::version());

        // Version N+1, published and signed by the devserver.
        m_next = testing::readFile(QStringLiteral(KELO_NEXT_PROGRAM_PATH));
        QVERIFY(!m_next.isEmpty());
        m_feed = m_root.filePath(QStringLiteral("feed"));
        QVERIFY(testing::publishUpdate(
            m_feed, QStringLiteral(KELO_NEXT_VERSION), m_next, QStringLiteral("  Calmer notifications.\n")));
        m_server = std::make_unique<testing::DevServerProcess>(testing::DevServerProcess::Options {
            .extraArguments = {QStringLiteral("--quiet"), QStringLiteral("--update-dir"), m_feed,
                QStringLiteral("--update-key"), m_keys.secretPath}});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }

    void init() { e2e::failOnQmlWarnings(); }

    void aPackageThatDoesNotVerifyKeepsTheInstalledVersion()
    {
        const QString package = QDir(m_feed).filePath(QStringLiteral("kelo-%1-linux").arg(KELO_NEXT_VERSION));
        QByteArray tampered = m_next;
        tampered[tampered.size() / 2] = char(tampered.at(tampered.size() / 2) ^ 0x01);
        QVERIFY(testing::writeFile(package, tampered));

        Shell shell(options());
        AppHarness app;
        shell.plugInto(app);
        QCOMPARE(app.start(m_server->baseUrl()), QString());
        QVERIFY2(
            app.waitVisible(QStringLiteral("alertCard"), AppHarness::kNetworkTimeoutMs), qPrintable(app.dumpTree()));
        QVERIFY(app.press(app.waitVisible(QStringLiteral("alertButton1"))));
        const QString failed = app.services().i18n().t(QStringLiteral("desktopUpdate.failed"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(app), failed, 120000);
        QVERIFY(!app.saveScreenshot(QStringLiteral("update-failed-toast")).isEmpty());

        QVERIFY2(testing::readFile(m_target) == m_installed, "the installed program changed");
        QVERIFY(!QFileInfo::exists(shell::Updater::previousPathFor(m_target)));
        QVERIFY(shell.relaunchedVersion.isEmpty());
        QCOMPARE(versionOf(m_target), QStringLiteral("Kelo ") + shell::AppManifest::version());
        QVERIFY(testing::writeFile(package, m_next)); // the published package as signed, for the next test
    }

    void offersInstallsAndRestartsIntoTheNewVersion()
    {
        Shell shell(options());
        AppHarness app;
        shell.plugInto(app);
        QCOMPARE(app.start(m_server->baseUrl()), QString());

        // The offer: the version in the title, the notes trimmed, "Later" and "Update now".
        QVERIFY2(
            app.waitVisible(QStringLiteral("alertCard"), AppHarness::kNetworkTimeoutMs), qPrintable(app.dumpTree()));
        const i18n::I18n &t = app.services().i18n();
        QCOMPARE(app.visible(QStringLiteral("alertHeadline"))->property("text").toString(),
            t.t(QStringLiteral("desktopUpdate.title"),
                {{QStringLiteral("version"), QStringLiteral(KELO_NEXT_VERSION)}}));
        QCOMPARE(app.visible(QStringLiteral("alertBody"))->property("text").toString(),
            QStringLiteral("Calmer notifications."));
        QQuickItem *later = app.visible(QStringLiteral("alertButton0"));
        QQuickItem *now = app.visible(QStringLiteral("alertButton1"));
        QVERIFY(later && now);
        QCOMPARE(later->property("buttonText").toString(), t.t(QStringLiteral("desktopUpdate.later")));
        QCOMPARE(later->property("buttonStyle").toString(), QStringLiteral("cancel"));
        QCOMPARE(now->property("buttonText").toString(), t.t(QStringLiteral("desktopUpdate.updateNow")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("update-alert")).isEmpty());

        // "Update now": the downloading toast, then the restart into the installed new version.
        QVERIFY(app.press(now));
        QTRY_COMPARE(toastText(app), t.t(QStringLiteral("desktopUpdate.downloading")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("update-downloading-toast")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!shell.relaunchedVersion.isEmpty(), 180000);
        QCOMPARE(shell.relaunchedVersion, QStringLiteral("Kelo " KELO_NEXT_VERSION));
        QVERIFY2(shell.previousAtRestart == m_installed, "the previous version was not kept until the restart");
        QVERIFY2(testing::readFile(m_target) == m_next, "the installed file is not the published package");
        QVERIFY(QFileInfo(m_target).isExecutable());
    }

private:
    shell::UpdaterOptions options() const
    {
        shell::UpdaterOptions o;
        o.endpoint = QUrl(m_server->baseUrl().toString() + QStringLiteral("/downloads/latest.json"));
        o.publicKey = m_keys.publicKeyBase64;
        o.currentVersion = shell::AppManifest::version();
        o.targetPath = m_target;
        o.allowLoopbackHttp = true;
        return o;
    }

    static QString toastText(const AppHarness &app)
    {
        QQuickItem *text = app.visible(QStringLiteral("toastText"));
        return text ? text->property("text").toString() : QString();
    }

    QTemporaryDir m_root;
    testing::UpdateKeyFiles m_keys;
    QString m_target;
    QString m_feed;
    QByteArray m_installed;
    QByteArray m_next;
    std::unique_ptr<testing::DevServerProcess> m_server;
};

KELO_TEST_MAIN(TstE2eUpdate)
#include "tst_e2e_update.moc"
