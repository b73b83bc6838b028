// The rows model applies each new input as inserts, removals and changes, so the list keeps its
// place: older pages land at the far end, a new message at the near end, and nothing resets unless
// a message moved.
#include "chat/screen/ChatRowsModel.h"
#include "core/i18n/I18n.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace kelo::chat;
using kelo::core::ImMessage;

namespace {

// The row text is the message's own id. The explicit seq lets a test move a message by changing
// only its seq.
ImMessage text(const QString &id, double seq, const QString &sender = QStringLiteral("p-amy"))
{
    ImMessage m;
    m.messageId = id;
    m.conversationId = QStringLiteral("c1");
    m.conversationSeq = seq;
    m.senderParticipantId = sender;
    m.messageType = QStringLiteral("TEXT");
    m.displayStatus = QStringLiteral("NORMAL");
    m.displayPayload = QJsonObject {{QStringLiteral("text"), id}};
    return m;
}

// This minimal roster has a nameless p-me and a named Amy. No `now` is set because these tests use
// untimed messages.
ChatRowsInput input(const QList<ImMessage> &messages, const QList<PendingEntry> &pending = {})
{
    kelo::core::ImParticipantItem me;
    me.participantId = QStringLiteral("p-me");
    me.participantType = QStringLiteral("USER");
    kelo::core::ImParticipantItem amy;
    amy.participantId = QStringLiteral("p-amy");
    amy.participantType = QStringLiteral("USER");
    amy.displayName = QStringLiteral("Amy");
    ChatRowsInput in;
    in.messages = messages;
    in.pending = pending;
    in.participants = {me, amy};
    in.myParticipantId = QStringLiteral("p-me");
    return in;
}

// Lists row ids from index 0, the near (newest) end, to the far end.
QStringList ids(const ChatRowsModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        out << model.data(model.index(i), ChatRowsModel::RowIdRole).toString();
    }
    return out;
}

// Every structural signal as "+first-last", "-first-last", "~row" or "reset".
struct ChangeLog {
    QStringList entries;
    // For dataChanged, only the first changed row is logged.
    explicit ChangeLog(ChatRowsModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            entries << QStringLiteral("+%1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            entries << QStringLiteral("-%1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &from, const QModelIndex &) { entries << QStringLiteral("~%1").arg(from.row()); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { entries << QStringLiteral("reset"); });
    }
    // Returns and clears the log, so each check sees only the signals since the previous take().
    QStringList take() { return std::exchange(entries, {}); }
};

} // namespace

class TestChatRowsModel : public QObject {
    Q_OBJECT

private:
    kelo::i18n::I18n m_i18n {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};

private slots:
    void newestFirstWithTypingRowAtTheNearEnd()
    {
        ChatRowsModel model;
        // The tester checks the model's consistency after every change and reports failures
        // through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setI18n(&m_i18n);
        model.setInput(input({text("a", 1), text("b", 2)}));
        QCOMPARE(ids(model), (QStringList {"b", "a"}));
        QCOMPARE(model.newestRowId(), QStringLiteral("b"));

        ChangeLog log(model);
        QSignalSpy newest(&model, &ChatRowsModel::newestRowIdChanged);
        // The typing row is inserted at row 0 with id __typing__. It is not a message, so
        // newestRowId stays "b" and emits nothing.
        model.setAgentTyping(true);
        QCOMPARE(ids(model), (QStringList {"__typing__", "b", "a"}));
        QCOMPARE(log.take(), QStringList {"+0-0"});
        QCOMPARE(model.data(model.index(0), ChatRowsModel::KindRole).toString(), QStringLiteral("typing"));
        QCOMPARE(model.newestRowId(), QStringLiteral("b"));
        QCOMPARE(newest.count(), 0);

        // c goes in below the typing row as a single insert at row 1, and newestRowId changes
        // once.
        model.setInput(input({text("a", 1), text("b", 2), text("c", 3)}));
        QCOMPARE(ids(model), (QStringList {"__typing__", "c", "b", "a"}));
        QCOMPARE(log.take(), QStringList {"+1-1"});
        QCOMPARE(newest.count(), 1);
        model.setAgentTyping(false);
        QCOMPARE(log.take(), QStringList {"-0-0"});
    }

    // The newer messages c and d keep rows 0–1, so the older page a, b arrives as a single insert
    // at rows 2–3 and newest does not change.
    void olderPageLandsAtTheFarEnd()
    {
        ChatRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setI18n(&m_i18n);
        model.setInput(input({text("c", 3), text("d", 4)}));
        ChangeLog log(model);
        QSignalSpy newest(&model, &ChatRowsModel::newestRowIdChanged);
        model.setInput(input({text("a", 1), text("b", 2), text("c", 3), text("d", 4)}));
        QCOMPARE(ids(model), (QStringList {"d", "c", "b", "a"}));
        QCOMPARE(log.take(), QStringList {"+2-3"});
        QCOMPARE(newest.count(), 0);
    }

