// Shells end to end, with both members of the demo island in their own app: a daily mission completed
// by both and paid by the service, the balance on the Missions and Me tabs, a gift sent from the group
// chat's attachment panel (the octopus fed, Rova thanking, the balance down once, also when the same
// request reaches the service twice), the received gifts on both members' island settings and the
// records screen, and the shortfall notice leading to the Missions tab. Controls are found by their
// accessible role and name and pressed through their accessibility interface, as a screen reader would.
#include "app/AppServices.h"
#include "chat/gifts/GiftRules.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/WalletStore.h"
#include "shell/QmlSingleton.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestMain.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

// The first control a screen reader is shown with this role and name, searching the window's
// accessible tree depth first.
QAccessibleInterface *findControl(QAccessibleInterface *node, QAccessible::Role role, const QString &name)
{
    if (node == nullptr || node->state().invisible)
        return nullptr;
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findControl(node->child(i), role, name))
            return found;
    }
    return nullptr;
}

// What a screen reader is shown, one control per line ("role: name"), for failure messages.
void dumpControls(QAccessibleInterface *node, int depth, QString &out)
{
    if (node == nullptr || node->state().invisible)
        return;
    const QString name = node->text(QAccessible::Name);
    if (!name.isEmpty())
        out += QString(depth, QLatin1Char(' ')) + QString::number(node->role(), 16) + QStringLiteral(": ") + name
            + QLatin1Char('\n');
    for (int i = 0; i < node->childCount(); ++i)
        dumpControls(node->child(i), depth + 1, out);
}

// Everything a screen reader is shown in the app's window.
QString readOut(const e2e::AppHarness &app)
{
    QString shown;
    dumpControls(QAccessible::queryAccessibleInterface(app.window()), 0, shown);
    return shown;
}

QAccessibleInterface *findControl(const e2e::AppHarness &app, QAccessible::Role role, const QString &name)
{
    return findControl(QAccessible::queryAccessibleInterface(app.window()), role, name);
}

// Whether the item behind a control takes input (the accessible state does not always say).
bool enabled(QAccessibleInterface *control)
{
    auto *item = qobject_cast<QQuickItem *>(control->object());
    return item == nullptr || item->isEnabled();
}

// Waits for an enabled control with this role and name, then uses its press action. Empty on success.
QString pressControl(const e2e::AppHarness &app, QAccessible::Role role, const QString &name, int timeoutMs = kNetwork)
{
    QAccessibleInterface *control = nullptr;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        control = findControl(app, role, name);
        if (control != nullptr && !control->state().disabled && enabled(control))
            break;
        control = nullptr;
        QTest::qWait(50);
    }
    if (control == nullptr) {
        QString shown;
        dumpControls(QAccessible::queryAccessibleInterface(app.window()), 0, shown);
        qInfo().noquote() << "Shown to a screen reader:\n" << shown; // a comparison shows only its start
        return QStringLiteral("no enabled control \"%1\"; a screen reader is shown:\n%2").arg(name, shown);
    }
    if (control->actionInterface() == nullptr
        || !control->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return QStringLiteral("\"%1\" cannot be pressed").arg(name);
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return {};
}

template <typename T> T &singletonOf(e2e::AppHarness &app)
{
    QQmlEngine *engine = qmlEngine(app.window());
    Q_ASSERT(engine != nullptr);
    return *qmlSingletonFrom<T>(engine);
}

