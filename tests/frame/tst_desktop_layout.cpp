/*
 * Tests the desktop window layout rules and window placement memory. The desktop_layout functions
 * are pure: twoPanesFit, listWidth, stackSplits and neighbourChat. Each takes a data-driven table
 * of inputs and expected outputs. placeWindow decides where a saved WindowState reopens for a
 * given list of screen areas, a default size and a minimum size. encodeWindowState and
 * decodeWindowState turn that state into text and back. WindowMemory ties these to LocalStorage
 * and a real QWindow, so the last test needs a GUI application and a primary screen.
 */
#include "core/LocalStorage.h"
#include "frame/DesktopLayout.h"
#include "frame/WindowPlacement.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kelo::frame;
namespace dl = kelo::frame::desktop_layout;

class TestDesktopLayout : public QObject {
    Q_OBJECT

private slots:
    void panes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        // The threshold sits between 859 and 860: two panes need at least 860 px.
        QTest::newRow("phone-like") << 480 << false;
        QTest::newRow("just below") << 859 << false;
        QTest::newRow("just enough") << 860 << true;
        QTest::newRow("the default window") << 1000 << true;
    }
    void panes()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        QCOMPARE(dl::twoPanesFit(width), two);
    }

    void listWidth_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("expected");
        // Results stay within 280 to 420. For a 900 px window a wanted 420 would crowd the chat,
        // so the list drops to 320. At 860 the same limit reaches the list's floor of 280 and
        // stops there.
        QTest::newRow("within limits") << 300 << 1280 << 300;
        QTest::newRow("too narrow") << 100 << 1280 << 280;
        QTest::newRow("too wide") << 900 << 1920 << 420;
        QTest::newRow("the chat keeps its minimum") << 420 << 900 << 320;
        QTest::newRow("never below the list's minimum") << 420 << 860 << 280;
    }
    void listWidth()
    {
        QFETCH(int, wanted);
        QFETCH(int, window);
        QFETCH(int, expected);
        QCOMPARE(dl::listWidth(wanted, window), expected);
    }

    void splits_data()
    {
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<bool>("split");
        // The list route plus chats, group settings and the costume editor stacked on it keep the
        // split. Any other route, another tab at the bottom, or an empty stack means no split.
        const QString list = QStringLiteral("(main)/index");
        const QString chat = QStringLiteral("chat/group/[conversationId]");
        QTest::newRow("the list alone") << QStringList {list} << true;
        QTest::newRow("a chat over the list") << QStringList {list, chat} << true;
        QTest::newRow("its settings and the costume editor")
            << QStringList {list, chat, QStringLiteral("group/[conversationId]"), QStringLiteral("costume")} << true;
        QTest::newRow("another tab") << QStringList {QStringLiteral("(main)/me")} << false;
        QTest::newRow("a settings page from Me") << QStringList {list, QStringLiteral("settings/about")} << false;
        QTest::newRow("onboarding over the list") << QStringList {list, QStringLiteral("onboarding/role")} << false;
        QTest::newRow("sign-in") << QStringList {QStringLiteral("(global)/login")} << false;
        QTest::newRow("empty") << QStringList {} << false;
    }
    void splits()
    {
        QFETCH(QStringList, routes);
        QFETCH(bool, split);
        QCOMPARE(dl::stackSplits(routes), split);
    }

    void neighbour_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        const QStringList abc {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // Arguments are the visible order, the open chat, its last known index and the step.
        // Stepping off either end gives an empty string, not a wrap.
        QTest::newRow("down") << abc << "a" << 0 << 1 << "b";
        QTest::newRow("up") << abc << "c" << 2 << -1 << "b";
        QTest::newRow("past the end") << abc << "c" << 2 << 1 << "";
        QTest::newRow("past the start") << abc << "a" << 0 << -1 << "";
        // With no chat open, down picks the first chat and up picks the last.
        QTest::newRow("nothing open, down") << abc << "" << -1 << 1 << "a";
        QTest::newRow("nothing open, up") << abc << "" << -1 << -1 << "c";
        // When the open chat is still listed, its current position is used and the stale lastIndex
        // of 0 is ignored: "a" now sits at index 1, so down gives "b".
        QTest::newRow("a chat moved to the top meanwhile")
            << QStringList {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")} << "a" << 0 << 1 << "b";
        // When the open chat is gone, lastIndex stands in. Down takes the entry now in that slot
        // (index 1 is "c"), and up takes the one before it (index 0 is "a").
        QTest::newRow("the open chat left, down")
            << QStringList {QStringLiteral("a"), QStringLiteral("c")} << "b" << 1 << 1 << "c";
        QTest::newRow("the open chat left, up")
            << QStringList {QStringLiteral("a"), QStringLiteral("c")} << "b" << 1 << -1 << "a";
        QTest::newRow("the open chat was the last and left")
            << QStringList {QStringLiteral("a"), QStringLiteral("b")} << "c" << 2 << 1 << "";
        QTest::newRow("an empty list") << QStringList {} << "a" << 0 << 1 << "";
    }
    void neighbour()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, current);
        QFETCH(int, lastIndex);
        QFETCH(int, step);
        QFETCH(QString, expected);
        QCOMPARE(dl::neighbourChat(order, current, lastIndex, step), expected);
    }

    void placement_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QString>("savedSetup");
        QTest::addColumn<QRect>("expected");
        // Screen rects stand for available areas. The saved setup string comes from screenSetupOf,
        // so a different screen list counts as a changed setup.
        const QList<QRect> one {QRect(0, 0, 1920, 1040)};
        const QList<QRect> two {QRect(0, 0, 1920, 1040), QRect(1920, 0, 2560, 1400)};
        QTest::newRow("same setup: where it was")
            << one << QRect(100, 80, 1000, 700) << screenSetupOf(one) << QRect(100, 80, 1000, 700);
        QTest::newRow("on the second screen")
            << two << QRect(2400, 200, 1200, 900) << screenSetupOf(two) << QRect(2400, 200, 1200, 900);
        // The second screen is missing, so the saved size is centred on the first: (1920 - 1200) /
        // 2 = 360 and (1040 - 900) / 2 = 70.
        QTest::newRow("the second screen is gone: its size, centred on the first")
            << one << QRect(2400, 200, 1200, 900) << screenSetupOf(two) << QRect(360, 70, 1200, 900);
        // The setup is unchanged, but y = -300 puts the top edge off screen. The window is centred
        // again: (1920 - 1000) / 2 = 460 and (1040 - 700) / 2 = 170.
        QTest::newRow("same setup but its title bar is off screen")
            << one << QRect(100, -300, 1000, 700) << screenSetupOf(one) << QRect(460, 170, 1000, 700);
        // A saved size larger than the screen is cut down to the whole available area at its
        // origin.
        QTest::newRow("larger than the screen now")
            << one << QRect(0, 0, 3000, 2000) << screenSetupOf(two) << QRect(0, 0, 1920, 1040);
        // The 100x100 size grows to the 480x560 minimum passed in, and the position is kept.
        QTest::newRow("never below the minimum")
            << one << QRect(10, 10, 100, 100) << screenSetupOf(one) << QRect(10, 10, 480, 560);
    }
    void placement()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, saved);
        QFETCH(QString, savedSetup);
        QFETCH(QRect, expected);
        WindowState state;
        state.geometry = saved;
        state.screenSetup = savedSetup;
        QCOMPARE(placeWindow(state, screens, QSize(1000, 760), QSize(480, 560)), expected);
    }

    void firstStartIsCentredAtTheDefaultSize()
    {
        const QList<QRect> screens {QRect(0, 0, 1280, 800)};
        // With no saved state, the default 1000x760 is centred: (1280 - 1000) / 2 = 140 and (800 -
        // 760) / 2 = 20.
        QCOMPARE(placeWindow(std::nullopt, screens, QSize(1000, 760), QSize(480, 560)), QRect(140, 20, 1000, 760));
    }

    void stateRoundTripsAndBadTextIsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Decoding yields nothing for invalid JSON, a non-object, a missing or zero size, an
        // out-of-range coordinate, or a string where a number belongs. Negative coordinates are
        // accepted.
        QTest::newRow("not JSON") << "{{" << false;
        QTest::newRow("an array") << "[1,2]" << false;
        QTest::newRow("no size") << R"({"x":1,"y":2})" << false;
        QTest::newRow("zero width") << R"({"x":1,"y":2,"width":0,"height":5})" << false;
        QTest::newRow("absurd") << R"({"x":1e12,"y":2,"width":10,"height":5})" << false;
        QTest::newRow("text for a number") << R"({"x":"1","y":2,"width":10,"height":5})" << false;
        QTest::newRow("fine") << R"({"x":-10,"y":2,"width":10,"height":5})" << true;
    }
    void stateRoundTripsAndBadTextIsNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(decodeWindowState(text).has_value(), valid);

        // The round trip runs once for each data row. The rows only vary the decode check above.
        WindowState state;
        state.geometry = QRect(-5, 7, 900, 640);
        state.maximized = true;
        state.listWidth = 333;
        state.screenSetup = QStringLiteral("1920x1040+0+0");
        const auto back = decodeWindowState(encodeWindowState(state));
        QVERIFY(back.has_value());
        QCOMPARE(back->geometry, state.geometry);
        QCOMPARE(back->maximized, true);
        QCOMPARE(back->listWidth, 333);
        QCOMPARE(back->screenSetup, state.screenSetup);
    }

    void memoryKeepsTheSplitterAcrossRuns()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("storage.json"));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // Three quarters of the available area fits on screen, so restoring it should not be
        // shrunk or re-centred.
        const QSize resized(screen.width() * 3 / 4, screen.height() * 3 / 4);
        {
            kelo::core::LocalStorage storage(file);
            WindowMemory memory(storage);
            // Nothing is stored yet, so the list width reads 0.
            QCOMPARE(memory.listWidth(), 0);
            QWindow window;
            window.resize(screen / 2);
            memory.restore(&window);
            memory.setListWidth(360);
            QSignalSpy resizedSpy(&window, &QWindow::widthChanged);
            window.resize(resized);
            // Resizing is asynchronous on some platforms. Saving before widthChanged arrives could
            // record the old size.
            QTRY_VERIFY(!resizedSpy.isEmpty()); // the platform reports the new size
            memory.save(&window);
        }
        kelo::core::LocalStorage storage(file);
        WindowMemory memory(storage);
        QCOMPARE(memory.listWidth(), 360);
        QWindow window;
        window.resize(screen / 4);
        // The window starts at a quarter of the screen. Restoring must bring back the size saved
        // in the first run.
        memory.restore(&window);
        QCOMPARE(window.size(), resized);
    }
};

QTEST_MAIN(TestDesktopLayout)
#include "tst_desktop_layout.moc"
