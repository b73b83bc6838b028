#include "shell/Async.h"
#include "shell/ShellError.h"
#include "shell/ShellServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

using namespace kelo::shell;

// Records the launcher-entry updates the badge service sends.
class BadgeSpy : public QObject {
    Q_OBJECT
public slots:
    void onUpdate(const QString &application, const QVariantMap &properties)
    {
        app = application;
        updates.append(properties);
    }

public:
    QString app;
    QList<QVariantMap> updates;
};

// Runs twice under ctest: on a private bus with a notification daemon (KELO_TEST_NOTIFICATION_DAEMON=1)
// and on a private bus where nothing answers (=0).
class TestNotifier : public QObject {
    Q_OBJECT

    static QByteArray runDunstctl(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral("dunstctl"), args);
        process.waitForFinished(3000);
        return process.readAllStandardOutput();
    }

    bool daemonExpected() const { return qEnvironmentVariableIntValue("KELO_TEST_NOTIFICATION_DAEMON") == 1; }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test must run on a private session bus");
    }

    void permissionFollowsTheDaemon()
    {
        ShellServices services;
        const QJsonValue granted
            = kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:notification|is_permission_granted")));
        const QJsonValue requested
            = kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:notification|request_permission")));
        QCOMPARE(granted.toBool(), daemonExpected());
        QCOMPARE(requested.toString(), daemonExpected() ? QStringLiteral("granted") : QStringLiteral("denied"));
    }

    void notifyReachesTheDaemon()
    {
        ShellServices services;
        if (daemonExpected()) {
            const uint id = kelo::waitFor(services.notifier().notify(
                QStringLiteral("Rova"), QStringLiteral("hello 🐙"), QStringLiteral("conv-1")));
            QVERIFY(id > 0);
            // Through the bridge, with the options object the interface sends.
            kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:notification|notify"),
                {{"title", "Kelo"}, {"options", QJsonObject {{"body", "两条新消息"}}}}));
        } else {
            QVERIFY_THROWS_EXCEPTION(
                ShellError, kelo::waitFor(services.notifier().notify(QStringLiteral("Rova"), QStringLiteral("hello"))));
        }
    }

    void clickingANotificationReportsItsTag()
    {
        if (!daemonExpected()) {
            QSKIP("needs a notification daemon");
        }
        runDunstctl({QStringLiteral("close-all")}); // ours is then the only one on screen
        ShellServices services;
        QSignalSpy activated(&services.notifier(), &Notifier::activated);
        const uint id = kelo::waitFor(
            services.notifier().notify(QStringLiteral("Rova"), QStringLiteral("hi"), QStringLiteral("conv-42")));
        // A look-alike signal from someone other than the daemon is ignored.
        auto forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        forged << id << QStringLiteral("default");
        QVERIFY(QDBusConnection::sessionBus().send(forged));
        QVERIFY(!activated.wait(300));

        // The user clicks it: the daemon performs the default action.
        QTRY_VERIFY_WITH_TIMEOUT(
            runDunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt() > 0, 3000);
        runDunstctl({QStringLiteral("action"), QStringLiteral("0")});
        QVERIFY(activated.wait(3000));
        QCOMPARE(activated.first().first().toString(), QStringLiteral("conv-42"));
    }

    void badgeCountSignal_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("visible");
        QTest::newRow("count") << QJsonValue(7) << qint64(7) << true;
        QTest::newRow("zero clears") << QJsonValue(0) << qint64(0) << false;
        QTest::newRow("absent clears") << QJsonValue(QJsonValue::Undefined) << qint64(0) << false;
        QTest::newRow("null clears") << QJsonValue(QJsonValue::Null) << qint64(0) << false;
    }

    void badgeCountSignal()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, count);
        QFETCH(bool, visible);

        ShellServices services;
        BadgeSpy spy;
        const QString path = BadgeService::objectPath(QStringLiteral("com.corallane.kelo.desktop"));
        QVERIFY(
            QDBusConnection::sessionBus().connect(QString(), path, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                QStringLiteral("Update"), &spy, SLOT(onUpdate(QString, QVariantMap))));
        QJsonObject args;
        if (!value.isUndefined()) {
            args.insert(QStringLiteral("value"), value);
        }
        kelo::waitFor(services.bridge().invoke(QStringLiteral("plugin:window|set_badge_count"), args));
        QTRY_COMPARE_WITH_TIMEOUT(spy.updates.size(), 1, 3000);
        QCOMPARE(spy.app, QStringLiteral("application://com.corallane.kelo.desktop.desktop"));
        QCOMPARE(spy.updates.first().value(QStringLiteral("count")).toLongLong(), count);
        QCOMPARE(spy.updates.first().value(QStringLiteral("count-visible")).toBool(), visible);
    }

    void badgeRejectsNonNumbers()
    {
        ShellServices services;
        QVERIFY_THROWS_EXCEPTION(ShellError,
            kelo::waitFor(
                services.bridge().invoke(QStringLiteral("plugin:window|set_badge_count"), {{"value", "seven"}})));
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
