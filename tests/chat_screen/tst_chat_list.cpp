// The chat list as the screen draws it: it opens at the newest message, follows new messages only
// while the reader is near them, keeps what the reader sees when an older page lands, and asks for
// older pages near the oldest end, once per drag after a failure.
#include "chat/screen/ChatRowsModel.h"
#include "core/i18n/I18n.h"

#include <QAccessible>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kelo_ChatScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using namespace kelo::chat;
using kelo::core::ImMessage;

namespace {

ImMessage text(int seq)
{
    ImMessage m;
    m.messageId = QStringLiteral("m%1").arg(seq);
    m.conversationId = QStringLiteral("c1");
    m.conversationSeq = seq;
    m.senderParticipantId = seq % 2 ? QStringLiteral("p-amy") : QStringLiteral("p-me");
    m.messageType = QStringLiteral("TEXT");
    m.displayStatus = QStringLiteral("NORMAL");
    m.displayPayload = QJsonObject {{QStringLiteral("text"), QStringLiteral("Message number %1").arg(seq)}};
    return m;
}

ChatRowsInput range(int first, int last)
{
    ChatRowsInput in;
    kelo::core::ImParticipantItem me;
    me.participantId = QStringLiteral("p-me");
    me.participantType = QStringLiteral("USER");
    kelo::core::ImParticipantItem amy;
    amy.participantId = QStringLiteral("p-amy");
    amy.participantType = QStringLiteral("USER");
    amy.displayName = QStringLiteral("Amy");
    in.participants = {me, amy};
    in.myParticipantId = QStringLiteral("p-me");
    for (int seq = first; seq <= last; ++seq) {
        in.messages.append(text(seq));
    }
    return in;
}

// Delegates are children of the view's content item, not QObject children of the view.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

class TestChatList : public QObject {
    Q_OBJECT

private:
    kelo::i18n::I18n m_i18n {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<ChatRowsModel> m_model;
    QQuickItem *m_list = nullptr; // the ChatMessageList
    QQuickItem *m_view = nullptr; // its ListView

    double fromNewest() const { return m_list->property("distanceFromNewest").toDouble(); }
    double fromOldest() const { return m_list->property("distanceFromOldest").toDouble(); }
    void scrollBy(double dy)
    {
        m_view->setProperty("contentY", m_view->property("contentY").toDouble() + dy);
        QTest::qWait(30);
    }
    QQuickItem *row(const QString &id) const { return findItem(m_view, QStringLiteral("messageRow-") + id); }
    double sceneY(const QString &id) const { return row(id)->mapToScene(QPointF(0, 0)).y(); }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        m_model = std::make_unique<ChatRowsModel>();
        m_model->setI18n(&m_i18n);
        m_model->setInput(range(101, 160));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\n"
                          "import Kelo.ChatScreen\n"
                          "Window {\n"
                          "    id: win\n"
                          "    width: 400; height: 600; visible: true\n"
                          "    required property ChatRowsModel rows\n"
                          "    property alias list: chatList\n"
                          "    ChatMessageList { id: chatList; anchors.fill: parent; rows: win.rows;"
                          " ready: true; hasMoreOlder: true }\n"
                          "}\n",
            QUrl(QStringLiteral("qrc:/test/ListWindow.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_root.reset(
            component.createWithInitialProperties({{QStringLiteral("rows"), QVariant::fromValue(m_model.get())}}));
        QVERIFY(m_root);
        auto *window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_list = m_root->property("list").value<QQuickItem *>();
        m_view = m_list->findChild<QQuickItem *>(QStringLiteral("chatList"));
        QVERIFY(m_view);
    }

    void cleanup()
    {
        m_root.reset();
        m_engine.reset();
        m_model.reset();
    }

    void opensAtTheNewestMessage()
    {
        QTRY_VERIFY(row(QStringLiteral("m160")) != nullptr);
        QTRY_VERIFY2(qAbs(fromNewest()) < 1,
            qPrintable(QStringLiteral("from newest %1, contentY %2 originY %3 contentHeight %4 height %5")
                           .arg(fromNewest())
                           .arg(m_view->property("contentY").toDouble())
                           .arg(m_view->property("originY").toDouble())
                           .arg(m_view->property("contentHeight").toDouble())
                           .arg(m_view->height())));
        QVERIFY(row(QStringLiteral("m160"))->isVisible());
    }

    void followsNewMessagesOnlyNearTheNewestEnd()
    {
        QTRY_VERIFY(qAbs(fromNewest()) < 1);
        // Near the newest end (50 points up): a new message scrolls into view.
        scrollBy(-50);
        QVERIFY(fromNewest() > 40);
        m_model->setInput(range(101, 161));
        QTRY_VERIFY(row(QStringLiteral("m161")) != nullptr);
        QTRY_VERIFY2(qAbs(fromNewest()) < 1, qPrintable(QString::number(fromNewest())));
        QTest::qWait(300); // the scroll animation ends

        // Reading 200 points up: the next message does not move what the reader sees.
        scrollBy(-200);
        const double reading = sceneY(QStringLiteral("m158"));
        m_model->setInput(range(101, 162));
        QTest::qWait(400);
        QCOMPARE(sceneY(QStringLiteral("m158")), reading);
        QVERIFY(fromNewest() > 150);
    }

    // A row below the reader that grows (an edited text, a picture that loads) leaves the rows the
    // reader looks at where they are.
    void aRowGrowingBelowTheReaderDoesNotMoveIt()
    {
        QTRY_VERIFY(qAbs(fromNewest()) < 1);
        scrollBy(-200);
        const double reading = sceneY(QStringLiteral("m156"));
        ChatRowsInput grown = range(101, 160);
        grown.messages.last().displayPayload = QJsonObject {{QStringLiteral("text"),
            QStringLiteral("A much longer message that wraps over several lines of the bubble, so "
                           "that its row grows by a good many points at once.")}};
        m_model->setInput(grown);
        QTest::qWait(200);
        QVERIFY(row(QStringLiteral("m160"))->height() > 60);
        QCOMPARE(sceneY(QStringLiteral("m156")), reading);
    }

    void olderPagesKeepTheReadersPlace()
    {
        QSignalSpy asked(m_list, SIGNAL(loadOlderRequested()));
        QTRY_VERIFY(qAbs(fromNewest()) < 1);
        // Far from the oldest end nothing is asked for.
        QVERIFY(fromOldest() > 0.3 * m_view->height());
        QCOMPARE(asked.count(), 0);
        for (int guard = 0; fromOldest() > 0.3 * m_view->height() + 50; ++guard) {
            QVERIFY2(guard < 200,
                qPrintable(QStringLiteral("contentY %1 originY %2 from oldest %3")
                               .arg(m_view->property("contentY").toDouble())
                               .arg(m_view->property("originY").toDouble())
                               .arg(fromOldest())));
            scrollBy(-60);
        }
        QCOMPARE(asked.count(), 0);
        scrollBy(-60);
        QTRY_VERIFY(asked.count() >= 1);

        // The page lands above: the rows in view stay put.
        m_list->setProperty("loadingOlder", true);
        const QString watched = QStringLiteral("m103");
        QVERIFY(row(watched));
        const double before = sceneY(watched);
        m_model->setInput(range(1, 160));
        m_list->setProperty("loadingOlder", false);
        QTest::qWait(300);
        QCOMPARE(sceneY(watched), before);
        QVERIFY(fromOldest() > 0.3 * m_view->height());
    }

    void aFailedPageIsNotAskedAgainUntilTheNextDrag()
    {
        QSignalSpy asked(m_list, SIGNAL(loadOlderRequested()));
        m_view->setProperty("contentY", m_view->property("originY"));
        QTRY_VERIFY(asked.count() >= 1);
        QMetaObject::invokeMethod(m_list, "olderPageFailed");
        const int afterFailure = asked.count();
        scrollBy(10);
        scrollBy(-10);
        m_view->setProperty("contentY", m_view->property("originY"));
        QTest::qWait(50);
        QCOMPARE(asked.count(), afterFailure);
        // A drag clears the latch: the oldest end reached again asks again (the drag itself may end
        // there or, as the view learns the heights of the rows it creates, a little below it).
        auto *window = qobject_cast<QQuickWindow *>(m_root.get());
        QPoint at(200, 300);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 8; ++i) {
            at += QPoint(0, 12);
            QTest::mouseMove(window, at, 16);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(!m_view->property("moving").toBool());
        m_view->setProperty("contentY", m_view->property("originY"));
        QTRY_VERIFY(asked.count() > afterFailure);
    }

    // The view keeps delegates it scrolled past in a pool for reuse, each still holding the message
    // it last showed. A screen reader (and a lookup by name) must find only the rows the view shows.
    void aParkedRowIsNotReportedToScreenReaders()
    {
        QTRY_VERIFY(qAbs(fromNewest()) < 1);
        auto *contentItem = m_view->property("contentItem").value<QQuickItem *>();
        QVERIFY(contentItem);
        int parkedSeen = 0;
        for (int step = 0; step < 12 && fromOldest() > 1; ++step) {
            scrollBy(-250);
            QSet<QQuickItem *> inUse; // the delegates the view holds for a row
            const int count = m_view->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QQuickItem *delegate = nullptr;
                QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, i));
                if (delegate) {
                    inUse.insert(delegate);
                }
            }
            for (QQuickItem *delegate : contentItem->childItems()) {
                if (inUse.contains(delegate)) {
                    continue;
                }
                QQuickItem *row = nullptr;
                for (QQuickItem *child : delegate->childItems()) {
                    if (child->objectName().startsWith(QLatin1String("messageRow-"))) {
                        row = child;
                    }
                }
                if (row == nullptr) {
                    continue;
                }
                ++parkedSeen;
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
                QVERIFY(accessible);
                QVERIFY2(accessible->state().invisible,
                    qPrintable(row->objectName() + QStringLiteral(" is parked and reported as shown")));
                QVERIFY2(!row->isVisible(), qPrintable(row->objectName()));
            }
        }
        QVERIFY2(parkedSeen > 0, "the view parked no row while scrolling: nothing was checked");
    }
};

QTEST_MAIN(TestChatList)
#include "tst_chat_list.moc"
