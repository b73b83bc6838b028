// The gift pieces drawn: the sheet (foods, balance, send, the shortfall and pause notices), a send
// that runs the feeding (slide, eat, burst frames), the received card (empty, three rows with
// "View all") and the records screen (paged). Screenshots under build/screenshots/gifts.
#include "chat/gifts/GiftRecordsModel.h"
#include "chat/list/AvatarRules.h"
#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/WalletStore.h"
#include "shell/QmlSingleton.h"
#include "tests/support/QuickItems.h"

#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically imports the QML modules the harness and the records screen use, so their types
// resolve in this test binary.
Q_IMPORT_QML_PLUGIN(Kelo_GiftsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ShellsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using namespace kelo;
using namespace kelo::messaging;

namespace {

// Builds a received gift whose names and price follow the sku: FISH is 20, CRAB is 30, anything
// else is Shrimp at 10. It is created ageMs before the real current time, which the screens
// measure ages against.
core::GiftRecord record(int id, const QString &sku, const QString &from, qint64 ageMs)
{
    core::GiftRecord r;
    r.id = id;
    r.fromUserId = 10000001;
    r.fromDisplayName = from;
    r.skuCode = sku;
    r.skuNameEn = sku == QLatin1String("FISH") ? "Fish" : sku == QLatin1String("CRAB") ? "Crab" : "Shrimp";
    r.skuNameZh = r.skuNameEn;
    r.priceShells = sku == QLatin1String("FISH") ? 20 : sku == QLatin1String("CRAB") ? 30 : 10;
    r.createdAt = QDateTime::currentDateTimeUtc().addMSecs(-ageMs).toString(Qt::ISODateWithMs);
    return r;
}

// The same wiring as the rules fixture, but on the wall clock, with three foods and a records
// source.
struct World {
    ManualSessionSource session;
    GroupCountStore groupCount {[]() -> QCoro::Task<GroupList> { co_return GroupList {}; }, session};
    ConversationsStore conversations {groupCount, session};
    // The wallet fetch returns 40, and each send takes 20 off. Sending the fish therefore leaves
    // 20.
    double balance = 40;
    WalletStore wallet {{[this]() -> QCoro::Task<core::Balance> { co_return core::Balance {balance}; },
                            []() -> QCoro::Task<core::MissionsOverview> { co_return core::MissionsOverview {}; },
                            [] { return QDateTime::currentMSecsSinceEpoch(); }},
        conversations, session};
    QStringList sends;
    GiftStore gifts {{[]() -> QCoro::Task<core::GiftSkusResult> {
                          co_return core::GiftSkusResult {true,
                              {core::GiftSku {"SHRIMP", "小虾", "Shrimp", 10, std::nullopt, 1},
                                  core::GiftSku {"FISH", "小鱼", "Fish", 20, std::nullopt, 2},
                                  core::GiftSku {"CRAB", "螃蟹", "Crab", 30, std::nullopt, 3}}};
                      },
                         [this](QString, QString sku, QString id) -> QCoro::Task<core::SendGiftResult> {
                             // Each send is recorded as "sku:requestId".
                             sends << sku + QLatin1Char(':') + id;
                             balance -= 20;
                             // Returns the lowered balance and 8 as the pause. The test reopens
                             // the sheet after the feeding and expects the pause notice still
                             // there.
                             co_return core::SendGiftResult {1, balance, std::nullopt, 8};
                         },
                         nullptr, [] { return QDateTime::currentMSecsSinceEpoch(); }},
        wallet, session};
    QList<core::GiftRecord> records;
    int recordPages = 0;
    // Serves records in slices of page * size with the list's size as total. It counts calls in
    // recordPages so a test can see when asking stops.
    chat::GiftRecordsSource source {[this](QString, int page, int size) -> QCoro::Task<core::GiftRecordsResult> {
        ++recordPages;
        core::GiftRecordsResult r;
        r.total = records.size();
        r.records = records.mid(page * size, size);
        co_return r;
    }};
    i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
    // Starts on a group chat path; pressing "View all" should move it to the space's gifts path.
    frame::Router router {QStringLiteral("/chat/group/c1")};
    chat::AvatarRules avatars {nullptr};
    ui::ToastStore toasts {nullptr};

    World() { session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t")); }
};

// Each View has its own QQuickView and engine. The world's stores are registered as singletons
// before setSource, so the QML finds them as it loads.
struct View {
    View(World &world, const QUrl &source, const QVariantMap &initial = {})
    {
        QQmlEngine &engine = *view.engine();
        provideQmlSingleton(engine, &world.wallet);
        provideQmlSingleton(engine, &world.gifts);
        provideQmlSingleton(engine, &world.source);
        provideQmlSingleton(engine, &world.conversations);
        provideQmlSingleton(engine, &world.groupCount);
        provideQmlSingleton(engine, &world.router);
        provideQmlSingleton(engine, &world.i18n);
        provideQmlSingleton(engine, &world.avatars);
        provideQmlSingleton(engine, &world.toasts);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Initial properties are set before setSource so the root object is created with them.
        if (!initial.isEmpty())
            view.setInitialProperties(initial);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 800);
        view.setSource(source);
        view.show();
    }
    QQuickItem *find(const QString &name) const { return test::findNamedItem(view.contentItem(), name); }
    // A missing item counts as not shown.
    bool shows(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // Waits settleMs so animations come to rest before the grab. The feeding frames pass 0 because
    // the caller has already timed its wait.
    void save(const QString &name, int settleMs = 300)
    {
        const QString dir = QStringLiteral(KELO_SCREENSHOT_DIR "/gifts");
        QDir().mkpath(dir);
        if (settleMs > 0)
            QTest::qWait(settleMs);
        const QImage shot = view.grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(dir).filePath(name)));
    }
    // Presses the item through its accessible press action, as a screen reader would. The check
    // fails if the item is missing or has no action interface.
    void press(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(item);
        QVERIFY(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QQuickView view;
};

// The harness QML file path comes from a compile-time define.
const QUrl harness = QUrl::fromLocalFile(QStringLiteral(KELO_GIFT_HARNESS));

} // namespace

class TstGiftScreens : public QObject {
    Q_OBJECT

private slots:
    // Accessibility is switched on before any view exists, so press() can get action interfaces
    // from items.
    void initTestCase() { QAccessible::setActive(true); }

    void sheetSendAndFeeding()
    {
        World world;
        // The catalog fetch starts before the view is built, so the food tiles can fill in.
        world.gifts.startFetchCatalog();
        View v(world, harness);
        QVERIFY2(v.view.errors().isEmpty(), qPrintable(v.view.errors().value(0).toString()));
        QTRY_VERIFY(v.find("giftReceivedCard"));
        // The card: an empty island shows the waiting octopus.
        QTRY_VERIFY(kelo::test::shownTextsUnder(v.find("giftReceivedCard"))
                        .contains(QStringLiteral("No one has fed the octopus yet")));

        // The harness root exposes the sheet as a property, and the test opens it by making it
        // visible.
        QObject *sheet = v.view.rootObject()->property("sheet").value<QObject *>();
        sheet->setProperty("visible", true);
        QTRY_VERIFY(v.shows("giftSheet"));
        // 40 is the balance from the world's wallet fetch.
        QTRY_VERIFY(kelo::test::shownTextsUnder(v.find("giftSheet")).contains(QStringLiteral("40")));
        QVERIFY(kelo::test::shownTextsUnder(v.find("giftSheet")).contains(QStringLiteral("Pick one to send")));
        v.save("sheet.png");

        // The crab costs 30 of 40: sendable. Pick it the way a screen reader would.
        v.press("giftTile_CRAB");
        QTRY_VERIFY(kelo::test::shownTextsUnder(v.find("giftSheet")).contains(QStringLiteral("Send · Crab")));
        v.save("sheet-selected.png");
        // Both the fetch value and the wallet change, so a refresh cannot bring back 40. The crab
        // is then 30 − 12 = 18 short.
        world.balance = 12;
        world.wallet.setBalance(12);
        QTRY_VERIFY(v.shows("giftShortfallNotice"));
        QVERIFY(kelo::test::shownTextsUnder(v.find("giftSheet")).contains(QStringLiteral("18 more needed")));
        v.save("sheet-shortfall.png");
        // Back to 40, so the fish at 20 can be sent.
        world.balance = 40;
        world.wallet.setBalance(40);
        v.press("giftTile_FISH");
        QTRY_VERIFY(v.shows("giftSend"));
        // Emits the button's clicked signal directly.
        QMetaObject::invokeMethod(v.find("giftSend"), "clicked");
        QTRY_COMPARE(world.sends.size(), 1);
        QTRY_VERIFY(!v.shows("giftSheet"));
        // 40 − 20, taken from the send's answer.
        QCOMPARE(world.wallet.balance(), std::optional<double>(20));

        // The feeding frames: the food on its way, the octopus eating, the hearts.
        QCOMPARE(world.gifts.feedPhase(), QStringLiteral("slide"));
        QTRY_VERIFY(v.shows("feedFoodSlide"));
        QTest::qWait(500);
        v.save("feed-1-slide.png", 0);
        QTRY_COMPARE_WITH_TIMEOUT(world.gifts.feedPhase(), QStringLiteral("eat"), 2000);
        QTRY_VERIFY(v.shows("feedMascotButton"));
        QVERIFY(!v.shows("feedFoodSlide"));
        QTest::qWait(300);
        v.save("feed-2-eat.png", 0);
        QTRY_COMPARE_WITH_TIMEOUT(world.gifts.feedPhase(), QStringLiteral("burst"), 2000);
        QTest::qWait(450);
        // By this point in the burst the third heart exists.
        QVERIFY(v.find("feedHeart_2"));
        v.save("feed-3-burst.png", 0);
        QTRY_COMPARE_WITH_TIMEOUT(world.gifts.feedPhase(), QStringLiteral("idle"), 2000);
        QVERIFY(!v.shows("feedMascotButton"));

        // Open again during the pause: the notice counts down in place of the send button.
        sheet->setProperty("visible", true);
        QTRY_VERIFY(v.shows("giftCooldownNotice"));
        QVERIFY(kelo::test::shownTextsUnder(v.find("giftSheet")).contains(QStringLiteral("try again in")));
        v.save("sheet-cooldown.png");
    }

    void receivedCardAndRecords()
    {
        World world;
        // Five records, newest first. The one with an empty sender is expected to show as "They".
        world.records = {record(5, "CRAB", "Jun", 30'000), record(4, "FISH", "Mika", 5 * 60'000),
            record(3, "SHRIMP", "", 3 * 3600'000), record(2, "FISH", "Jun", 2 * 86400'000),
            record(1, "SHRIMP", "Mika", 40LL * 86400'000)};
        View v(world, harness);
        // The count in "View all" is the total of 5, though the card shows three rows.
        QTRY_VERIFY(kelo::test::shownTextsUnder(v.find("giftReceivedCard")).contains(QStringLiteral("View all 5 ›")));
        const QString card = kelo::test::shownTextsUnder(v.find("giftReceivedCard"));
        // Shown texts are joined with "|", so each row reads sender, action and age.
        QVERIFY2(card.contains(QStringLiteral("Jun| sent Crab|Just now")), qPrintable(card));
        QVERIFY(card.contains(QStringLiteral("They| sent Shrimp|3 hr ago")));
        QVERIFY(!card.contains(QStringLiteral("2 days ago"))); // three rows only
        v.save("received-card.png");

        v.press("giftViewAll");
        QCOMPARE(world.router.currentHref(), QStringLiteral("/gifts/s1"));

        // A second view opens the records screen with the space passed in through params.
        View screen(world, QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Gifts/qml/GiftRecordsScreen.qml")),
            {{QStringLiteral("params"), QVariantMap {{QStringLiteral("spaceNo"), QStringLiteral("s1")}}}});
        QVERIFY2(screen.view.errors().isEmpty(), qPrintable(screen.view.errors().value(0).toString()));
        // giftRecord_1 is the oldest record, so its showing means all five have arrived.
        QTRY_VERIFY(screen.shows("giftRecord_1"));
        const QString all = kelo::test::shownTextsUnder(screen.view.rootObject());
        QVERIFY(all.contains(QStringLiteral("5 gifts")));
        QVERIFY(all.contains(QStringLiteral("2 days ago")));
        QVERIFY(all.contains(QStringLiteral("/"))); // the 40-day-old gift shows its date
        screen.save("records.png");
        QTest::qWait(200);
        // The page count is sampled twice, 200 ms apart. An unchanged count shows that a list
        // holding its full total makes no further requests.
        const int pages = world.recordPages;
        QTest::qWait(200);
        QCOMPARE(world.recordPages, pages); // a complete list asks no more
    }
};

QTEST_MAIN(TstGiftScreens)
#include "tst_gift_screens.moc"
