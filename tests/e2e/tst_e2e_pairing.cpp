// Two people who have never used Kelo pair up: A creates an island and reads the invite code from
// the boarding ticket; B opens a kelo://invite link, checks the preview and confirms; A's ticket
// notices the arrival once; both land in the island's group chat with Rova's first-meet card.
// The join screen's errors (unknown code, one's own code, the island limit) are shown on the way.
#include "app/AppServices.h"
#include "app/MessagingServices.h"
#include "core/analytics/AnalyticsSink.h"
#include "core/i18n/I18n.h"
#include "core/session/AuthStore.h"
#include "core/spaces/IslandApi.h"
#include "frame/Router.h"
#include "messaging/GroupCountStore.h"
#include "shell/Async.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

using namespace kelo;
using e2e::AppHarness;

namespace {

constexpr int kNetwork = AppHarness::kNetworkTimeoutMs;

QString textOf(QQuickItem *item)
{
    return item != nullptr ? item->property("text").toString() : QString();
}

// The four characters the ticket shows, once they are all there.
QString ticketCode(const AppHarness &app)
{
    QString code;
    for (int i = 0; i < 4; ++i) {
        code += textOf(app.item(QStringLiteral("ticketCodeChar%1").arg(i)));
    }
    static const QRegularExpression shape(QStringLiteral("^[A-Z0-9]{4}$"));
    return shape.match(code).hasMatch() ? code : QString();
}

// Types into a field as a person would: focus it by clicking, then key by key.
bool typeInto(const AppHarness &app, const QString &name, const QString &text)
{
    QQuickItem *field = app.waitVisible(name);
    if (field == nullptr || !app.click(field)) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 3000)) {
        return false;
    }
    app.typeText(text);
    return true;
}

// Whether `item` lies wholly inside `viewport` on the screen (not scrolled out of it).
bool shownWithin(QQuickItem *item, QQuickItem *viewport)
{
    if (item == nullptr || viewport == nullptr) {
        return false;
    }
    const QRectF box = item->mapRectToScene(item->boundingRect());
    const QRectF view = viewport->mapRectToScene(viewport->boundingRect());
    return view.contains(box);
}

// A person with the same bird's eye as the app: one more pending island made through the service.
void createIslandAs(const testing::DevServerProcess &server, const QString &token, const QString &name)
{
    core::HttpClientOptions options;
    const QString origin = server.baseUrl().toString();
    options.baseUrl = [origin] { return origin; };
    options.accessToken = [token] { return token; };
    core::HttpClient http(options);
    spaces::PairCreateInput input;
    input.selfNickname = name;
    kelo::waitFor(spaces::callKeloPairCreate(http, std::move(input)));
}

} // namespace

