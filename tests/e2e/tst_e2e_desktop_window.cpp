// The desktop window end to end: the list and the chat side by side on a wide window, Alt+Down to
// the next chat in the right pane, one pane again on a narrow window, and the window's size and
// splitter back after a restart.
#include "app/AppServices.h"
#include "frame/Router.h"
#include "frame/WindowPlacement.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

bool shown(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    return item != nullptr;
}

} // namespace

class TestE2eDesktopWindow : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{.seedDemo = true}};
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init() { e2e::failOnQmlWarnings(); }

    void listAndChatSideBySide()
    {
        const QString storage = m_dir.filePath(QStringLiteral("storage.json"));
        {
            e2e::AppHarness app;
            app.setStoragePath(storage);
            app.setWindowSize(QSize(1280, 800));
            QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
            QCOMPARE(app.signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
            frame::Router &router = app.services().router();

            // The list with nothing open: the empty right pane beside it.
            QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
            QVERIFY2(groupRow != nullptr, qPrintable(app.dumpTree()));
            QVERIFY(app.waitVisible(QStringLiteral("emptyDetail")) != nullptr);

            // F1 lists the shortcuts; Escape closes the list.
            QTest::keyClick(app.window(), Qt::Key_F1);
            QVERIFY2(app.waitVisible(QStringLiteral("shortcutsSheet")) != nullptr, qPrintable(app.dumpTree()));
            QTRY_COMPARE(app.item(QStringLiteral("shortcutsSheetHost"))->property("progress").toDouble(), 1.0);
            QVERIFY(!app.saveScreenshot(QStringLiteral("desktop-shortcuts")).isEmpty());
            QTest::keyClick(app.window(), Qt::Key_Escape);
            QTRY_VERIFY(app.visible(QStringLiteral("shortcutsSheet")) == nullptr);

            // The largest common window.
            app.window()->resize(1920, 1080);
            QTRY_COMPARE(app.window()->width(), 1920);
            QVERIFY(!app.saveScreenshot(QStringLiteral("desktop-1920x1080@2x")).isEmpty());
            app.window()->resize(1280, 800);
            QTRY_COMPARE(app.window()->width(), 1280);

            // The group opens beside the list; the list stays, with the group's row marked.
            QVERIFY(app.click(groupRow));
            QTRY_VERIFY_WITH_TIMEOUT(router.currentPath().startsWith(QStringLiteral("/chat/group/")), 5000);
            QVERIFY2(app.waitVisible(QStringLiteral("chatList"), kNetwork) != nullptr, qPrintable(app.dumpTree()));
            QQuickItem *listPane = app.visible(QStringLiteral("listPane"));
            QQuickItem *detailPane = app.visible(QStringLiteral("detailPane"));
            QVERIFY2(listPane != nullptr && detailPane != nullptr, qPrintable(app.dumpTree()));
            QVERIFY(listPane->width() >= 280 && listPane->width() <= 420);
            QVERIFY(detailPane->x() >= listPane->width());
            QCOMPARE(detailPane->x() + detailPane->width(), app.window()->width());
            QVERIFY(shown(groupRow));
            QTRY_VERIFY(groupRow->property("selected").toBool());
            QVERIFY(!app.saveScreenshot(QStringLiteral("desktop-1280x800")).isEmpty());

            // Alt+Down: the island's private chat takes the right pane, with the composer focused.
            QTest::keyClick(app.window(), Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(router.currentPath().startsWith(QStringLiteral("/chat/dm/")), 5000);
            QCOMPARE(router.depth(), 2);
            QQuickItem *privateRow = app.visible(QStringLiteral("privateRow"));
            QVERIFY(privateRow != nullptr);
            QTRY_VERIFY(privateRow->property("selected").toBool());
            QVERIFY(!groupRow->property("selected").toBool());
            const auto focusedName = [&app] {
                QStringList chain;
                for (QQuickItem *at = app.window()->activeFocusItem(); at != nullptr; at = at->parentItem()) {
                    chain.append(
                        QString::fromLatin1(at->metaObject()->className()) + QLatin1Char(':') + at->objectName());
                }
                return chain.join(QStringLiteral(" < "));
            };
            QTRY_VERIFY2_WITH_TIMEOUT(app.window()->activeFocusItem() != nullptr
                    && app.window()->activeFocusItem()->objectName() == QLatin1String("composerField"),
                qPrintable(focusedName()), 5000);
            // Escape with nothing open in the chat hands the keyboard to the list; the chat stays.
            QTest::keyClick(app.window(), Qt::Key_Escape);
            QTRY_VERIFY2(app.window()->activeFocusItem() != nullptr
                    && app.window()->activeFocusItem()->objectName() == QLatin1String("privateRow"),
                qPrintable(focusedName()));
            QVERIFY(router.currentPath().startsWith(QStringLiteral("/chat/dm/")));
            QVERIFY(shown(privateRow));
            // Past the last chat nothing moves.
            QTest::keyClick(app.window(), Qt::Key_Down, Qt::AltModifier);
            QTest::qWait(100);
            QVERIFY(router.currentPath().startsWith(QStringLiteral("/chat/dm/")));
            // Alt+Up goes back to the group.
            QTest::keyClick(app.window(), Qt::Key_Up, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(router.currentPath().startsWith(QStringLiteral("/chat/group/")), 5000);
            QCOMPARE(router.depth(), 2);

            // What opens from the chat (its settings, then the octopus's costume editor) takes the
            // right pane over the chat; the list stays beside it, and going back returns to the chat.
            QVERIFY(app.press(app.waitVisible(QStringLiteral("chatSettings"), kNetwork)));
            QQuickItem *members = app.waitVisible(QStringLiteral("membersCard"), kNetwork);
            QVERIFY2(members != nullptr, qPrintable(app.dumpTree()));
            QCOMPARE(router.depth(), 3);
            QVERIFY(shown(groupRow));
            QVERIFY(members->mapToScene(QPointF(0, 0)).x() >= listPane->width());
            QQuickItem *agentCell = app.visible(QStringLiteral("agentCell"));
            QVERIFY(agentCell != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(agentCell->isEnabled(), kNetwork);
            QVERIFY(app.press(agentCell));
            QQuickItem *costumeSave = app.waitVisible(QStringLiteral("costumeSave"), kNetwork);
            QVERIFY2(costumeSave != nullptr, qPrintable(app.dumpTree()));
            QCOMPARE(router.currentPath(), QStringLiteral("/costume"));
            QVERIFY(shown(groupRow));
            QVERIFY(costumeSave->mapToScene(QPointF(0, 0)).x() >= listPane->width());
            QVERIFY(!app.saveScreenshot(QStringLiteral("desktop-costume-beside-list")).isEmpty());
            router.back();
            router.back();
            QTRY_VERIFY(router.currentPath().startsWith(QStringLiteral("/chat/group/")));
            QCOMPARE(router.depth(), 2);

            // The splitter moves the list's edge within its limits.
            QQuickItem *splitter = app.visible(QStringLiteral("splitter"));
            QVERIFY(splitter != nullptr);
            const QPoint grab(int(splitter->x()), app.window()->height() / 2);
            QTest::mousePress(app.window(), Qt::LeftButton, {}, grab);
            QTest::mouseMove(app.window(), grab + QPoint(20, 0));
            QTest::mouseMove(app.window(), QPoint(390, grab.y()));
            QTest::mouseRelease(app.window(), Qt::LeftButton, {}, QPoint(390, grab.y()));
            QTRY_COMPARE(int(listPane->width()), 390);
            // A screen reader and the keyboard move it too, in steps of 20 points.
            QQuickItem *handle = app.visible(QStringLiteral("splitterHandle"));
            QVERIFY(handle != nullptr);
            QAccessibleInterface *handleAccess = QAccessible::queryAccessibleInterface(handle);
            QVERIFY(handleAccess != nullptr && handleAccess->actionInterface() != nullptr);
            QCOMPARE(handleAccess->role(), QAccessible::Splitter);
            QVERIFY(!handleAccess->text(QAccessible::Name).isEmpty());
            handleAccess->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
            QTRY_COMPARE(int(listPane->width()), 370);
            handle->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(app.window(), Qt::Key_Right);
            QTest::keyClick(app.window(), Qt::Key_Right);
            QTRY_COMPARE(int(listPane->width()), 410);
            QTest::keyClick(app.window(), Qt::Key_Right); // 420 is the widest
            QTest::keyClick(app.window(), Qt::Key_Left);
            QTRY_COMPARE(int(listPane->width()), 400);

            // Narrow: one screen at a time, on the open chat.
            app.window()->resize(700, 800);
            QTRY_VERIFY(!shown(groupRow));
            QVERIFY(app.visible(QStringLiteral("chatList")) != nullptr);
            QVERIFY(router.currentPath().startsWith(QStringLiteral("/chat/group/")));
            QVERIFY(!app.saveScreenshot(QStringLiteral("desktop-700x800")).isEmpty());

            app.window()->resize(1100, 720);
            QTRY_VERIFY(shown(groupRow));
            app.services().windowMemory().save(app.window());
        }

        // A restart: the size and the splitter come back.
        e2e::AppHarness again;
        again.setStoragePath(storage);
        again.setWindowSize(QSize());
        QCOMPARE(again.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(again.window()->size(), QSize(1100, 720));
        QCOMPARE(again.services().windowMemory().listWidth(), 400);
    }
};

// A screen large enough for the window sizes above (the offscreen platform's default is 800x600), at
// twice the device pixels, so the screenshots show what a HiDPI display shows.
int runDesktopWindowTest(int argc, char **argv)
{
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 3840, "height": 2160,
                          "logicalDpi": 192, "logicalBaseDpi": 96}]})")
            < 0) {
        return 2;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QGuiApplication app(argc, argv);
    TestE2eDesktopWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

KELO_TEST_CUSTOM_MAIN(TestE2eDesktopWindow, runDesktopWindowTest)

#include "tst_e2e_desktop_window.moc"
