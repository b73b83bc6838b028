// The personality reading end to end: opened without an island; opened for the island with no reading
// yet (the picker), three screenshots uploaded to the devserver, "Analyze", the reading being generated
// until the devserver's clock has moved on, the result, and "Test again" back to an empty picker.
#include "app/AppServices.h"
#include "core/i18n/I18n.h"
#include "features/zizu/ScreenshotPickerController.h"
#include "frame/Router.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;

namespace {

// Shorthand for the harness's network timeout, used as the limit for every wait that depends on
// the devserver answering.
constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

// Returns an empty string for a null item, so a missing item makes the comparison fail instead of
// crashing the test.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// One devserver is started for the whole class, with test clock control so the test can move its
// time forward; initTestCase finds the island that the app's user opens later.
class TstE2eZizu : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{true, 0, QStringLiteral("246810"), {}, {"--test-clock-control"}}};
    QString m_spaceNo;
    QString m_group;

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // A second demo user is signed in directly, not through the app, only to look up a group
        // and its space number; the app itself signs in with the first demo phone.
        chat_test::User jun = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        const auto groups = kelo::waitFor(kelo::spaces::callKeloSpacesAsGroups(*jun.http));
        // The first group must have a space number, because the island route needs it; the
        // dereference on the next line relies on this check.
        QVERIFY(!groups.isEmpty() && groups.first().spaceNo);
        m_spaceNo = *groups.first().spaceNo;
        m_group = groups.first().conversationId;
    }

    // Makes any QML warning raised during a test function fail that test.
    void init() { e2e::failOnQmlWarnings(); }

    void readingFromThreeScreenshots()
    {
        e2e::AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
        // Waiting for the group list to show means sign-in and the first load have finished before
        // any route is pushed.
        QVERIFY(app.waitVisible(QStringLiteral("groupRow"), kNetwork) != nullptr);

        // Without an island there is nothing to read.
        app.services().router().push(QStringLiteral("/zizu"));
        // On failure, the item tree is printed to show what appeared instead.
        QVERIFY2(app.waitVisible(QStringLiteral("zizuMissingIsland"), kNetwork), qPrintable(app.dumpTree()));
        QVERIFY(!app.saveScreenshot(QStringLiteral("zizu-no-island")).isEmpty());
        QVERIFY(app.press(app.visible(QStringLiteral("zizuBack"))));

        // The island has no reading yet: the picker, "Analyze" disabled.
        app.services().router().push(QStringLiteral("/zizu?spaceNo=%1&conversationId=%2").arg(m_spaceNo, m_group));
        QQuickItem *pickerItem = app.waitVisible(QStringLiteral("zizuPicker"), kNetwork);
        QVERIFY2(pickerItem != nullptr, qPrintable(app.dumpTree()));
        QQuickItem *analyze = app.visible(QStringLiteral("zizuAnalyze"));
        QVERIFY(analyze != nullptr);
        // With no screenshots picked, Analyze stays disabled and the need-three hint is shown.
        QVERIFY(!analyze->isEnabled());
        QVERIFY(app.visible(QStringLiteral("zizuNeedThree")) != nullptr);
        QVERIFY(!app.saveScreenshot(QStringLiteral("zizu-picker-empty")).isEmpty());

        // Three screenshots picked: uploaded to the devserver's storage, then "Analyze".
        QTemporaryDir dir;
        QList<QUrl> files;
        // Each image gets its own colour, so the three files have different contents.
        const QList<QColor> colours {QColor("#C8C3F0"), QColor("#FBD3E0"), QColor("#CDEBD9")};
        for (int i = 0; i < 3; ++i) {
            QImage shot(300, 400, QImage::Format_RGB32);
            shot.fill(colours.at(i));
            // The files are named chat1.png to chat3.png, from i + 1.
            const QString path = dir.filePath(QStringLiteral("chat%1.png").arg(i + 1));
            QVERIFY(shot.save(path));
            files << QUrl::fromLocalFile(path);
        }
        auto *picker = pickerItem->findChild<zizu::ScreenshotPickerController *>();
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->addFiles(files), 0);
        // The uploads run asynchronously, so ready() is polled for up to the network timeout.
        QTRY_VERIFY_WITH_TIMEOUT(picker->ready(), kNetwork);
        QCOMPARE(textOf(app.visible(QStringLiteral("zizuCounter"))), QStringLiteral("3 / 3 ✓"));
        // The expected text comes from the same i18n key with count 3, so the check does not
        // depend on the wording of any one language.
        QCOMPARE(textOf(app.visible(QStringLiteral("zizuSelected"))),
            app.services().i18n().t(QStringLiteral("onboarding.screenshotCount"), {{QStringLiteral("count"), 3}}));
        // This is polled because the button's enabled state can update after ready() turns true.
        QTRY_VERIFY(analyze->isEnabled());
        // Each uploaded tile shows its picture.
        for (const QString &shot : {QStringLiteral("zizuTile-shot-1"), QStringLiteral("zizuTile-shot-3")}) {
            // The image is looked up inside each tile; only the first and third tiles are checked.
            QQuickItem *image = e2e::AppHarness::visibleIn(app.visible(shot), QStringLiteral("zizuTileImage"));
            QVERIFY2(image != nullptr, qPrintable(shot));
            QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        }
        QVERIFY(!app.saveScreenshot(QStringLiteral("zizu-picker-ready")).isEmpty());
        QVERIFY(app.press(analyze));

        // Generated on the devserver's clock.
        QVERIFY2(app.waitVisible(QStringLiteral("zizuGenerating"), kNetwork), qPrintable(app.dumpTree()));
        QVERIFY(!app.saveScreenshot(QStringLiteral("zizu-generating")).isEmpty());
        // The reading is produced only once the devserver's clock has moved on; 5000 ms are added
        // here.
        QVERIFY(m_server.advanceClock(5000));
        QQuickItem *result = app.waitVisible(QStringLiteral("zizuResult"), kNetwork);
        QVERIFY2(result != nullptr, qPrintable(app.dumpTree()));
        // Only a non-empty type name is required, since the devserver's reading text is not fixed
        // here.
        QVERIFY(!textOf(app.visible(QStringLiteral("zizuTypeName"))).isEmpty());
        // The devserver's reading has no picture: the built-in octopus stands in.
        QVERIFY(app.visible(QStringLiteral("zizuPictureFallback")) != nullptr);
        QVERIFY(!app.saveScreenshot(QStringLiteral("zizu-result")).isEmpty());

        // "Test again": an empty picker.
        QVERIFY(app.press(app.visible(QStringLiteral("zizuRetest"))));
        // The picker and its controller are looked up again instead of reusing the pointers taken
        // before the result page.
        pickerItem = app.waitVisible(QStringLiteral("zizuPicker"), kNetwork);
        QVERIFY(pickerItem != nullptr);
        QVERIFY(app.visible(QStringLiteral("zizuResult")) == nullptr);
        picker = pickerItem->findChild<zizu::ScreenshotPickerController *>();
        QVERIFY(picker != nullptr);
        // No tasks left means the earlier screenshots were cleared, and with none Analyze is
        // disabled again.
        QCOMPARE(picker->tasks()->rowCount(), 0);
        QVERIFY(!app.visible(QStringLiteral("zizuAnalyze"))->isEnabled());
    }
};

KELO_TEST_MAIN(TstE2eZizu)
#include "tst_e2e_zizu.moc"