// The texts shown inside `item`, one element each.
QStringList shownTexts(QQuickItem *item)
{
    return kelo::test::shownTextsUnder(item).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

class TstE2eGifts : public QObject {
    Q_OBJECT

    // Wallets start empty here: every shell is earned by a mission. A short pause between gifts.
    testing::DevServerProcess m_server {{true, 300, QStringLiteral("246810"), {},
        {QStringLiteral("--wallet-seed"), QStringLiteral("0"), QStringLiteral("--gift-cooldown-ms"),
            QStringLiteral("2000"), QStringLiteral("--test-clock-control")}}};
    i18n::I18n m_texts {nullptr};

    double walletOf(chat_test::User &user) { return kelo::waitFor(spaces::callKeloGetMyWallet(*user.http)).balance; }
    // How many of the pair have spoken today, as the service counts the daily mission.
    double dailyProgressOf(chat_test::User &user)
    {
        const auto overview = kelo::waitFor(spaces::callKeloListMissions(*user.http));
        for (const auto &island : overview.islands) {
            for (const auto &mission : island.missions) {
                if (mission.code == QLatin1String("DAILY_MUTUAL"))
                    return mission.progress;
            }
        }
        return -1;
    }
    QString t(const char *key, const QVariantMap &values = {}) const
    {
        return m_texts.t(QString::fromLatin1(key), values);
    }
    QList<core::GiftSku> m_catalogue;

    // A food's name in the app's language ("Fish" or "小鱼").
    QString food(const char *code) const
    {
        for (const core::GiftSku &sku : m_catalogue) {
            if (sku.code == QLatin1String(code))
                return chat::giftSkuName(sku.nameZh, sku.nameEn, m_texts.getLocale());
        }
        return QString::fromLatin1(code);
    }
    // What a food tile is read out as: "Fish, 20".
    QString tile(const char *code, int price) const { return QStringLiteral("%1, %2").arg(food(code)).arg(price); }
    // A gift's line on the card and the records screen: "Jun| sent Fish|".
    QString giftLine(const QString &sender, const char *code) const
    {
        return sender + QLatin1Char('|') + t("gift.recordLine", {{"name", food(code)}}) + QLatin1Char('|');
    }

    // From the group chat: the attachment panel's gift tile, then the food and the send button.
    QString sendFromChat(e2e::AppHarness &app, const char *code, int price)
    {
        if (QString failed = pressControl(app, QAccessible::Button, t("chat.a11yAttach")); !failed.isEmpty())
            return failed;
        if (QString failed = pressControl(app, QAccessible::Button, t("gift.panelEntry")); !failed.isEmpty())
            return failed;
        if (QString failed = pressControl(app, QAccessible::RadioButton, tile(code, price)); !failed.isEmpty())
            return failed;
        if (QString failed = pressControl(app, QAccessible::Button, t("gift.sendButton", {{"name", food(code)}}));
            !failed.isEmpty())
            return failed;
        // A sent gift closes the sheet.
        QDeadlineTimer deadline(kNetwork);
        while (app.visible(QStringLiteral("giftSheet")) != nullptr && !deadline.hasExpired())
            QTest::qWait(50);
        return app.visible(QStringLiteral("giftSheet")) == nullptr ? QString()
                                                                   : QStringLiteral("the sheet stayed open");
    }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QAccessible::setActive(true);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init() { e2e::failOnQmlWarnings(); }

    void missionGiftAndRecords()
    {
        chat_test::User mikaHand = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(0));
        chat_test::User junHand = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        const QString group = chat_test::conversationsOf(mikaHand).group;
        const auto groups = kelo::waitFor(spaces::callKeloSpacesAsGroups(*mikaHand.http));
        QVERIFY(!groups.isEmpty() && groups.first().spaceNo);
        const QString spaceNo = *groups.first().spaceNo;
        m_catalogue = kelo::waitFor(spaces::callKeloGetGiftSkus(*mikaHand.http)).skus;
        QCOMPARE(m_catalogue.size(), 3);
        QVERIFY(m_server.advanceClock(31 * 1000)); // past the window before the apps may ask for codes again

        e2e::AppHarness mika;
        QCOMPARE(mika.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(mika.signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());

        // The Missions tab: the pairing has paid 50 into an empty wallet; the daily mission is open.
        QCOMPARE(pressControl(mika, QAccessible::Button, t("tabs.missions")), QString());
        QVERIFY2(mika.waitVisible(QStringLiteral("mission_DAILY_MUTUAL"), kNetwork), qPrintable(mika.dumpTree()));
        QVERIFY(mika.visible(QStringLiteral("mission_PAIR_SUCCESS_done")));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(mika.visible(QStringLiteral("missionsBalance"))), QStringList {QStringLiteral("50")}, kNetwork);
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-missions-open")).isEmpty());

        // Both say something today: Mika in the chat the mission's "Chat" opens, Jun from his client.
        QCOMPARE(pressControl(mika, QAccessible::Button, t("missions.ctaChat")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(mika.services().router().currentPath(), QStringLiteral("/chat/group/") + group, 5000);
        QVERIFY(mika.waitVisible(QStringLiteral("chatList"), kNetwork)); // the chat has loaded
        QVERIFY(mika.click(mika.waitVisible(QStringLiteral("composerField"), kNetwork)));
        mika.typeText(QStringLiteral("good morning"));
        mika.pressKey(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dailyProgressOf(mikaHand), 1.0, kNetwork);
        QCOMPARE(walletOf(mikaHand), 50.0); // one of two has spoken
        chat_test::Sender(junHand).send(group, QStringLiteral("morning!"));
        QTRY_COMPARE_WITH_TIMEOUT(walletOf(mikaHand), 60.0, kNetwork); // the service paid the mission

        // Back on the tab the mission is done and the balance shows it; so does the Me tab.
        QCOMPARE(pressControl(mika, QAccessible::Button, t("chat.headerBack")), QString());
        QCOMPARE(pressControl(mika, QAccessible::Button, t("tabs.missions")), QString());
        QVERIFY(mika.waitVisible(QStringLiteral("missionsScreen"), kNetwork));
        mika.pressKey(Qt::Key_F5); // within 5 s of the last refresh a focus does not ask again: force it
        QVERIFY2(mika.waitVisible(QStringLiteral("mission_DAILY_MUTUAL_done"), kNetwork), qPrintable(mika.dumpTree()));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(mika.visible(QStringLiteral("missionsBalance"))), QStringList {QStringLiteral("60")}, kNetwork);
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-missions-claimed")).isEmpty());
        QCOMPARE(pressControl(mika, QAccessible::Button, t("tabs.me")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(mika.waitVisible(QStringLiteral("meBalance"), kNetwork)),
            QStringList {QStringLiteral("60")}, kNetwork);
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-me-balance")).isEmpty());

        // A fish from the group chat: the sheet shows the balance, the send feeds the octopus.
        QCOMPARE(pressControl(mika, QAccessible::Button, t("tabs.messages")), QString());
        mika.services().router().push(QStringLiteral("/chat/group/") + group);
        QVERIFY(mika.waitVisible(QStringLiteral("chatList"), kNetwork));
        QCOMPARE(pressControl(mika, QAccessible::Button, t("chat.a11yAttach")), QString());
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-attachment-panel")).isEmpty());
        QCOMPARE(pressControl(mika, QAccessible::Button, t("gift.panelEntry")), QString());
        QVERIFY(mika.waitVisible(QStringLiteral("giftSheet")));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(mika.visible(QStringLiteral("giftBalance"))), QStringList {QStringLiteral("60")}, kNetwork);
        QCOMPARE(pressControl(mika, QAccessible::RadioButton, tile("FISH", 20)), QString());
        QVERIFY(findControl(mika, QAccessible::RadioButton, tile("FISH", 20))->state().checked);
        QTest::qWait(300); // the sheet's slide-in settles before the picture
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-sheet")).isEmpty());
        auto &mikaGifts = singletonOf<messaging::GiftStore>(mika);
        QCOMPARE(pressControl(mika, QAccessible::Button, t("gift.sendButton", {{"name", food("FISH")}})), QString());

        // The feeding: the food slides along the field, then the octopus eats in the toggle's place.
        QVERIFY2(mika.waitVisible(QStringLiteral("feedFoodSlide"), kNetwork), qPrintable(mika.dumpTree()));
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-feed-slide")).isEmpty());
        QVERIFY(mika.waitVisible(QStringLiteral("feedMascotButton"), 3000));
        QVERIFY(mika.visible(QStringLiteral("composerAttachToggle")) == nullptr);
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-feed-eat")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(mikaGifts.feedPhase(), QStringLiteral("idle"), 4000);
        QVERIFY(mika.waitVisible(QStringLiteral("composerAttachToggle")));

        // Charged once: 60 - 20, on the service and in the app; Rova thanks Mika in the group.
        QCOMPARE(walletOf(mikaHand), 40.0);
        auto &mikaWallet = singletonOf<messaging::WalletStore>(mika);
        QCOMPARE(mikaWallet.balance(), std::optional<double>(40));
        QTRY_VERIFY_WITH_TIMEOUT(readOut(mika).contains(QStringLiteral("Thank you, Mika")), kNetwork);
        QVERIFY(!mika.saveScreenshot(QStringLiteral("gifts-thanks")).isEmpty());

        // The same request reaching the service twice (a retry after a lost answer) charges once.
        QTRY_VERIFY_WITH_TIMEOUT(
            !mikaGifts.cooldownUntil() || *mikaGifts.cooldownUntil() < QDateTime::currentMSecsSinceEpoch(), 5000);
        QTest::qWait(100); // the service's own clock passes the pause too
        const QString requestId = QStringLiteral("e2e-retry-1");
        const auto first = kelo::waitFor(mikaGifts.sendGift(spaceNo, QStringLiteral("SHRIMP"), requestId));
        const auto again = kelo::waitFor(mikaGifts.sendGift(spaceNo, QStringLiteral("SHRIMP"), requestId));
        QCOMPARE(again.recordId, first.recordId);
        QCOMPARE(first.balance, 30.0);
        QCOMPARE(again.balance, 30.0);
        QCOMPARE(walletOf(mikaHand), 30.0);
        QCOMPARE(mikaWallet.balance(), std::optional<double>(30));

        // Jun, in his own app: a crab, then a fish after the pause; then the crab costs more than he has.
        e2e::AppHarness jun;
        QCOMPARE(jun.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(jun.signIn(m_server.demoPhoneNumbers().at(1), m_server.otp()), QString());
        jun.services().router().push(QStringLiteral("/chat/group/") + group);
        QVERIFY(jun.waitVisible(QStringLiteral("chatList"), kNetwork));
        QCOMPARE(sendFromChat(jun, "CRAB", 30), QString());
        QTRY_COMPARE_WITH_TIMEOUT(walletOf(junHand), 30.0, kNetwork);
        QCOMPARE(pressControl(jun, QAccessible::Button, t("chat.a11yAttach")), QString());
        QCOMPARE(pressControl(jun, QAccessible::Button, t("gift.panelEntry"), 5000), QString());
        QVERIFY(jun.waitVisible(QStringLiteral("giftSheet")));
        QCOMPARE(pressControl(jun, QAccessible::RadioButton, tile("FISH", 20)), QString());
        QCOMPARE(
            pressControl(jun, QAccessible::Button, t("gift.sendButton", {{"name", food("FISH")}}), 5000), QString());
        QTRY_VERIFY(jun.visible(QStringLiteral("giftSheet")) == nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(walletOf(junHand), 10.0, kNetwork);
        QTRY_COMPARE_WITH_TIMEOUT(singletonOf<messaging::GiftStore>(jun).feedPhase(), QStringLiteral("idle"), 4000);
        QCOMPARE(pressControl(jun, QAccessible::Button, t("chat.a11yAttach")), QString());
        QCOMPARE(pressControl(jun, QAccessible::Button, t("gift.panelEntry")), QString());
        QCOMPARE(pressControl(jun, QAccessible::RadioButton, tile("CRAB", 30)), QString());
        QVERIFY2(jun.waitVisible(QStringLiteral("giftShortfallNotice")), qPrintable(jun.dumpTree()));
        QVERIFY(kelo::test::shownTextsUnder(jun.visible(QStringLiteral("giftShortfallNotice")))
                    .contains(t("gift.insufficientNotice", {{"shortfall", 20}})));
        QVERIFY(jun.visible(QStringLiteral("giftSend")) == nullptr);
        QTest::qWait(300);
        QVERIFY(!jun.saveScreenshot(QStringLiteral("gifts-sheet-shortfall")).isEmpty());
        QCOMPARE(pressControl(jun, QAccessible::Button, t("gift.earnShellsCta")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(jun.services().router().currentPath(), QStringLiteral("/missions"), 5000);
        QVERIFY(jun.waitVisible(QStringLiteral("missionsScreen"), kNetwork));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(jun.visible(QStringLiteral("missionsBalance"))), QStringList {QStringLiteral("10")}, kNetwork);

        // Four gifts on the service; both members see the newest three on their island settings.
        const auto records
            = kelo::waitFor(spaces::callKeloListGiftRecords(*junHand.http, spaces::GiftRecordsInput {spaceNo, 0, 30}));
        QCOMPARE(records.total, 4.0);
        for (e2e::AppHarness *app : {&mika, &jun}) {
            app->services().router().push(QStringLiteral("/group/") + group);
            QQuickItem *card = app->waitVisible(QStringLiteral("giftReceivedCard"), kNetwork);
            QVERIFY2(card, qPrintable(app->dumpTree()));
            QTRY_VERIFY_WITH_TIMEOUT(
                kelo::test::shownTextsUnder(card).contains(t("gift.viewAll", {{"total", 4}})), kNetwork);
            const QString shown = kelo::test::shownTextsUnder(card);
            QVERIFY2(shown.contains(giftLine(QStringLiteral("Jun"), "FISH")), qPrintable(shown));
            QVERIFY2(shown.contains(giftLine(QStringLiteral("Jun"), "CRAB")), qPrintable(shown));
            QVERIFY2(shown.contains(giftLine(QStringLiteral("Mika"), "SHRIMP")), qPrintable(shown));
            QVERIFY2(
                !shown.contains(giftLine(QStringLiteral("Mika"), "FISH")), qPrintable(shown)); // the oldest is left off
        }
        QVERIFY(!jun.saveScreenshot(QStringLiteral("gifts-received-card")).isEmpty());

        // "View all" opens every record of the island.
        QCOMPARE(pressControl(jun, QAccessible::Button, t("gift.viewAll", {{"total", 4}})), QString());
        QTRY_COMPARE_WITH_TIMEOUT(jun.services().router().currentPath(), QStringLiteral("/gifts/") + spaceNo, 5000);
        QQuickItem *screen = jun.waitVisible(QStringLiteral("giftRecordsScreen"), kNetwork);
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(
            kelo::test::shownTextsUnder(screen).contains(giftLine(QStringLiteral("Mika"), "FISH")), kNetwork);
        QVERIFY(kelo::test::shownTextsUnder(screen).contains(t("gift.recordsCount", {{"total", 4}})));
        for (const QString &line : {giftLine(QStringLiteral("Jun"), "FISH"), giftLine(QStringLiteral("Jun"), "CRAB"),
                 giftLine(QStringLiteral("Mika"), "SHRIMP")})
            QVERIFY(kelo::test::shownTextsUnder(screen).contains(line));
        QVERIFY(!jun.saveScreenshot(QStringLiteral("gifts-records")).isEmpty());
    }
};

KELO_TEST_MAIN(TstE2eGifts)
#include "tst_e2e_gifts.moc"
