// A kelo: link opened from outside the program: Kelo installed into a temporary prefix the way a user
// installs it (cmake --install), its desktop entry indexed, and `xdg-open kelo://invite/CODE` run as
// the desktop runs it. xdg-open starts the installed program through the entry's Exec line; that
// program finds this one running (the single-instance socket), hands the link over and exits, and the
// running app opens the invite's join screen with the code.
#include "app/AppServices.h"
#include "frame/Router.h"
#include "shell/AppManifest.h"
#include "shell/SingleInstance.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;
using e2e::AppHarness;

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run out;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        out.output = QStringLiteral("(timed out) ");
    }
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.output += QString::fromUtf8(process.readAll());
    return out;
}

} // namespace

class TstE2eSchemeLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
            QSKIP("xdg-open and update-desktop-database (xdg-utils, desktop-file-utils) are not installed");
        }
        e2e::prepareTestProgram();
        QVERIFY(m_root.isValid());
        // The single-instance lock and socket live here, for this test and the programs it starts
        // alone: a Kelo the user (or another test) runs is neither reached nor disturbed.
        const QString runtime = m_root.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("TMPDIR", runtime.toLocal8Bit());

        m_prefix = m_root.filePath(QStringLiteral("prefix"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const Run install = run(QStringLiteral("cmake"),
            {QStringLiteral("--install"), QStringLiteral(KELO_BUILD_DIR), QStringLiteral("--prefix"), m_prefix}, env);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        const Run index
            = run(QStringLiteral("update-desktop-database"), {m_prefix + QStringLiteral("/share/applications")}, env);
        QVERIFY2(index.exitCode == 0, qPrintable(index.output));

        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init() { e2e::failOnQmlWarnings(); }

    void anInviteLinkFromTheDesktopReachesTheRunningApp()
    {
        AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().first(), m_server.otp()), QString());
        frame::Router &router = app.services().router();
        QTRY_COMPARE_WITH_TIMEOUT(router.currentPath(), QStringLiteral("/"), AppHarness::kNetworkTimeoutMs);

        // This app is the running Kelo: it holds the single-instance name and opens what it is
        // handed, as the program does.
        shell::SingleInstance instance(shell::SingleInstance::serverNameFor(shell::AppManifest::identifier()));
        QVERIFY(instance.claim({}));
        QSignalSpy handed(&instance, &shell::SingleInstance::argumentsReceived);
        connect(&instance, &shell::SingleInstance::argumentsReceived, &app.services(),
            [&app](const QStringList &arguments) { app.services().openLinks(arguments); });

        // The desktop opens the link: xdg-open asks the MIME database for the kelo: handler and runs
        // the installed entry's Exec line.
        QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
        desktop.insert(QStringLiteral("XDG_DATA_HOME"), m_prefix + QStringLiteral("/share"));
        desktop.insert(QStringLiteral("XDG_DATA_DIRS"), m_prefix + QStringLiteral("/share"));
        desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        desktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        desktop.remove(QStringLiteral("DE"));
        desktop.remove(QStringLiteral("BROWSER"));
        // xdg-open asks the handlers only inside a graphical session; the program it starts draws
        // offscreen all the same.
        if (!desktop.contains(QStringLiteral("DISPLAY")) && !desktop.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
            desktop.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("kelo-test-session"));
        }
        desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desktop.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        const QString link = QStringLiteral("kelo://invite/K7Q2");
        // Under timeout(1): should the program it starts not find this one, it would stay running;
        // timeout ends the whole process group.
        const Run opened
            = run(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral("xdg-open"), link}, desktop);
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.output));

        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, 30000);
        QCOMPARE(handed.at(0).at(0).toStringList(), QStringList {link});
        QTRY_COMPARE_WITH_TIMEOUT(
            router.currentPath(), QStringLiteral("/onboarding/join"), AppHarness::kNetworkTimeoutMs);
        QCOMPARE(router.stack()->entries().last().href, QStringLiteral("/onboarding/join?code=K7Q2"));
    }

private:
    QTemporaryDir m_root;
    QString m_prefix;
    testing::DevServerProcess m_server {{.seedDemo = true}};
};

KELO_TEST_MAIN(TstE2eSchemeLink)
#include "tst_e2e_scheme_link.moc"