class TstE2ePairing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init() { e2e::failOnQmlWarnings(); }

    void twoNewPeoplePair()
    {
        i18n::I18n texts(nullptr);

        // A signs in with a new number and lands on the role screen.
        AppHarness a;
        QCOMPARE(a.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(a.signIn(QStringLiteral("13900000101"), m_server.otp()), QString());
        QTRY_COMPARE_WITH_TIMEOUT(a.services().router().currentPath(), QStringLiteral("/onboarding/role"), kNetwork);
        QQuickItem *invite = a.waitVisible(QStringLiteral("roleInvite"), kNetwork);
        QVERIFY2(invite != nullptr, qPrintable(a.dumpTree()));
        QVERIFY(a.visible(QStringLiteral("roleFooter")) != nullptr);
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-role")).isEmpty());

        // The wizard: the value intro, then the blank ticket.
        QVERIFY(a.click(invite));
        QVERIFY2(a.waitVisible(QStringLiteral("valueIntroStep")) != nullptr, qPrintable(a.dumpTree()));
        QTRY_COMPARE(a.item(QStringLiteral("wizardStage"))->x(), 0.0);
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-wizard-intro")).isEmpty());
        QVERIFY(a.click(a.visible(QStringLiteral("valueIntroStart"))));
        QVERIFY2(a.waitVisible(QStringLiteral("ticketStep")) != nullptr, qPrintable(a.dumpTree()));
        QTRY_COMPARE(a.item(QStringLiteral("wizardStage"))->x(), 0.0);
        QQuickItem *issue = a.visible(QStringLiteral("issueTicket"));
        QVERIFY(issue != nullptr);
        QVERIFY(!issue->isEnabled()); // no names yet
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-ticket-blank")).isEmpty());

        // A nine-character name turns the field red and keeps the ticket from being issued.
        QVERIFY(typeInto(a, QStringLiteral("selfNameField"), QStringLiteral("Alexandra")));
        QVERIFY(typeInto(a, QStringLiteral("partnerNameField"), QStringLiteral("Fishy")));
        QTRY_VERIFY(a.visible(QStringLiteral("selfNameField"))->property("invalid").toBool());
        QVERIFY(!issue->isEnabled());
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-ticket-name-too-long")).isEmpty());
        QVERIFY(typeInto(a, QStringLiteral("selfNameField"), QString()));
        a.pressKey(Qt::Key_End);
        for (int i = 0; i < 5; ++i) {
            a.pressKey(Qt::Key_Backspace);
        }
        QTRY_VERIFY(issue->isEnabled());

        // Pick the third pair and claim its second half.
        QVERIFY(a.click(a.waitVisible(QStringLiteral("pairCover_3"))));
        // The form scrolls the opened halves into sight.
        QTRY_VERIFY(shownWithin(a.visible(QStringLiteral("claimHalf_B")), a.visible(QStringLiteral("ticketForm"))));
        QVERIFY(a.click(a.visible(QStringLiteral("claimHalf_B"))));
        QTRY_COMPARE(
            a.analytics().propsOf(QStringLiteral("onboarding_avatar_claim")).value(0).value("avatar_id").toString(),
            QStringLiteral("preset:3-2"));
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-ticket-form")).isEmpty());

        // Issue: the service creates the pending island; the ticket shows its code.
        QVERIFY(a.click(issue));
        QString code;
        QTRY_VERIFY_WITH_TIMEOUT(!(code = ticketCode(a)).isEmpty(), kNetwork);
        QVERIFY2(a.waitVisible(QStringLiteral("ticketActions")) != nullptr, qPrintable(a.dumpTree()));
        QTRY_COMPARE(a.item(QStringLiteral("wizardProgress"))->property("count").toInt(), 3);
        QCOMPARE(textOf(a.visible(QStringLiteral("ticketIslandName"))),
            texts.t(QStringLiteral("onboarding.islandName"), {{"a", "Alex"}, {"b", "Fishy"}}));
        QVERIFY(!textOf(a.visible(QStringLiteral("ticketDate"))).contains(QLatin1String("----")));
        QVERIFY(a.visible(QStringLiteral("wizardBack")) == nullptr); // no way back while issued
        QTest::qWait(1300); // the issue animation plays out before the picture is taken
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-ticket-issued")).isEmpty());
        QCOMPARE(a.analytics().propsOf(QStringLiteral("onboarding_pair_create")).last().value("outcome").toString(),
            QStringLiteral("success"));

        // "Send them the ticket" copies the message with the link and says so.
        QVERIFY(a.click(a.visible(QStringLiteral("ticketShare"))));
        QTRY_VERIFY(!a.analytics().propsOf(QStringLiteral("onboarding_invite_share")).isEmpty());
        QCOMPARE(
            a.analytics().propsOf(QStringLiteral("onboarding_invite_share")).last().value("share_result").toString(),
            QStringLiteral("copied"));

        // A's own code on the join screen is refused with the service's text; back to the ticket.
        a.services().router().push(QStringLiteral("/onboarding/join"));
        QVERIFY(a.waitVisible(QStringLiteral("joinScreen")) != nullptr);
        QTRY_VERIFY(a.item(QStringLiteral("cellsField"))->hasActiveFocus());
        a.typeText(code.toLower()); // lower case is folded
        QTRY_COMPARE_WITH_TIMEOUT(a.visible(QStringLiteral("joinCode"))->property("invalid").toBool(), true, kNetwork);
        QCOMPARE(a.visible(QStringLiteral("joinCode"))->property("value").toString(), code);
        QVERIFY(!textOf(a.visible(QStringLiteral("joinNote"))).isEmpty());
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-join-error-own-code")).isEmpty());
        a.pressKey(Qt::Key_Escape);
        QVERIFY(a.waitVisible(QStringLiteral("ticketStep")) != nullptr);

        // B signs in with another new number; an unknown code first.
        AppHarness b;
        QCOMPARE(b.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(b.signIn(QStringLiteral("13900000102"), m_server.otp()), QString());
        QTRY_COMPARE_WITH_TIMEOUT(b.services().router().currentPath(), QStringLiteral("/onboarding/role"), kNetwork);
        QVERIFY(b.click(b.waitVisible(QStringLiteral("roleJoin"), kNetwork)));
        QVERIFY(b.waitVisible(QStringLiteral("joinScreen")) != nullptr);
        QTRY_VERIFY(b.item(QStringLiteral("cellsField"))->hasActiveFocus());
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-join-empty")).isEmpty());
        b.typeText(QStringLiteral("ZZZZ"));
        QTRY_COMPARE_WITH_TIMEOUT(b.visible(QStringLiteral("joinCode"))->property("invalid").toBool(), true, kNetwork);
        // The service's own message, in the language of this (Chinese) system.
        QCOMPARE(textOf(b.visible(QStringLiteral("joinNote"))), QStringLiteral("邀请码无效或已使用"));
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-join-error-unknown")).isEmpty());

        // B opens the invite link from outside: the code and the inviter are shown, nothing joins yet.
        b.services().openLinks({QStringLiteral("kelo://invite/") + code});
        QTRY_COMPARE(b.services().router().currentPath(), QStringLiteral("/onboarding/join"));
        QQuickItem *preview = b.waitVisible(QStringLiteral("joinPreviewName"), kNetwork);
        QVERIFY2(preview != nullptr, qPrintable(b.dumpTree()));
        QVERIFY(textOf(preview).contains(QLatin1String("Alex")));
        QCOMPARE(b.visible(QStringLiteral("joinCode"))->property("value").toString(), code);
        QCOMPARE(textOf(b.visible(QStringLiteral("joinNote"))), texts.t(QStringLiteral("onboarding.joinConfirmHint")));
        QVERIFY(b.analytics().propsOf(QStringLiteral("onboarding_join_submit")).size() == 1); // only the ZZZZ try
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-join-preview")).isEmpty());

        // B confirms, keeps the name A gave, and enters the island.
        QVERIFY(b.click(b.visible(QStringLiteral("joinSubmit"))));
        QQuickItem *enter = b.waitVisible(QStringLiteral("claimEnter"), kNetwork);
        QVERIFY2(enter != nullptr, qPrintable(b.dumpTree()));
        QCOMPARE(b.visible(QStringLiteral("claimNameField"))->property("text").toString(), QStringLiteral("Fishy"));
        QVERIFY(textOf(b.visible(QStringLiteral("claimPillText"))).contains(QLatin1String("Alex")));
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-claim")).isEmpty());
        QVERIFY(b.click(enter));
        QTRY_VERIFY_WITH_TIMEOUT(
            b.services().router().currentPath().startsWith(QLatin1String("/chat/group/")), kNetwork);
        const QString group = b.services().router().currentPath().mid(QStringLiteral("/chat/group/").size());
        QVERIFY2(
            b.waitVisible(QStringLiteral("firstMeetTicketCard"), 3 * kNetwork) != nullptr, qPrintable(b.dumpTree()));
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-b-group")).isEmpty());

        // A's ticket notices the arrival within a poll and hands over to the list, once.
        QTRY_COMPARE_WITH_TIMEOUT(a.services().router().currentHref(), QStringLiteral("/?g=") + group, kNetwork);
        QCOMPARE(a.analytics().propsOf(QStringLiteral("onboarding_pair_completed")).size(), 1);
        QTRY_VERIFY(a.item(QStringLiteral("ticketStep")) == nullptr); // its poll went with it
        QCOMPARE(a.analytics().propsOf(QStringLiteral("onboarding_pair_completed")).size(), 1);
        QVERIFY2(a.waitVisible(QStringLiteral("groupRow"), kNetwork) != nullptr, qPrintable(a.dumpTree()));
        // The list is refreshed once more after the hand-over and makes its rows again, so a row found a
        // moment ago may be gone by the time it is clicked: click the row shown now until the chat opens.
        const auto chatOpened = [&a, &group] {
            if (a.services().router().currentPath() == QStringLiteral("/chat/group/") + group) {
                return true;
            }
            a.click(a.visible(QStringLiteral("groupRow")));
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(chatOpened(), kNetwork);
        QVERIFY2(a.waitVisible(QStringLiteral("firstMeetTicketCard"), kNetwork) != nullptr, qPrintable(a.dumpTree()));
        QVERIFY(!a.saveScreenshot(QStringLiteral("pairing-a-group")).isEmpty());

        // B at the island limit: two more islands, then the join and role screens refuse.
        const QString token = b.services().authStore().session()->accessToken;
        createIslandAs(m_server, token, QStringLiteral("Fishy"));
        createIslandAs(m_server, token, QStringLiteral("Fishy"));
        kelo::waitFor(b.services().messaging().groupCount().refreshGroups());
        b.services().router().push(QStringLiteral("/onboarding/role?back=1"));
        QVERIFY(b.waitVisible(QStringLiteral("roleLimitBanner")) != nullptr);
        QVERIFY(b.visible(QStringLiteral("roleBack")) != nullptr);
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-role-limit")).isEmpty());
        QVERIFY(b.click(b.visible(QStringLiteral("roleJoin"))));
        QCOMPARE(b.services().router().currentPath(), QStringLiteral("/onboarding/role")); // inert
        b.services().router().push(QStringLiteral("/onboarding/join"));
        QVERIFY(b.waitVisible(QStringLiteral("joinScreen")) != nullptr);
        QCOMPARE(textOf(b.visible(QStringLiteral("joinNote"))), texts.t(QStringLiteral("onboarding.roleLimitReached")));
        QVERIFY(!b.visible(QStringLiteral("joinSubmit"))->isEnabled());
        QVERIFY(!b.saveScreenshot(QStringLiteral("pairing-join-limit")).isEmpty());
    }

private:
    testing::DevServerProcess m_server;
};

KELO_TEST_MAIN(TstE2ePairing)
#include "tst_e2e_pairing.moc"
