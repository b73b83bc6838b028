// The whole application composing in an island's group against a devserver, driven the way a
// screen reader drives it (accessible press actions) and from the keyboard: mentioning Rova from the
// picker (Rova answers), pasting a picture and sending it with a caption, quoting the partner's
// message from its menu, and recalling a message within two minutes.
#include "app/AppServices.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;
constexpr int kAgentDelayMs = 800;

QString textOf(const core::ImMessage &message)
{
    return message.displayPayload ? message.displayPayload->value(QStringLiteral("text")).toString() : QString();
}

// The shown items under `item` (itself included) named `name`.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item == nullptr || !item->isVisible()) {
        return;
    }
    if (item->objectName() == name) {
        out.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collectShown(child, name, out);
    }
}

// The rows named `name` that the open chat list holds now. A delegate the list has parked in its
// reuse pool keeps drawing its last row, "visible" but culled, so only the list's own delegates
// (itemAtIndex) are searched.
QList<QQuickItem *> inChatList(e2e::AppHarness &app, const QString &name)
{
    QList<QQuickItem *> found;
    QObject *list = app.visible(QStringLiteral("chatList"));
    const int count = list ? list->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, i));
        collectShown(delegate, name, found);
    }
    return found;
}

// Empty when a screen reader can find `item` and press it: shown, named, with a role, and offering
// the press action; else what is missing.
QString pressableProblem(QQuickItem *item, QAccessible::Role role)
{
    if (item == nullptr) {
        return QStringLiteral("not shown");
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    if (accessible == nullptr) {
        return QStringLiteral("no accessible interface");
    }
    QStringList problems;
    if (accessible->text(QAccessible::Name).trimmed().isEmpty()) {
        problems << QStringLiteral("no name");
    }
    if (accessible->role() != role) {
        problems << QStringLiteral("role %1 instead of %2").arg(int(accessible->role())).arg(int(role));
    }
    if (accessible->state().invisible) {
        problems << QStringLiteral("hidden from a screen reader");
    }
    QAccessibleActionInterface *actions = accessible->actionInterface();
    if (role != QAccessible::EditableText
        && (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))) {
        problems << QStringLiteral("no press action");
    }
    return problems.join(QStringLiteral(", "));
}

} // namespace

