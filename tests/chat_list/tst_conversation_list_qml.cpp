// The Messages tab on the offscreen platform, over a conversation store filled from fixtures: the
// rows, drafts, badges, avatars, states, clicks and keys; it also renders the screen to PNG files
// under build/screenshots/ for looking at.
#include "ListFixture.h"
#include "chat/ui/ToastStore.h"
#include "shell/FontRegistry.h"
#include "shell/QmlSingleton.h"
#include "tests/support/PictureServer.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// These tests load the conversation list QML into a QQuickView over a ListWorld whose fields are
// read and changed as the test goes: fixture islands, drafts, a fail flag, recorded route pushes
// and analytics events. Each slot builds a fresh world and a Screen, then waits with QTRY for
// rows, because loading and refreshing are asynchronous. Rows are found by objectName through a
// tree walk and sorted by scene position, so an index means the n-th row from the top. Changes
// made to the world after the screen loads are expected to show on screen. The static QML plugins
// imported here let the engine resolve the Kelo modules.
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)

using namespace kelo::chat;
using namespace kelo::chat::testing;

namespace {

// Depth-first, pre-order walk that checks `item` itself before its children, so the result is in
// tree order, not visual order.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // A null root returns nothing. This happens when the view failed to load and rootObject() is
    // null.
    if (item == nullptr) {
        return;
    }
    if (item->objectName() == name) {
        out.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, name, out);
    }
}

// Items named `name` under `root`, in visual order (top to bottom) among those visible.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> all;
    collect(root, name, all);
    QList<QQuickItem *> shown;
    for (QQuickItem *item : all) {
        // A visible item collapsed to zero width or height is not counted as shown.
        if (item->isVisible() && item->width() > 0 && item->height() > 0) {
            shown.append(item);
        }
    }
    // Rows stack vertically, so the y of each item's top-left corner in the scene is enough to
    // order them top to bottom.
    std::sort(shown.begin(), shown.end(),
        [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
    return shown;
}

// First item named `name` in depth-first order, possibly `root` itself; null when there is none.
QQuickItem *child(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> all;
    collect(root, name, all);
    return all.isEmpty() ? nullptr : all.first();
}

QString textOf(QQuickItem *root, const QString &name)
{
    QQuickItem *item = child(root, name);
    // Gives an empty string both when the item is missing and when it is hidden, so an expected ""
    // means no visible text, for example a hidden unread badge.
    return item != nullptr && item->isVisible() ? item->property("text").toString() : QString();
}

struct Screen {
    // The world is passed by address and must outlive the Screen; tests declare the world first,
    // so it is destroyed after the screen.
    explicit Screen(ListWorld &world)
    {
        // The singletons and the initial `params` map are set before setSource, so the root object
        // finds them when it is created.
        kelo::provideQmlSingleton(*view.engine(), &world.services);
        kelo::provideQmlSingleton(*view.engine(), &world.i18n);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("params"), QVariantMap {}}});
        // The root item is resized to the 480×760 window, so the layout and screenshots have a
        // fixed size.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 760);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatList/ConversationList.qml")));
        view.show();
    }
    QQuickItem *root() const { return view.rootObject(); }

    QQuickView view;
};

// A remote avatar.
QImage avatarPicture()
{
    QImage picture(120, 120, QImage::Format_ARGB32);
    picture.fill(QColor("#FFDCE4"));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#ED2455"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(25, 20, 70, 70));
    painter.end();
    return picture;
}

// Any QVERIFY failure here returns from save only; QTest still marks the calling test as failed.
void save(QQuickView &view, const QString &name)
{
    // The directory comes from a build-time macro and is created if it is missing.
    const QString dir = QStringLiteral(KELO_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QTest::qWait(300); // pictures and layout settle
    const QImage shot = view.grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir(dir).filePath(name)));
}

} // namespace

