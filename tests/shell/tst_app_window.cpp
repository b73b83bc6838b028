#include "app/AppRuntime.h"
#include "app/AppServices.h"
#include "shell/FontRegistry.h"
#include "shell/QmlUrlInterceptor.h"
#include "tests/support/TestMain.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;

namespace {

// The root's screens read the application's services; these are built but not started, so the
// window stays on its start-up spinner and nothing is asked of a service.
struct IdleServices {
    QTemporaryDir dir;
    app::AppServices services {{.storagePath = dir.filePath(QStringLiteral("storage.json")), .sessionInMemory = true}};
};

} // namespace

class TestAppWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void windowHasTheManifestSizes()
    {
        IdleServices idle;
        QQmlApplicationEngine engine;
        app::configureEngine(engine);
        idle.services.provideTo(engine);
        QCOMPARE(app::loadRoot(engine, app::rootUrl()), QString());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->title(), QStringLiteral("Kelo"));
        // A first start opens at the manifest's size, made to fit a smaller screen (the offscreen
        // platform's is 800 x 600) but never below the minimum.
        const QSize room = window->screen()->availableGeometry().size();
        QCOMPARE(window->size(), QSize(1000, 720).boundedTo(room).expandedTo(QSize(480, 600)));
        QCOMPARE(window->minimumSize(), QSize(480, 600));
        QCOMPARE(window->maximumSize(), QSize((1 << 24) - 1, (1 << 24) - 1));
        QVERIFY(window->flags().testFlag(Qt::WindowMaximizeButtonHint) || window->flags() == Qt::Window);

        // The window manager enforces the minimum from these hints; growing has no limit.
        window->resize(2400, 1600);
        QTRY_COMPARE(window->size(), QSize(2400, 1600));
    }

    void bootViewPaintsBackgroundAndRing()
    {
        IdleServices idle;
        QQmlApplicationEngine engine;
        app::configureEngine(engine);
        idle.services.provideTo(engine);
        QCOMPARE(app::loadRoot(engine, app::rootUrl()), QString());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage frame = window->grabWindow();
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.pixelColor(5, 5), QColor(QStringLiteral("#FAF9FC")));
        // The ring: some pixel in the 32 x 32 box at the centre is clearly blue.
        const QPoint centre(frame.width() / 2, frame.height() / 2);
        bool blue = false;
        for (int y = centre.y() - 16; y < centre.y() + 16 && !blue; ++y) {
            for (int x = centre.x() - 16; x < centre.x() + 16 && !blue; ++x) {
                const QColor c = frame.pixelColor(x, y);
                blue = c.blue() > 150 && c.red() < 120;
            }
        }
        QVERIFY2(blue, "no ring drawn at the centre");
        const QString out = QDir(QStringLiteral(KELO_SCREENSHOT_DIR)).filePath(QStringLiteral("boot-view.png"));
        QDir().mkpath(QFileInfo(out).absolutePath());
        frame.save(out);
    }

    void startupFailureNamesTheCause()
    {
        QQmlApplicationEngine engine;
        app::configureEngine(engine);
        const QString failure = app::loadRoot(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kelo/App/Missing.qml")));
        QVERIFY(!failure.isEmpty());
        QVERIFY2(failure.contains(QLatin1String("Missing.qml")), qPrintable(failure));
    }

    void qmlFromDiskIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Evil.qml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nItem { objectName: \"evil\" }\n");
        file.close();

        QQmlApplicationEngine engine;
        app::configureEngine(engine);
        const QString failure = app::loadRoot(engine, QUrl::fromLocalFile(path));
        QVERIFY(!failure.isEmpty());
        QVERIFY(engine.rootObjects().isEmpty());
    }

    void interceptorRules_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/qt/qml/Kelo/App/Main.qml")) << true;
        QTest::newRow("resource path") << QUrl(QStringLiteral(":/qt/qml/Kelo/App/Main.qml")) << true;
        QTest::newRow("qt module qmldir")
            << QUrl::fromLocalFile(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtQuick/qmldir"))
            << true;
        QTest::newRow("temp file") << QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/x.qml")) << false;
        QTest::newRow("escape by dot-dot") << QUrl::fromLocalFile(
            QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/../../../../etc/hosts"))
                                           << false;
        QTest::newRow("remote") << QUrl(QStringLiteral("https://example.com/Main.qml")) << false;
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain,Item{}")) << false;
    }

    void interceptorRules()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, allowed);
        shell::QmlUrlInterceptor interceptor;
        QCOMPARE(interceptor.isAllowed(url), allowed);
        const QUrl result = interceptor.intercept(url, QQmlAbstractUrlInterceptor::QmlFile);
        QCOMPARE(result == url, allowed);
        // Pictures are not code and pass unchanged.
        QCOMPARE(interceptor.intercept(url, QQmlAbstractUrlInterceptor::UrlString), url);
    }

    void fontsRegisterUnderOurFamilies()
    {
        const QStringList families = shell::FontRegistry::registerDesignFonts();
        const QStringList expected = {QStringLiteral("Silkscreen"), QStringLiteral("Silkscreen-Bold"),
            QStringLiteral("DMMono-Regular"), QStringLiteral("DMMono-Medium")};
        QCOMPARE(families, expected);
        for (const QString &family : expected) {
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
            QCOMPARE(QFontInfo(QFont(family)).family(), family);
        }
        // The bold pixel face really is the bold one.
        const QStringList boldStyles = QFontDatabase::styles(QStringLiteral("Silkscreen-Bold"));
        QCOMPARE(boldStyles.size(), 1);
        QVERIFY2(QFontDatabase::weight(QStringLiteral("Silkscreen-Bold"), boldStyles.first()) >= QFont::Bold,
            qPrintable(boldStyles.first()));
        // Emoji and Chinese fall back to the Noto faces for our families only.
        QVERIFY2(QFont::substitutes(QStringLiteral("DMMono-Regular"))
                     .contains(QStringLiteral("Noto Color Emoji"), Qt::CaseInsensitive),
            qPrintable(QFont::substitutes(QStringLiteral("DMMono-Regular")).join(u',')));
        QVERIFY(QFont::substitutes(QGuiApplication::font().family()).isEmpty());
    }

    void renamingRejectsWhatIsNotAFont_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("definitely not a font file");
        QByteArray lying(12, '\0');
        lying[5] = char(200); // claims 200 tables in a 12-byte file
        QTest::newRow("table count past the end") << lying;
    }

    void renamingRejectsWhatIsNotAFont()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(shell::FontRegistry::withFamilyName(bytes, QStringLiteral("X")).isEmpty());
    }
};

KELO_TEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