    void acceptedMessageReplacesItsPendingRow()
    {
        ChatRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setI18n(&m_i18n);
        // This aggregate init sets kind, clientMessageId and text.
        PendingEntry pending {QStringLiteral("text"), QStringLiteral("cm-1"), QStringLiteral("hi")};
        model.setInput(input({text("a", 1)}, {pending}));
        QCOMPARE(ids(model), (QStringList {"cm-1", "a"}));
        ChangeLog log(model);
        // The accepted message has a different id from the pending row, so the row is removed and
        // re-inserted rather than updated.
        model.setInput(input({text("a", 1), text("m-1", 2, QStringLiteral("p-me"))}));
        QCOMPARE(ids(model), (QStringList {"m-1", "a"}));
        QCOMPARE(log.take(), (QStringList {"-0-0", "+0-0"}));
    }

    void changesAreUpdatesAndRecallSwapsTheKind()
    {
        ChatRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setI18n(&m_i18n);
        model.setInput(input({text("a", 1), text("b", 2)}));
        ChangeLog log(model);

        ImMessage edited = text("a", 1);
        edited.displayPayload = QJsonObject {{QStringLiteral("text"), QStringLiteral("edited")}};
        // a is the older message and sits at row 1. An edit with the same id and kind is a
        // dataChanged on that row alone.
        model.setInput(input({edited, text("b", 2)}));
        QCOMPARE(log.take(), QStringList {"~1"});
        QCOMPARE(model.data(model.index(1), ChatRowsModel::RowRole).toMap().value("text").toString(),
            QStringLiteral("edited"));

        // Identical input emits no signals at all.
        model.setInput(input({edited, text("b", 2)}));
        QCOMPARE(log.take(), QStringList {});

        ImMessage recalled = text("b", 2);
        recalled.displayStatus = QStringLiteral("RECALLED");
        // The recall changes b's kind to system, so the row is removed and re-inserted at row 0
        // instead of updated.
        model.setInput(input({edited, recalled}));
        QCOMPARE(log.take(), (QStringList {"-0-0", "+0-0"}));
        QCOMPARE(model.data(model.index(0), ChatRowsModel::KindRole).toString(), QStringLiteral("system"));
        QCOMPARE(model.data(model.index(0), ChatRowsModel::RowRole).toMap().value("text").toString(),
            QStringLiteral("Amy recalled a message"));
    }

    void aMovedMessageResets()
    {
        ChatRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setI18n(&m_i18n);
        model.setInput(input({text("a", 1), text("b", 2), text("c", 3)}));
        ChangeLog log(model);
        // a jumps from seq 1 to seq 4, which reorders existing rows. The model answers with one
        // reset, not with moves.
        model.setInput(input({text("b", 2), text("c", 3), text("a", 4)}));
        QCOMPARE(ids(model), (QStringList {"a", "c", "b"}));
        QCOMPARE(log.take(), QStringList {"reset"});
    }

    void privateChatLeavesOthersOut()
    {
        ChatRowsModel model;
        model.setI18n(&m_i18n);
        model.setInput(input({text("a", 1), text("b", 2, QStringLiteral("p-me"))}));
        QCOMPARE(model.messageCount(), 2);
        // Private mode drops Amy's row, and messageCount counts only the rows that remain (2
        // becomes 1).
        model.setPrivateChat(true);
        QCOMPARE(ids(model), QStringList {"b"});
        QCOMPARE(model.messageCount(), 1);
    }

    void cardRowsHaveTheirOwnKind()
    {
        ChatRowsModel model;
        model.setI18n(&m_i18n);
        ImMessage card = text("k", 1, QStringLiteral("p-amy"));
        card.messageType = QStringLiteral("CARD");
        card.displayPayload = QJsonObject {{QStringLiteral("schema"), QStringLiteral("kelo.card.message.v1")},
            {QStringLiteral("card"),
                QJsonObject {{QStringLiteral("type"), QStringLiteral("onboarding.choice_list")},
                    {QStringLiteral("data"), QJsonObject {{QStringLiteral("title"), QStringLiteral("Hello")}}}}}};
        // A card message gets its own "card" kind, and RowRole exposes its nested card.data map to
        // the view.
        model.setInput(input({card}));
        QCOMPARE(model.data(model.index(0), ChatRowsModel::KindRole).toString(), QStringLiteral("card"));
        const QVariantMap row = model.data(model.index(0), ChatRowsModel::RowRole).toMap();
        QCOMPARE(row.value("card").toMap().value("data").toMap().value("title").toString(), QStringLiteral("Hello"));
    }
};

QTEST_GUILESS_MAIN(TestChatRowsModel)
#include "tst_chat_rows_model.moc"