class TstE2eComposer : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{true, kAgentDelayMs, QStringLiteral("246810"), {}, {}}};
    chat_test::User m_jun;
    std::unique_ptr<chat_test::Sender> m_junHand;
    QString m_group;
    std::unique_ptr<e2e::AppHarness> m_app;

    // The newest messages of the group as the partner sees them, oldest first.
    QList<core::ImMessage> newestInGroup(int count = 12)
    {
        messaging::ImApi im(*m_jun.http);
        messaging::FetchMessagesOptions page;
        page.limit = count;
        return kelo::waitFor(im.fetchMessages(m_group, page)).items;
    }
    // The newest message of the group whose text is `text`, or an empty one.
    core::ImMessage withText(const QString &text)
    {
        const auto items = newestInGroup();
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            if (textOf(*it) == text) {
                return *it;
            }
        }
        return {};
    }

    // The newest texts of the group, for a failure's message.
    QString newestTexts()
    {
        QStringList texts;
        for (const auto &message : newestInGroup()) {
            texts << message.messageType + QLatin1Char(':') + textOf(message);
        }
        return texts.join(QStringLiteral(" | "));
    }

    QQuickItem *field() { return m_app->waitVisible(QStringLiteral("composerField")); }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_jun = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        m_group = chat_test::conversationsOf(m_jun).group;
        QVERIFY(!m_group.isEmpty());
        m_junHand = std::make_unique<chat_test::Sender>(m_jun);

        m_app = std::make_unique<e2e::AppHarness>();
        QCOMPARE(m_app->start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(m_app->signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
        QQuickItem *groupRow = m_app->waitVisible(QStringLiteral("groupRow"), kNetwork);
        QVERIFY2(groupRow != nullptr, qPrintable(m_app->dumpTree()));
        QVERIFY(m_app->click(groupRow));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_app->services().router().currentPath(), QStringLiteral("/chat/group/") + m_group, 5000);
        QVERIFY2(m_app->waitVisible(QStringLiteral("chatList"), kNetwork) != nullptr, qPrintable(m_app->dumpTree()));
        QTRY_VERIFY_WITH_TIMEOUT(field() != nullptr && field()->isEnabled(), kNetwork);
    }

    void init() { e2e::failOnQmlWarnings(); }
    void cleanupTestCase() { m_app.reset(); }

    // Typing "@" opens the picker; choosing Rova inserts the name; Rova answers the message.
    void mentionRova()
    {
        e2e::AppHarness &app = *m_app;
        QVERIFY(app.click(field()));
        app.typeText(QStringLiteral("@"));
        QQuickItem *rova = app.waitVisible(QStringLiteral("mention-Rova"));
        QVERIFY2(rova != nullptr, qPrintable(app.dumpTree()));
        QCOMPARE(e2e::AppHarness::accessibleText(rova), QStringLiteral("Rova"));
        QVERIFY(!app.saveScreenshot(QStringLiteral("composer-mention-picker")).isEmpty());
        QVERIFY(app.press(rova));
        QTRY_COMPARE(field()->property("text").toString(), QStringLiteral("@Rova "));
        QTRY_VERIFY(field()->hasActiveFocus());

        // One backspace right after the mention removes all of it; the picker can bring it back.
        app.pressKey(Qt::Key_Backspace);
        QCOMPARE(field()->property("text").toString(), QString());
        app.typeText(QStringLiteral("@"));
        QVERIFY(app.press(app.waitVisible(QStringLiteral("mention-Rova"))));
        QTRY_COMPARE(field()->property("text").toString(), QStringLiteral("@Rova "));
        QTRY_VERIFY(field()->hasActiveFocus()); // the picker hands the focus back on the next turn
        app.typeText(QStringLiteral("are you there"));
        QVERIFY(app.press(app.visible(QStringLiteral("composerSend"))));
        QTRY_COMPARE(field()->property("text").toString(), QString());

        core::ImMessage mine;
        QTRY_VERIFY2_WITH_TIMEOUT(!(mine = withText(QStringLiteral("@Rova are you there"))).messageId.isEmpty(),
            qPrintable(newestTexts()), kNetwork);
        // Rova's answer comes after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto &message : newestInGroup()) {
                    if (message.conversationSeq > mine.conversationSeq
                        && textOf(message).contains(QStringLiteral("are you there"))
                        && message.senderParticipantId != mine.senderParticipantId) {
                        return true;
                    }
                }
                return false;
            }(),
            kNetwork);
    }

    // Every control of the composer, in each of its states, is found by a screen reader by its name
    // and role and works through the press action.
    void everyControlIsReachableByAScreenReader()
    {
        e2e::AppHarness &app = *m_app;
        auto check = [&app](const QString &name, QAccessible::Role role) {
            const QString problem = pressableProblem(app.waitVisible(name), role);
            return problem.isEmpty() ? QString() : name + QStringLiteral(": ") + problem;
        };
        QStringList problems;
        problems << check(QStringLiteral("composerField"), QAccessible::EditableText)
                 << check(QStringLiteral("composerVoiceToggle"), QAccessible::Button)
                 << check(QStringLiteral("composerAttachToggle"), QAccessible::Button)
                 << check(QStringLiteral("composerSend"), QAccessible::Button);

        // The attachment panel, opened and closed by the press action.
        QVERIFY(app.press(app.visible(QStringLiteral("composerAttachToggle"))));
        problems << check(QStringLiteral("attachAlbum"), QAccessible::Button);
        QVERIFY(app.press(app.visible(QStringLiteral("composerAttachToggle"))));
        QTRY_VERIFY(app.visible(QStringLiteral("attachAlbum")) == nullptr);

        // Voice mode: the hold-to-talk button, then back to the field.
        QVERIFY(app.press(app.visible(QStringLiteral("composerVoiceToggle"))));
        problems << check(QStringLiteral("voiceHoldButton"), QAccessible::Button);
        QVERIFY(app.press(app.visible(QStringLiteral("composerVoiceToggle"))));
        QVERIFY(app.waitVisible(QStringLiteral("composerField")) != nullptr);

        // The mention picker: its close button and its rows.
        QVERIFY(app.click(field()));
        app.typeText(QStringLiteral("@"));
        problems << check(QStringLiteral("mentionPickerClose"), QAccessible::Button)
                 << check(QStringLiteral("mention-Rova"), QAccessible::Button);
        QVERIFY(app.press(app.visible(QStringLiteral("mentionPickerClose"))));
        QTRY_VERIFY(app.visible(QStringLiteral("mentionPicker")) == nullptr);
        QTRY_VERIFY(field()->hasActiveFocus()); // the closed picker hands the focus back
        app.pressKey(Qt::Key_Backspace);
        QTRY_COMPARE(field()->property("text").toString(), QString());

        // A picture in the grid: pressing it and removing it.
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 80));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(app.click(field()));
        QTest::keyClick(app.window(), Qt::Key_V, Qt::ControlModifier);
        problems << check(QStringLiteral("composerImagePress0"), QAccessible::Button)
                 << check(QStringLiteral("composerImageRemove0"), QAccessible::Button);
        QVERIFY(app.press(app.visible(QStringLiteral("composerImageRemove0"))));
        QTRY_VERIFY(app.visible(QStringLiteral("composerImage0")) == nullptr);

        problems.removeAll(QString());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // A picture on the clipboard, pasted with Ctrl+V, uploads in the grid and leaves with a caption.
    void pasteAPictureAndSendItWithText()
    {
        e2e::AppHarness &app = *m_app;
        QImage picture(360, 240, QImage::Format_RGB32);
        picture.fill(QColor(90, 160, 210));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(app.click(field()));
        QTest::keyClick(app.window(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem *thumb = app.waitVisible(QStringLiteral("composerImage0"));
        QVERIFY2(thumb != nullptr, qPrintable(app.dumpTree()));
        QCOMPARE(field()->property("text").toString(), QString()); // the paste brought no text
        QTRY_VERIFY_WITH_TIMEOUT(
            e2e::AppHarness::visibleIn(thumb, QStringLiteral("composerImageVeil")) == nullptr, kNetwork);
        app.typeText(QStringLiteral("the bay from the ferry"));
        QVERIFY(!app.saveScreenshot(QStringLiteral("composer-image-ready")).isEmpty());
        QVERIFY(app.press(app.visible(QStringLiteral("composerSend"))));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("composerImage0")) == nullptr, kNetwork);

        core::ImMessage caption;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(caption = withText(QStringLiteral("the bay from the ferry"))).messageId.isEmpty(), kNetwork);
        const auto items = newestInGroup();
        bool imageBefore = false;
        for (const auto &message : items) {
            if (message.messageType == QLatin1String("IMAGE")
                && message.conversationSeq == caption.conversationSeq - 1) {
                imageBefore = true;
            }
        }
        QVERIFY2(imageBefore, "the picture went out right before its caption");
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("messageRow-") + caption.messageId) != nullptr, kNetwork);
    }

    // The partner's message, quoted from its menu (opened by the screen reader's press); the next
    // text carries the quote.
    void quoteFromTheMenu()
    {
        e2e::AppHarness &app = *m_app;
        const core::ImMessage fromJun = m_junHand->send(m_group, QStringLiteral("Jun: pick me up at six"));
        QQuickItem *row = app.waitVisible(QStringLiteral("messageRow-") + fromJun.messageId, kNetwork);
        QVERIFY2(row != nullptr, qPrintable(app.dumpTree()));
        // Rova's answer to it clears the typing row (nothing of it is left for a screen reader).
        QTRY_VERIFY_WITH_TIMEOUT(inChatList(app, QStringLiteral("typingRow")).isEmpty(), kNetwork);
        QVERIFY(app.press(row));
        QQuickItem *quote = app.waitVisible(QStringLiteral("menu-quote"));
        QVERIFY2(quote != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.visible(QStringLiteral("menu-copy")) != nullptr);
        QVERIFY(app.visible(QStringLiteral("menu-recall")) == nullptr); // not mine
        QCOMPARE(e2e::AppHarness::accessibleText(quote), i18n::I18n(nullptr).t(QStringLiteral("chat.actionQuote")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("message-menu")).isEmpty());
        QVERIFY(app.press(quote));
        QTRY_VERIFY(app.visible(QStringLiteral("messageActionMenu")) == nullptr);
        QVERIFY(app.waitVisible(QStringLiteral("composerQuote")) != nullptr);
        QVERIFY(!app.saveScreenshot(QStringLiteral("composer-quote")).isEmpty());

        QTRY_VERIFY(field()->hasActiveFocus());
        app.typeText(QStringLiteral("see you then"));
        app.pressKey(Qt::Key_Return);
        QTRY_VERIFY(app.visible(QStringLiteral("composerQuote")) == nullptr);
        core::ImMessage reply;
        QTRY_VERIFY_WITH_TIMEOUT(!(reply = withText(QStringLiteral("see you then"))).messageId.isEmpty(), kNetwork);
        QCOMPARE(reply.quotedMessageId.value_or(QString()), fromJun.messageId);
    }

    // My text of a moment ago, recalled from its menu after the confirmation.
    void recallWithinTwoMinutes()
    {
        e2e::AppHarness &app = *m_app;
        const core::ImMessage mine = withText(QStringLiteral("see you then"));
        QVERIFY(!mine.messageId.isEmpty());
        QQuickItem *row = app.waitVisible(QStringLiteral("messageRow-") + mine.messageId, kNetwork);
        QVERIFY2(row != nullptr, qPrintable(app.dumpTree()));
        // From the keyboard this time: the message takes focus and Shift+F10 opens its menu.
        row->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window(), Qt::Key_F10, Qt::ShiftModifier);
        QQuickItem *recall = app.waitVisible(QStringLiteral("menu-recall"));
        QVERIFY2(recall != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.visible(QStringLiteral("menu-copy")) != nullptr);
        QVERIFY(app.visible(QStringLiteral("menu-quote")) != nullptr);
        QVERIFY(app.press(recall));
        QQuickItem *confirm = app.waitVisible(QStringLiteral("alertButton1"));
        QVERIFY2(confirm != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.press(confirm));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto &message : newestInGroup()) {
                    if (message.messageId == mine.messageId) {
                        return message.displayStatus == QLatin1String("RECALLED");
                    }
                }
                return false;
            }(),
            kNetwork);
        // The row turns into the "You recalled a message" line.
        const bool rowLeft = QTest::qWaitFor(
            [&] { return inChatList(app, QStringLiteral("messageRow-") + mine.messageId).isEmpty(); }, kNetwork);
        QVERIFY2(rowLeft, "the recalled message's bubble is still found");
        // What a screen reader finds instead: the "You recalled a message" line, on screen.
        const QString recalledText = i18n::I18n(nullptr).t(QStringLiteral("chat.recalledByMe"));
        QStringList systemLines;
        const bool recalledShown = QTest::qWaitFor(
            [&] {
                const QList<QQuickItem *> rows = inChatList(app, QStringLiteral("systemRow"));
                systemLines.clear();
                for (QQuickItem *each : std::as_const(rows)) {
                    systemLines << e2e::AppHarness::accessibleText(each)
                            + (e2e::AppHarness::accessiblyShown(each) ? QString() : QStringLiteral(" (hidden)"));
                }
                return systemLines.contains(recalledText);
            },
            kNetwork);
        QVERIFY2(recalledShown, qPrintable(systemLines.join(QStringLiteral(" | "))));
        QVERIFY(!app.saveScreenshot(QStringLiteral("composer-recalled")).isEmpty());
    }
};

KELO_TEST_MAIN(TstE2eComposer)
#include "tst_e2e_composer.moc"
