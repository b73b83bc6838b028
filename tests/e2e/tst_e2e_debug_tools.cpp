// The developer tools screen in a program built with KELO_DEBUG_TOOLS: its entry on the conversation
// list's title is enabled, and the screen is driven the way a screen reader does: the environment picker, the
// devserver's /health, the test event with its count, the onboarding shortcuts, and "关闭".
#include "app/AppServices.h"
#include "core/Environment.h"
#include "core/analytics/AnalyticsSink.h"
#include "frame/Router.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;
using e2e::AppHarness;

class TstE2eDebugTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init() { e2e::failOnQmlWarnings(); }

    void theScreenProbesTracksAndNavigates()
    {
        AppHarness app;
        app.setWindowSize({800, 1200});
        QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().first(), m_server.otp()), QString());
        frame::Router &router = app.services().router();
        QTRY_COMPARE_WITH_TIMEOUT(router.currentPath(), QStringLiteral("/"), AppHarness::kNetworkTimeoutMs);

        // The list title's long press is the way in (enabled in this build only); the test opens the
        // address itself.
        QQuickItem *title = app.waitVisible(QStringLiteral("listTitle"), AppHarness::kNetworkTimeoutMs);
        QVERIFY2(title, qPrintable(app.dumpTree()));
        QVERIFY(title->parentItem()->property("titleLongPressEnabled").toBool());
        router.push(QStringLiteral("/debug"));
        QTRY_COMPARE(router.currentPath(), QStringLiteral("/debug"));
        QVERIFY2(app.waitVisible(QStringLiteral("debugScreen")), qPrintable(app.dumpTree()));

        // Where requests go now.
        QCOMPARE(valueOf(app, "API"), m_server.baseUrl().toString());
        QCOMPARE(valueOf(app, "WS"), m_server.wsUrl().toString());
        QCOMPARE(valueOf(app, "auth_status"), QStringLiteral("authed"));
        QVERIFY(!valueOf(app, "user_id").isEmpty() && valueOf(app, "user_id") != QStringLiteral("—"));

        // The health probe against the devserver.
        QQuickItem *health = app.visible(QStringLiteral("debugHealth"));
        QCOMPARE(AppHarness::accessibleText(health), QStringLiteral("探活 /health"));
        QVERIFY(app.press(health));
        QTRY_COMPARE_WITH_TIMEOUT(app.visible(QStringLiteral("debugHealthResult"))->property("text").toString(),
            QStringLiteral("HTTP 200"), AppHarness::kNetworkTimeoutMs);

        // The test event: n counts the presses, and the label says how many were sent.
        QQuickItem *ping = app.visible(QStringLiteral("debugPing"));
        QCOMPARE(AppHarness::accessibleText(ping), QStringLiteral("发测试埋点"));
        QVERIFY(app.press(ping));
        QVERIFY(app.press(ping));
        QTRY_COMPARE(AppHarness::accessibleText(ping), QStringLiteral("发测试埋点 已发（2）"));
        const QList<QJsonObject> pings = app.analytics().propsOf(QStringLiteral("debug_ping"));
        QCOMPARE(pings.size(), 2);
        QCOMPARE(pings.at(0).value(u"n").toInt(), 1);
        QCOMPARE(pings.at(1).value(u"n").toInt(), 2);

        // The environment picker: the current one is marked and pressing the other one applies it.
        QCOMPARE(valueOf(app, "当前"), QStringLiteral("线上环境"));
        QQuickItem *dev = app.visible(QStringLiteral("debugEnv_dev"));
        QCOMPARE(AppHarness::accessibleText(dev), QStringLiteral("测试环境"));
        QVERIFY(app.press(dev));
        QTRY_COMPARE(valueOf(app, "当前"), QStringLiteral("测试环境"));
        QTRY_COMPARE(valueOf(app, "app_env"), QStringLiteral("dev"));
        QVERIFY(app.visible(QStringLiteral("firstMeetTicketCard")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("debug-tools")).isEmpty());

        // "关闭" goes back to the list; the onboarding shortcut opens the role screen.
        QVERIFY(app.press(app.visible(QStringLiteral("debugClose"))));
        QTRY_COMPARE(router.currentPath(), QStringLiteral("/"));
        router.push(QStringLiteral("/debug"));
        QVERIFY(app.waitVisible(QStringLiteral("debugScreen")));
        QVERIFY(app.press(app.visible(QStringLiteral("debugOnboarding"))));
        QTRY_COMPARE(router.currentPath(), QStringLiteral("/onboarding/role"));
    }

private:
    static QString valueOf(const AppHarness &app, const char *key)
    {
        QQuickItem *value = app.visible(QStringLiteral("debugValue_") + QString::fromUtf8(key));
        return value ? value->property("text").toString() : QStringLiteral("(not shown)");
    }

    testing::DevServerProcess m_server {{.seedDemo = true}};
};

KELO_TEST_MAIN(TstE2eDebugTools)
#include "tst_e2e_debug_tools.moc"
