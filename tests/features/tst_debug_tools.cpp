// The developer tools' state outside the screen: the health probe's line for an answer, a refused
// connection and a bad address; the test event's count; the environment labels and the picker.
#include "core/Environment.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/AnalyticsSink.h"
#include "features/debug/DebugTools.h"
#include "tests/support/DevServerProcess.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace kelo;
using debugtools::DebugToolsController;
using debugtools::DebugToolsServices;

namespace {

// Persistence that keeps nothing: the loader always yields no saved choice and the saver drops its
// argument, so each Fixture starts from the default environment and no test writes real storage.
core::EnvironmentPersistence memoryPersistence()
{
    return {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString) -> QCoro::Task<> { co_return; }};
}

// Finds a loopback port with nothing listening: listen on any free port, read its number, and let
// the server close it on return, so a later connection there is refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // closed again when `server` goes
}

} // namespace

class TstDebugTools : public QObject {
    Q_OBJECT

private slots:
    // The devserver is started once for every test; a failed start stops the run with its error
    // text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void healthProbe_data()
    {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<QString>("expected"); // the line, or its start followed by "*"

        const QString base = m_server.baseUrl().toString();
        QTest::newRow("the devserver answers") << base << "HTTP 200";
        QTest::newRow("an answer that is not 2xx is still an answer") << base + "/nowhere"
                                                                      << "HTTP 404";
        // The port is already closed when the probe runs, so it meets a refusal rather than an
        // answer; the trailing "*" means only the start of the line is compared.
        QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:%1").arg(closedPort())
                                         << "error: Connection refused*";
        QTest::newRow("no address") << QString() << "error: invalid address*";
    }

    void healthProbe()
    {
        QFETCH(QString, apiBase);
        QFETCH(QString, expected);
        Fixture f(apiBase);
        QCOMPARE(f.tools.healthText(), QString());
        f.tools.probeHealth();
        // With no address the probe need not pass through the in-progress state, so the
        // "checking..." text and the probing flag are checked only when a base is set.
        if (!apiBase.isEmpty()) {
            QCOMPARE(f.tools.healthText(), QStringLiteral("checking..."));
            QVERIFY(f.tools.probing());
        }
        // Waits up to 15 s for the probe to end, then compares the whole line, or for a pattern
        // ending in "*" only its prefix once the star is chopped off.
        QTRY_VERIFY_WITH_TIMEOUT(!f.tools.probing(), 15000);
        if (expected.endsWith(u'*')) {
            QVERIFY2(f.tools.healthText().startsWith(expected.chopped(1)), qPrintable(f.tools.healthText()));
        } else {
            QCOMPARE(f.tools.healthText(), expected);
        }
    }

    void pingsCountAndAreRecorded()
    {
        Fixture f(m_server.baseUrl().toString());
        QCOMPARE(f.tools.pingLabel(), QStringLiteral("发测试埋点"));
        for (int i = 0; i < 3; ++i) {
            f.tools.sendPing();
        }
        // After three pings the label carries the count in parentheses.
        QCOMPARE(f.tools.pingLabel(), QStringLiteral("发测试埋点 已发（3）"));
        const QList<QJsonObject> pings = f.sink->propsOf(QStringLiteral("debug_ping"));
        QCOMPARE(pings.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each recorded debug_ping event carries its 1-based sequence number under "n", so the
            // first reads 1 and the third 3.
            QCOMPARE(pings.at(i).value(u"n").toInt(), i + 1);
        }
    }

    void environmentsAndTheContext()
    {
        Fixture f(m_server.baseUrl().toString());
        // Pinning the device id lets the first tracking row be compared exactly.
        f.sink->fixedDeviceId = QStringLiteral("device-7");
        QVariantList envs = f.tools.environments();
        QCOMPARE(envs.size(), 2);
        QCOMPARE(envs.at(0).toMap().value("label").toString(), QStringLiteral("测试环境"));
        QCOMPARE(envs.at(1).toMap().value("label").toString(), QStringLiteral("线上环境"));
        // With nothing saved, the second entry is the current one.
        QVERIFY(envs.at(1).toMap().value("current").toBool());
        QCOMPARE(f.tools.currentLabel(), QStringLiteral("线上环境"));

        QSignalSpy changed(&f.tools, &DebugToolsController::contextChanged);
        f.tools.selectEnvironment(QStringLiteral("dev"));
        // The selection takes effect asynchronously, so the stored environment and the
        // contextChanged signal are polled before the labels are read again.
        QTRY_COMPARE(f.environment.getCurrentEnvironment(), QStringLiteral("dev"));
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(f.tools.currentLabel(), QStringLiteral("测试环境"));
        QVERIFY(f.tools.environments().at(0).toMap().value("current").toBool());

        // The device id, then the context; what is absent reads "—".
        const QVariantList rows = f.tools.trackingRows();
        QStringList keys;
        for (const QVariant &row : rows) {
            keys.append(row.toMap().value("key").toString());
        }
        QCOMPARE(keys, (QStringList {"device_id", "user_id", "space_no", "auth_status", "funnel_role", "app_env"}));
        QCOMPARE(rows.at(0).toMap().value("value").toString(), QStringLiteral("device-7"));
        // No user is set in this fixture, so the user_id row reads as the dash.
        QCOMPARE(rows.at(1).toMap().value("value").toString(), QStringLiteral("—"));
    }

private:
    // Members are built in declaration order: sink exists before analytics takes it, and services
    // is built from environment and analytics before the constructor hands its address to tools.
    struct Fixture {
        explicit Fixture(const QString &apiBase)
            : environment(memoryPersistence())
            , analytics(sink)
            , services({&environment, &analytics, [apiBase] { return apiBase; },
                  [] { return QStringLiteral("ws://127.0.0.1/ws"); }, [](const QString &) {}, 10000})
        {
            tools.setServices(&services);
        }

        std::shared_ptr<core::RecordingSink> sink = std::make_shared<core::RecordingSink>();
        core::EnvironmentHolder environment;
        core::Analytics analytics;
        DebugToolsServices services;
        DebugToolsController tools;
    };

    testing::DevServerProcess m_server;
};

QTEST_MAIN(TstDebugTools)
#include "tst_debug_tools.moc"
