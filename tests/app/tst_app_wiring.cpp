/*
 * Tests the app's wiring. ScreenRegistry must accept only named qrc: screen addresses and must
 * return an empty URL for a file the build lacks. The app's own screens must resolve to resources,
 * and chatHref must build routes whose id stays a single percent-encoded segment. Each data-driven
 * test has a _data function that fills rows and a body that QFETCHes them.
 */
#include "app/AppServices.h"
#include "app/MessagingServices.h"
#include "frame/ScreenRegistry.h"
#include "tests/support/TestMain.h"

#include <QTest>
#include <QUrl>

using kelo::frame::ScreenRegistry;

class TstAppWiring : public QObject {
    Q_OBJECT

private slots:
    // Only a qrc: address with a non-empty screen name is accepted. Files on disk, network
    // addresses and addresses without a scheme are all refused.
    void registryAcceptsOnlyResourceFiles_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("qrc file") << "Boot"
                                  << "qrc:/qt/qml/Kelo/Shell/qml/BootView.qml" << true;
        QTest::newRow("file on disk") << "Boot"
                                      << "file:///tmp/BootView.qml" << false;
        QTest::newRow("network") << "Boot"
                                 << "https://example.com/BootView.qml" << false;
        QTest::newRow("no scheme") << "Boot"
                                   << "BootView.qml" << false;
        QTest::newRow("no screen name") << ""
                                        << "qrc:/qt/qml/Kelo/Shell/qml/BootView.qml" << false;
    }

    void registryAcceptsOnlyResourceFiles()
    {
        QFETCH(QString, screen);
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        ScreenRegistry registry;
        // An accepted row must also be readable back, which relies on BootView.qml being compiled
        // into the resources. A refused row must leave no URL.
        QCOMPARE(registry.registerScreen(screen, QUrl(url)), accepted);
        QCOMPARE(registry.screenUrl(screen).isEmpty(), !accepted);
    }

    // A registered file the build does not contain falls back to the placeholder (an empty URL).
    void registryForgetsFilesNotInTheBuild()
    {
        ScreenRegistry registry;
        // Registration checks only the address form and succeeds here. The lookup then checks
        // whether the file exists, so a missing file still reads back empty.
        QVERIFY(registry.registerScreen("Ghost", QUrl("qrc:/qt/qml/Kelo/Nowhere/Ghost.qml")));
        QVERIFY(registry.screenUrl("Ghost").isEmpty());
        QVERIFY(registry.screenUrl("NeverRegistered").isEmpty());
    }

    // The Messages tab and the chat screen resolve to files of this build: a registration pointing
    // at a missing resource would show a placeholder forever.
    void applicationScreensAreResources()
    {
        ScreenRegistry registry;
        // Because screenUrl is empty for a resource the build lacks, the qrc scheme check below
        // also fails when the file is absent, not only when the scheme is wrong.
        kelo::app::registerScreens(registry);
        for (const QString &screen : {QStringLiteral("ConversationList"), QStringLiteral("ChatScreen")}) {
            const QUrl url = registry.screenUrl(screen);
            QVERIFY2(url.scheme() == QLatin1String("qrc"), qPrintable(screen));
        }
    }

    void chatRoutes_data()
    {
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<bool>("isDm");
        QTest::addColumn<QString>("href");
        // Group and direct conversations get different path prefixes, with the id as the last
        // segment.
        QTest::newRow("group") << "c_123" << false << "/chat/group/c_123";
        QTest::newRow("dm") << "c_9" << true << "/chat/dm/c_9";
        // An id from a notification tag never adds path segments or a query.
        QTest::newRow("slash and query") << "a/b?x=1" << true << "/chat/dm/a%2Fb%3Fx%3D1";
    }

    void chatRoutes()
    {
        QFETCH(QString, conversationId);
        QFETCH(bool, isDm);
        QFETCH(QString, href);
        // This is an exact string comparison, so the encoding must match character for character:
        // "a/b?x=1" becomes "a%2Fb%3Fx%3D1".
        QCOMPARE(kelo::app::chatHref(conversationId, isDm), href);
    }
};

KELO_TEST_GUILESS_MAIN(TstAppWiring)
#include "tst_app_wiring.moc"