class TestConversationListQml : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any Screen exists, so the environment variable and the fonts are in place
    // for every QML load.
    void initTestCase()
    {
        // Test mode sends QStandardPaths lookups to test locations, away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("KELO_REDUCE_MOTION", "1");
        kelo::shell::FontRegistry::registerDesignFonts();
    }

    // Expects fixtureIslands() to give three group rows and two private rows. visibleItems orders
    // each kind separately, so groups[i] and privates[i] follow the on-screen order within their
    // own kind.
    void rowsShowTheIslands()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        Screen screen(world);
        // A null root means the QML failed to load; the message shows the view's first error.
        QVERIFY2(screen.root() != nullptr,
            qPrintable(screen.view.errors().isEmpty() ? QString() : screen.view.errors().constFirst().toString()));
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);

        const auto groups = visibleItems(screen.root(), "groupRow");
        const auto privates = visibleItems(screen.root(), "privateRow");
        QCOMPARE(privates.size(), 2); // Lighthouse has no private chat

        struct Expected {
            QString title;
            bool waiting;
            QString preview;
            QString badge;
        };
        // The expected rows match the fixture order. The second row's empty badge means no visible
        // badge, and Lighthouse has no preview, so it shows the group placeholder.
        const QList<Expected> groupRows {
            {"Pier 9", false, "See you at the pier at six", "3"},
            {"Rova · Our Island", true, "[Image]", ""},
            {"Lighthouse", false, "Say something to get started", "1"},
        };
        for (int i = 0; i < groupRows.size(); ++i) {
            const Expected &want = groupRows[i];
            QCOMPARE(textOf(groups[i], "rowTitle"), want.title);
            QCOMPARE(child(groups[i], "waitingPill")->isVisible(), want.waiting);
            QCOMPARE(textOf(groups[i], "previewText"), want.preview);
            QCOMPARE(textOf(groups[i], "unreadBadgeText"), want.badge);
            // No draft is set in this test, so no row shows the draft prefix.
            QVERIFY(!child(groups[i], "draftPrefix")->isVisible());
        }
        const QList<Expected> privateRows {
            {"Tako", false, "[Image]", "99+"},
            {"Private chat with Rova", false, "Your personal AI", ""},
        };
        for (int i = 0; i < privateRows.size(); ++i) {
            QCOMPARE(textOf(privates[i], "rowTitle"), privateRows[i].title);
            QCOMPARE(textOf(privates[i], "previewText"), privateRows[i].preview);
            QCOMPARE(textOf(privates[i], "unreadBadgeText"), privateRows[i].badge);
        }

        // Pier 9's two halves of pair 7 show the pair's cover; Lighthouse (members unknown) the mascot.
        QVERIFY(child(groups[0], "groupAvatarCover")->isVisible());
        QCOMPARE(child(groups[0], "groupAvatarCover")->property("source").toUrl().toString(),
            QStringLiteral("qrc:/kelo/assets/avatars/7.svg"));
        QVERIFY(child(groups[1], "groupAvatarCover")->isVisible());
        QCOMPARE(child(groups[1], "groupAvatarCover")->property("source").toUrl().toString(),
            QStringLiteral("qrc:/kelo/assets/avatars/3.svg"));
        // Lighthouse shows the mascot in place of the avatar tile.
        QVERIFY(!child(groups[2], "groupAvatarTile")->isVisible());
        QVERIFY(child(groups[2], "groupAvatarMascot")->isVisible());
        // The agent's "octopus-yellow" shows the yellow mascot; a missing variant the pink one.
        QCOMPARE(child(privates[0], "chatAvatarMascot")->property("variant").toString(), QStringLiteral("yellow"));
        QCOMPARE(child(privates[1], "chatAvatarMascot")->property("variant").toString(), QStringLiteral("brown"));

        // Every row has an accessible name that carries its title.
        for (QQuickItem *row : groups + privates) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row);
            QVERIFY(iface != nullptr);
            QVERIFY2(iface->text(QAccessible::Name).startsWith(textOf(row, "rowTitle")),
                qPrintable(iface->text(QAccessible::Name)));
        }
        QVERIFY(QAccessible::queryAccessibleInterface(child(screen.root(), "addIslandButton"))->text(QAccessible::Name)
            == QStringLiteral("Island"));
    }

    void draftReplacesThePreview()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        Screen screen(world);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        // The draft is set after the list is on screen, so the row must pick up the drafts store's
        // change; hence QTRY_VERIFY below.
        world.drafts.set(QStringLiteral("g-wait"), QStringLiteral("bring the\nsnacks"));

        const auto groups = visibleItems(screen.root(), "groupRow");
        QTRY_VERIFY(child(groups[1], "draftPrefix")->isVisible());
        // The dictionary's prefix is "[Draft]" with no trailing space, so the space is added by
        // the row.
        QCOMPARE(textOf(groups[1], "draftPrefix"), QStringLiteral("[Draft] "));
        // The newline in the draft becomes a single space, so the preview stays on one line.
        QCOMPARE(textOf(groups[1], "previewText"), QStringLiteral("bring the snacks"));
        QVERIFY(!child(groups[0], "draftPrefix")->isVisible());
    }

    void clickOpensTheChatAndClearsTheBadge()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        Screen screen(world);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        // Synthesized mouse clicks need the window to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen.view));

        QQuickItem *pier = visibleItems(screen.root(), "groupRow").at(0);
        // The point (60, 20) in row coordinates lies inside the row near its top-left corner; it
        // is mapped to scene coordinates for the click.
        QTest::mouseClick(&screen.view, Qt::LeftButton, {}, pier->mapToScene(QPointF(60, 20)).toPoint());
        // An exact one-item list checks that the click pushed a single route.
        QTRY_COMPARE(world.pushes, QStringList {"/chat/group/g-pier"});
        QTRY_COMPARE(textOf(pier, "unreadBadgeText"), QString());
        // Opening a chat records exactly one conversation-enter event in the analytics sink.
        QCOMPARE(world.sink->propsOf("chat_conversation_enter").size(), 1);

        // The top private row belongs to Pier 9, so its route uses dm-pier.
        QQuickItem *dm = visibleItems(screen.root(), "privateRow").at(0);
        QTest::mouseClick(&screen.view, Qt::LeftButton, {}, dm->mapToScene(QPointF(60, 20)).toPoint());
        QTRY_COMPARE(world.pushes.last(), QStringLiteral("/chat/dm/dm-pier"));
        QTRY_COMPARE(textOf(dm, "unreadBadgeText"), QString());

        QTest::mouseClick(&screen.view, Qt::LeftButton, {},
            child(screen.root(), "addIslandButton")->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_COMPARE(world.pushes.last(), QStringLiteral("/onboarding/role?back=1"));
    }

    void keyboardReachesAndOpensRows()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        Screen screen(world);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        // Key events go to the active window, so the view must be active before keyClick.
        QVERIFY(QTest::qWaitForWindowActive(&screen.view));

        QQuickItem *pier = visibleItems(screen.root(), "groupRow").at(0);
        // Tab-reason focus on the first group row is the starting point for arrow-key navigation.
        pier->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&screen.view, Qt::Key_Down); // to Pier 9's private row
        QTest::keyClick(&screen.view, Qt::Key_Down); // to the waiting island's group row
        // Down moves through group and private rows in list order, so two presses land on the
        // second group row.
        QQuickItem *waiting = visibleItems(screen.root(), "groupRow").at(1);
        QTRY_VERIFY(waiting->hasActiveFocus());
        QTest::keyClick(&screen.view, Qt::Key_Return);
        QTRY_COMPARE(world.pushes, QStringList {"/chat/group/g-wait"});
    }

    void refreshByKeyAndItsFailureToast()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        Screen screen(world);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        QVERIFY(QTest::qWaitForWindowActive(&screen.view));

        // Only the world's next answer changes; the screen still shows three rows until it
        // refreshes.
        world.islands.islands.removeLast();
        QTest::keyClick(&screen.view, Qt::Key_R, Qt::ControlModifier);
        // Two calls mean the initial load plus the Ctrl+R refresh.
        QTRY_COMPARE(world.islands.calls, 2);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 2); // the refreshed list shows

        // F5 starts a second refresh, which now fails.
        world.islands.fail = true;
        QTest::keyClick(&screen.view, Qt::Key_F5);
        QTRY_COMPARE(world.islands.calls, 3);
        // The toast store is looked up as the Kelo.Ui 1.0 singleton from this view's engine, the
        // same instance the QML uses.
        const int toastType = qmlTypeId("Kelo.Ui", 1, 0, "ToastStore");
        auto *toasts = screen.view.engine()->singletonInstance<kelo::ui::ToastStore *>(toastType);
        QVERIFY(toasts != nullptr);
        QTRY_COMPARE(toasts->message(), QStringLiteral("Couldn't refresh. Check your connection."));
        // After a failed refresh the two refreshed rows stay on screen; no error state replaces
        // them.
        QCOMPARE(visibleItems(screen.root(), "groupRow").size(), 2); // the list keeps its content
    }

    void errorStateAndRetry()
    {
        ListWorld world;
        // The first load fails, so the screen opens in its error state with the list view hidden.
        world.islands.fail = true;
        Screen screen(world);
        QTRY_VERIFY(child(screen.root(), "errorState")->isVisible());
        QVERIFY(!child(screen.root(), "conversationListView")->isVisible());
        QCOMPARE(textOf(screen.root(), "errorText"), QStringLiteral("Couldn't load"));
        QVERIFY(QTest::qWaitForWindowExposed(&screen.view));
        save(screen.view, QStringLiteral("conversation-list-error.png"));

        // The world is reset before the click, so the retry's load succeeds and the three rows
        // replace the error state.
        world.islands.fail = false;
        world.islands.islands = fixtureIslands();
        QQuickItem *retry = child(screen.root(), "retryButton");
        // The click goes to the middle of the retry button, mapped to scene coordinates.
        QTest::mouseClick(&screen.view, Qt::LeftButton, {},
            retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        QVERIFY(!child(screen.root(), "errorState")->isVisible());
    }

    void emptyState()
    {
        // A world with no islands: the load succeeds but gives nothing to show.
        ListWorld world;
        Screen screen(world);
        // The null check comes first, so isVisible is only called once the item exists.
        QTRY_VERIFY(child(screen.root(), "emptyState") != nullptr && child(screen.root(), "emptyState")->isVisible());
        QCOMPARE(textOf(screen.root(), "emptyState"), QStringLiteral("No conversations yet"));
        QVERIFY(visibleItems(screen.root(), "groupRow").isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(&screen.view));
        save(screen.view, QStringLiteral("conversation-list-empty.png"));
    }

    void screenshotOfIslands()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        // Lighthouse gets two people: one remote picture and one preset half, shown side by side.
        kelo::testing::PictureServer pictures(avatarPicture());
        kelo::core::ImParticipantItem ada {
            "p-ada3", "USER", {}, QStringLiteral("Ada"), {}, pictures.url(QStringLiteral("ada.png"))};
        kelo::core::ImParticipantItem bo {"p-bo3", "USER", {}, QStringLiteral("Bo"), {}, QStringLiteral("preset:5-2")};
        // Members and the draft are set before the Screen is built, so the first load already
        // carries them.
        world.islands.islands[2].members = QList {ada, bo};
        world.drafts.set(QStringLiteral("g-wait"), QStringLiteral("bring the snacks"));
        Screen screen(world);
        QTRY_COMPARE(visibleItems(screen.root(), "groupRow").size(), 3);
        QQuickItem *lighthouse = visibleItems(screen.root(), "groupRow").at(2);
        // With two known members, Lighthouse shows the composite avatar in place of the mascot.
        QVERIFY(child(lighthouse, "groupAvatarComposite")->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&screen.view));
        save(screen.view, QStringLiteral("conversation-list.png"));
    }
};

QTEST_MAIN(TestConversationListQml)
#include "tst_conversation_list_qml.moc"
