// The whole application chatting against a devserver: the island's group with the partner and Rova,
// messages from the partner over the socket, the private chat with Rova, and older pages while the
// reader scrolls up.
#include "app/AppServices.h"
#include "app/MessagingServices.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "messaging/RealtimeManager.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;
// Rova shows its typing row this long before each reply.
constexpr int kAgentDelayMs = 1500;

// Whether the list's newest row is the agent's typing row. (Asked of the rows, not of the items: a
// list that reuses its delegates keeps a released one, hidden from view, in its pool.)
bool typingRowListed(QQuickItem *list)
{
    const auto *rows = list->property("model").value<QAbstractItemModel *>();
    if (rows == nullptr || rows->rowCount() == 0) {
        return false;
    }
    const int kindRole = rows->roleNames().key("kind", -1);
    return rows->data(rows->index(0, 0), kindRole).toString() == QLatin1String("typing");
}

int countLines(const QByteArray &log, const QByteArray &needle)
{
    int count = 0;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains(needle)) {
            ++count;
        }
    }
    return count;
}

qreal sceneTop(QQuickItem *item)
{
    return item->mapToScene(QPointF(0, 0)).y();
}

} // namespace

class TstE2eChat : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{true, kAgentDelayMs, QStringLiteral("246810"), {}, {}}};
    chat_test::User m_jun;
    std::unique_ptr<chat_test::Sender> m_junHand;
    QString m_group;
    std::unique_ptr<e2e::AppHarness> m_app;

    // The newest messages of the group as the partner sees them, oldest first.
    QList<core::ImMessage> newestInGroup(int count)
    {
        messaging::ImApi im(*m_jun.http);
        messaging::FetchMessagesOptions page;
        page.limit = count;
        return kelo::waitFor(im.fetchMessages(m_group, page)).items;
    }
    core::ImMessage newestInGroup()
    {
        const auto items = newestInGroup(1);
        return items.isEmpty() ? core::ImMessage {} : items.constLast();
    }
    // The id of a recent message whose text contains `text`, or "".
    QString recentWithText(const QString &text)
    {
        const auto items = newestInGroup(10);
        for (const core::ImMessage &message : items) {
            if (message.displayPayload
                && message.displayPayload->value(QStringLiteral("text")).toString().contains(text)) {
                return message.messageId;
            }
        }
        return {};
    }

    // Waits until Rova has answered everything sent so far (no new message for two reply delays).
    void waitForQuietGroup()
    {
        QString last;
        QElapsedTimer quietFor;
        quietFor.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString newest = newestInGroup().messageId;
                if (newest != last) {
                    last = newest;
                    quietFor.restart();
                }
                return quietFor.elapsed() > 2 * kAgentDelayMs;
            }(),
            kNetwork);
    }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_jun = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        m_group = chat_test::conversationsOf(m_jun).group;
        QVERIFY(!m_group.isEmpty());
        m_junHand = std::make_unique<chat_test::Sender>(m_jun);
        // More history than one page, so the chat has older pages to load.
        m_junHand->sendMany(m_group, 130, QStringLiteral("history "));
        waitForQuietGroup();

        // One run of the application, signed in once (the service limits code requests per number).
        m_app = std::make_unique<e2e::AppHarness>();
        QCOMPARE(m_app->start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(m_app->signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
    }

    void cleanupTestCase() { m_app.reset(); }

    void groupChatEndToEnd()
    {
        e2e::AppHarness &app = *m_app;

        // The Messages tab lists the island with its group and private rows.
        QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        QVERIFY2(groupRow != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.waitVisible(QStringLiteral("privateRow")) != nullptr);
        QVERIFY(!app.saveScreenshot(QStringLiteral("messages-list")).isEmpty());

        // The socket is greeted before the chat is opened (as on a desktop where the list has been
        // up a while), and the chat is opened the way a screen reader does it.
        QTRY_COMPARE_WITH_TIMEOUT(app.services().messaging().realtime().getStatus(), QStringLiteral("ready"), kNetwork);
        QVERIFY(app.press(groupRow));
        QTRY_COMPARE_WITH_TIMEOUT(
            app.services().router().currentPath(), QStringLiteral("/chat/group/") + m_group, 5000);
        QQuickItem *list = app.waitVisible(QStringLiteral("chatList"), kNetwork);
        QVERIFY2(list != nullptr, qPrintable(app.dumpTree()));
        // The header tells the reader what the realtime connection really is.
        QQuickItem *status = app.waitVisible(QStringLiteral("chatSubtitleText"), kNetwork);
        QVERIFY(status != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(e2e::AppHarness::accessibleText(status),
            app.services().i18n().t(QStringLiteral("chat.statusReady")), kNetwork);
        QVERIFY(app.visible(QStringLiteral("chatStatusDot")) != nullptr);
        const QString newestBefore = newestInGroup().messageId;
        QVERIFY(app.waitVisible(QStringLiteral("messageRow-") + newestBefore, kNetwork) != nullptr);

        // Three quick texts leave as one batch.
        const QByteArray logBefore = m_server.output();
        QQuickItem *field = app.waitVisible(QStringLiteral("composerField"));
        QVERIFY(app.click(field));
        for (const QString &text :
            {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("Rova, a table for the weekend")}) {
            app.typeText(text);
            app.pressKey(Qt::Key_Return);
        }
        // Rova types, then answers with a Markdown table.
        QTRY_VERIFY_WITH_TIMEOUT(typingRowListed(list), kNetwork);
        QVERIFY2(app.waitVisible(QStringLiteral("typingRow")) != nullptr, qPrintable(app.dumpTree()));
        QTRY_COMPARE_WITH_TIMEOUT(
            countLines(m_server.output().mid(logBefore.size()), "POST /api/im/messages/sendBatch"), 1, kNetwork);
        QCOMPARE(countLines(m_server.output().mid(logBefore.size()), "POST /api/im/messages/send "), 0);
        QString replyId;
        QTRY_VERIFY_WITH_TIMEOUT(!(replyId = recentWithText(QStringLiteral("| Day | Plan |"))).isEmpty(), kNetwork);
        QQuickItem *replyRow = app.waitVisible(QStringLiteral("messageRow-") + replyId, kNetwork);
        QVERIFY2(replyRow != nullptr, qPrintable(app.dumpTree()));
        QTRY_VERIFY_WITH_TIMEOUT(
            e2e::AppHarness::visibleIn(replyRow, QStringLiteral("markdownTable")) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!typingRowListed(list), 5000);

        // The partner's message arrives over the socket.
        const core::ImMessage fromJun = m_junHand->send(m_group, QStringLiteral("Jun here, just landed"));
        QVERIFY(app.waitVisible(QStringLiteral("messageRow-") + fromJun.messageId, kNetwork) != nullptr);
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-chat")).isEmpty());
        waitForQuietGroup();
    }

    // Scrolling up in the group as a wheel does: the next older page is asked for near the oldest
    // row and lands above the rows in view without moving the row the reader looks at.
    void olderPageWithoutJump()
    {
        e2e::AppHarness &app = *m_app;
        QQuickItem *list = app.visible(QStringLiteral("chatList"));
        QVERIFY2(list != nullptr, qPrintable(app.dumpTree()));
        QQuickItem *chatRows = list->parentItem();
        const int loaded = list->property("count").toInt();
        while (!chatRows->property("loadingOlder").toBool() && list->property("count").toInt() == loaded) {
            const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
            const qreal y = list->property("contentY").toReal();
            QVERIFY2(y > top, "reached the oldest row without asking for an older page");
            list->setProperty("contentY", qMax(top, y - 120));
            QVERIFY(QMetaObject::invokeMethod(list, "forceLayout"));
        }
        // (Laid out at once; the page's answer can only land once events run.)
        QVERIFY(QMetaObject::invokeMethod(list, "forceLayout"));
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-chat-older-loading")).isEmpty());
        // The row the reader looks at: the list holds it while the reader is away from the newest end.
        const QPointer<QQuickItem> held = chatRows->property("heldRow").value<QQuickItem *>();
        QVERIFY2(held != nullptr, "the list holds no row while the reader is up in the history");
        const qreal heldTop = sceneTop(held);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > loaded, kNetwork);
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 5000);
        QVERIFY(held != nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(sceneTop(held) - heldTop) <= 1.0,
            qPrintable(QStringLiteral("the reader's row moved from %1 to %2").arg(heldTop).arg(sceneTop(held))), 2000);
    }

    // Back on the Messages tab, the private chat with Rova.
    void privateChatWithRova()
    {
        e2e::AppHarness &app = *m_app;
        QVERIFY(app.click(app.visible(QStringLiteral("chatBack"))));
        QTRY_COMPARE_WITH_TIMEOUT(app.services().router().currentPath(), QStringLiteral("/"), 5000);

        QQuickItem *privateRow = app.waitVisible(QStringLiteral("privateRow"), kNetwork);
        QVERIFY2(privateRow != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.click(privateRow));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.services().router().currentPath().startsWith(QLatin1String("/chat/dm/")), kNetwork);
        QVERIFY(app.waitVisible(QStringLiteral("privateBanner"), kNetwork) != nullptr);
        QQuickItem *list = app.waitVisible(QStringLiteral("chatList"), kNetwork);
        QVERIFY2(list != nullptr, qPrintable(app.dumpTree()));

        // Every message in the private chat gets an answer. This one is sent with the send
        // button's accessible press.
        const int before = list->property("count").toInt();
        QVERIFY(app.click(app.waitVisible(QStringLiteral("composerField"))));
        app.typeText(QStringLiteral("hello Rova"));
        QQuickItem *send = app.visible(QStringLiteral("composerSend"));
        QVERIFY(send != nullptr);
        QTRY_VERIFY(send->isEnabled());
        QVERIFY(app.press(send));
        QTRY_VERIFY_WITH_TIMEOUT(typingRowListed(list), kNetwork);
        QVERIFY(app.waitVisible(QStringLiteral("typingRow")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!typingRowListed(list), kNetwork);
        // The text and the answer, each with its row.
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= before + 2, kNetwork);
        QVERIFY(!app.saveScreenshot(QStringLiteral("private-chat")).isEmpty());
    }
};

KELO_TEST_MAIN(TstE2eChat)
#include "tst_e2e_chat.moc"
