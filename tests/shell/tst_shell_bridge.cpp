/*
 * Tests for ShellBridge and ShellServices. A bare ShellBridge built from PermissionSet::standard()
 * must refuse any command outside the set before its handler runs, and must report
 * registered-but-missing commands as not supported. ShellServices must register a handler for each
 * granted command, in a fixed service order. It must answer the app queries and run a restart that
 * calls the beforeRelaunch hook before relaunch. kelo::waitFor drives each invoke coroutine to its
 * result or rethrows its ShellError.
 */
#include "shell/Async.h"
#include "shell/PermissionSet.h"
#include "shell/ShellBridge.h"
#include "shell/ShellError.h"
#include "shell/ShellServices.h"

#include <QCoroTask>
#include <QtTest>

using namespace kelo::shell;

class TestShellBridge : public QObject {
    Q_OBJECT

private slots:
    // The near misses (a trailing space, a capital letter, the empty string) check that command
    // names are matched exactly, with no trimming or case folding.
    void refusesCommandsOutsideThePermissionSet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("process exit") << "plugin:process|exit";
        QTest::newRow("open path") << "plugin:opener|open_path";
        QTest::newRow("unknown plugin") << "plugin:fs|read_file";
        QTest::newRow("window mutation") << "plugin:window|set_title";
        QTest::newRow("trailing space") << "plugin:app|version ";
        QTest::newRow("case differs") << "plugin:App|version";
        QTest::newRow("empty") << "";
    }

    void refusesCommandsOutsideThePermissionSet()
    {
        QFETCH(QString, command);
        // A handler is registered even for a refused command, so the refusal has to come from the
        // permission check and not from a missing handler.
        ShellBridge bridge(PermissionSet::standard());
        bool ran = false;
        bridge.registerCommand(command, [&ran](const QJsonObject &) -> QCoro::Task<QJsonValue> {
            ran = true;
            co_return QJsonValue(true);
        });
        try {
            kelo::waitFor(bridge.invoke(command));
            QFAIL("the command was not refused");
        } catch (const ShellError &error) {
            QCOMPARE(error.command(), command);
            // The message must name the rejected command, and the failure output shows the message
            // if it does not.
            QVERIFY2(error.message().contains(command), qPrintable(error.message()));
        }
        QVERIFY2(!ran, "the service ran before the permission check");
    }

    void grantsTheCommandsTheInterfaceCalls_data()
    {
        QTest::addColumn<QString>("command");
        // These are exactly the commands the test requires to be both granted and backed by a
        // ShellServices handler; adding a granted command needs a row here.
        for (const char *command : {"plugin:app|version", "plugin:notification|is_permission_granted",
                 "plugin:notification|request_permission", "plugin:notification|notify",
                 "plugin:window|set_badge_count", "plugin:opener|open_url", "plugin:updater|check",
                 "plugin:updater|download_and_install", "plugin:process|restart"}) {
            QTest::newRow(command) << QString::fromLatin1(command);
        }
    }

    void grantsTheCommandsTheInterfaceCalls()
    {
        QFETCH(QString, command);
        QVERIFY(PermissionSet::standard().isGranted(command));
        // Every command the interface calls has a service behind it.
        ShellServicesOptions options;
        // Each ShellServices here gets a bus connection looked up by a name nothing has connected,
        // so the services run without a live D-Bus connection.
        options.bus = QDBusConnection(QStringLiteral("none"));
        ShellServices services(std::move(options));
        QVERIFY2(services.bridge().registeredCommands().contains(command), qPrintable(command));
    }

    void answersTheAppVersion()
    {
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        ShellServices services(std::move(options));
        QCOMPARE(kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:app|version"))).toString(),
            QStringLiteral("0.3.6"));
        QCOMPARE(kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:app|name"))).toString(),
            QStringLiteral("Kelo"));
    }

    void grantedButUnimplementedCommandsSayNotSupported()
    {
        // Nothing is registered on this bridge, so invoking this command has no handler and the
        // error text must say "not supported".
        ShellBridge bridge(PermissionSet::standard());
        try {
            kelo::waitFor(bridge.invoke(QStringLiteral("plugin:tray|new")));
            QFAIL("expected a failure");
        } catch (const ShellError &error) {
            QVERIFY2(error.message().contains(QLatin1String("not supported")), qPrintable(error.message()));
        }
    }

    void servicesRegisterInTheirOrder()
    {
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        ShellServices services(std::move(options));
        const QStringList order = services.bridge().registeredCommands();
        // Returns the index of the first registered command with the prefix, or -1 if none has it.
        const auto firstOf = [&order](const QString &prefix) {
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (order.at(i).startsWith(prefix)) {
                    return i;
                }
            }
            return qsizetype(-1);
        };
        const qsizetype opener = firstOf(QStringLiteral("plugin:opener|"));
        const qsizetype notification = firstOf(QStringLiteral("plugin:notification|"));
        const qsizetype updater = firstOf(QStringLiteral("plugin:updater|"));
        const qsizetype process = firstOf(QStringLiteral("plugin:process|"));
        // With opener at 0 or above, each strict < below also proves the later prefix was found.
        // For example, notification must be at least 1, so none of the four can be -1.
        QVERIFY(opener >= 0);
        QVERIFY(opener < notification);
        QVERIFY(notification < updater);
        QVERIFY(updater < process);
    }

    void updaterIsNotAvailableYet()
    {
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        ShellServices services(std::move(options));
        QVERIFY_THROWS_EXCEPTION(
            ShellError, kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:updater|check"))));
    }

    void restartRelaunchesThenQuits()
    {
        int relaunched = 0;
        int released = 0;
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        options.beforeRelaunch = [&released, &relaunched] {
            // The assertion sits inside the hook, so it checks the call order at the moment the
            // hook runs, not only the final counts.
            QCOMPARE(relaunched, 0); // the lock is freed before the new process starts
            ++released;
        };
        options.relaunch = [&relaunched] {
            ++relaunched;
            return true;
        };
        ShellServices services(std::move(options));
        kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:process|restart")));
        QCOMPARE(released, 1);
        QCOMPARE(relaunched, 1);
    }

    void restartThatCannotStartFails()
    {
        ShellServicesOptions options;
        options.bus = QDBusConnection(QStringLiteral("none"));
        // A relaunch that reports failure must surface as a ShellError from the restart command.
        options.relaunch = [] { return false; };
        ShellServices services(std::move(options));
        QVERIFY_THROWS_EXCEPTION(
            ShellError, kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:process|restart"))));
    }
};

QTEST_GUILESS_MAIN(TestShellBridge)
#include "tst_shell_bridge.moc"
