// Reminders end to end: asking Rova in the island's group to remind you, the reminder listed on the
// reminders screen, pausing and deleting one (with the confirmation), and the reminder arriving as
// Rova's message and a desktop notification once the devserver's clock has moved on a minute.
#include "app/AppServices.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// A text as the application shows it, in its language.
QString shown(e2e::AppHarness &app, const QString &key, const QVariantMap &values = {})
{
    return app.services().i18n().t(key, values);
}

// The shown items named `name`, in tree order.
QList<QQuickItem *> shownNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (root == nullptr || !root->isVisible()) {
        return out;
    }
    if (root->objectName() == name) {
        out.append(root);
    }
    for (QQuickItem *child : root->childItems()) {
        out.append(shownNamed(child, name));
    }
    return out;
}

} // namespace

class TstE2eReminders : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{true, 300, QStringLiteral("246810"), {}, {"--test-clock-control"}}};
    chat_test::User m_jun;
    QString m_group;

    // Newest group messages as the partner sees them.
    QString messageWithText(const QString &text)
    {
        messaging::ImApi im(*m_jun.http);
        messaging::FetchMessagesOptions page;
        page.limit = 20;
        for (const core::ImMessage &m : kelo::waitFor(im.fetchMessages(m_group, page)).items) {
            if (m.displayPayload && m.displayPayload->value(QStringLiteral("text")).toString().contains(text)) {
                return m.messageId;
            }
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_jun = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        m_group = chat_test::conversationsOf(m_jun).group;
        QVERIFY(!m_group.isEmpty());
    }

    void init() { e2e::failOnQmlWarnings(); }

    void remindMeInOneMinute()
    {
        e2e::AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());

        // In the group, ask Rova twice.
        QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        QVERIFY2(groupRow != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.click(groupRow));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.services().router().currentPath().startsWith(QLatin1String("/chat/group/")), kNetwork);
        QVERIFY2(app.waitVisible(QStringLiteral("chatList"), kNetwork) != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.click(app.waitVisible(QStringLiteral("composerField"), kNetwork)));
        app.typeText(QStringLiteral("Rova, remind me every day at 8:00 to water the plants"));
        app.pressKey(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            !messageWithText(QStringLiteral("every day at 08:00: water the plants")).isEmpty(), kNetwork);
        app.typeText(QStringLiteral("Rova, remind me in one minute to stretch"));
        app.pressKey(Qt::Key_Return);
        QString confirmation;
        QTRY_VERIFY_WITH_TIMEOUT(!(confirmation = messageWithText(QStringLiteral(": stretch"))).isEmpty(), kNetwork);
        QVERIFY(app.waitVisible(QStringLiteral("messageRow-") + confirmation, kNetwork) != nullptr);

        // Both are listed, newest last, each "schedule · by Mika" with the creator's actions. (The chat
        // is left first: an open chat reads its new messages, which would raise no notification.)
        app.services().router().back();
        app.services().router().push(QStringLiteral("/reminders/") + m_group);
        QVERIFY2(app.waitVisible(QStringLiteral("remindersScreen"), kNetwork), qPrintable(app.dumpTree()));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownNamed(app.window()->contentItem(), QStringLiteral("reminderRow")).size(), 2, kNetwork);
        const auto lines = shownNamed(app.window()->contentItem(), QStringLiteral("reminderLine"));
        const QString byMika = QStringLiteral(" · ")
            + shown(app, QStringLiteral("reminder.byCreator"), {{QStringLiteral("name"), QStringLiteral("Mika")}});
        QCOMPARE(textOf(lines.at(0)),
            shown(app, QStringLiteral("reminder.scheduleDaily"), {{QStringLiteral("time"), QStringLiteral("08:00")}})
                + byMika);
        QVERIFY2(textOf(lines.at(1)).endsWith(byMika), qPrintable(textOf(lines.at(1))));
        QCOMPARE(shownNamed(app.window()->contentItem(), QStringLiteral("reminderToggle")).size(), 2);
        QVERIFY(!app.saveScreenshot(QStringLiteral("reminders-list")).isEmpty());

        // Pause the daily one (through its accessible press action), then delete it after the question.
        QQuickItem *daily = shownNamed(app.window()->contentItem(), QStringLiteral("reminderRow")).at(0);
        QVERIFY(app.press(e2e::AppHarness::visibleIn(daily, QStringLiteral("reminderToggle"))));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("reminderPausedBadge")) != nullptr, kNetwork);
        daily = shownNamed(app.window()->contentItem(), QStringLiteral("reminderRow")).at(0);
        QCOMPARE(textOf(e2e::AppHarness::visibleIn(daily, QStringLiteral("reminderToggle"))),
            shown(app, QStringLiteral("reminder.resume")));
        QVERIFY(app.press(e2e::AppHarness::visibleIn(daily, QStringLiteral("reminderDelete"))));
        QQuickItem *headline = app.waitVisible(QStringLiteral("alertHeadline"));
        QVERIFY(headline != nullptr);
        QCOMPARE(textOf(headline), shown(app, QStringLiteral("reminder.deleteConfirmTitle")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("reminders-delete-confirm")).isEmpty());
        QVERIFY(app.press(app.visible(QStringLiteral("alertButton1"))));
        QTRY_COMPARE_WITH_TIMEOUT(
            shownNamed(app.window()->contentItem(), QStringLiteral("reminderRow")).size(), 1, kNetwork);

        // A minute later (on the devserver's clock) Rova delivers it: a notification while the window is
        // in the background, and the message in the group.
        app.setWindowFocused(false);
        QVERIFY(m_server.advanceClock(61 * 1000));
        QTRY_VERIFY_WITH_TIMEOUT(!app.notifications().isEmpty(), kNetwork);
        QVERIFY2(app.notifications().constLast().body.contains(QStringLiteral("Reminder: stretch")),
            qPrintable(app.notifications().constLast().body));
        QCOMPARE(app.notifications().constLast().tag, m_group);
        app.setWindowFocused(true);

        // The list, opened again, shows it completed.
        app.services().router().back();
        app.services().router().push(QStringLiteral("/reminders/") + m_group);
        QQuickItem *toggle = app.waitVisible(QStringLiteral("remindersCompletedToggle"), kNetwork);
        QVERIFY2(toggle != nullptr, qPrintable(app.dumpTree()));
        QCOMPARE(textOf(toggle), shown(app, QStringLiteral("reminder.completedSection")) + QStringLiteral(" (1)"));
        QVERIFY(app.visible(QStringLiteral("remindersEmpty")) != nullptr);
        QVERIFY(app.press(toggle));
        QQuickItem *doneLine = app.waitVisible(QStringLiteral("reminderCompletedLine"));
        QVERIFY(doneLine != nullptr);
        QVERIFY2(textOf(doneLine).endsWith(byMika) && textOf(doneLine).size() > byMika.size() + 8,
            qPrintable(textOf(doneLine)));
        QVERIFY(!app.saveScreenshot(QStringLiteral("reminders-completed")).isEmpty());

        // In the chat, Rova's reminder is the newest message.
        app.services().router().back();
        QVERIFY(app.click(app.waitVisible(QStringLiteral("groupRow"), kNetwork)));
        QString delivered;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(delivered = messageWithText(QStringLiteral("⏰ Reminder: stretch"))).isEmpty(), kNetwork);
        QVERIFY2(app.waitVisible(QStringLiteral("messageRow-") + delivered, kNetwork) != nullptr,
            qPrintable(app.dumpTree()));
        QVERIFY(!app.saveScreenshot(QStringLiteral("reminders-delivered")).isEmpty());
    }
};

KELO_TEST_MAIN(TstE2eReminders)
#include "tst_e2e_reminders.moc"
