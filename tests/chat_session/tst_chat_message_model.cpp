// The chat's list model applying the records that changed (inserts and changed rows only, never a
// reset), and the model following the message cache the way an open chat does: after every cache
// action its rows equal what the cache says the chat shows.
#include "messaging/chat/ChatMessageModel.h"
#include "messaging/chat/MessageCacheStore.h"
#include "tests/messaging/MessageFixtures.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <functional>

using namespace kelo::messaging;
using test_support::textMessage;

using CacheStep = std::function<void(MessageCacheStore &)>;
// Registers the step type with Qt's metatype system, so a QTest data column can hold a cache
// action and QFETCH can hand it back.
Q_DECLARE_METATYPE(CacheStep)

namespace {

// The one conversation every cache row works on.
const QString C1 = QStringLiteral("c1");

// Forwards to the fixture with the text unchanged; an empty text is passed on as is.
kelo::core::ImMessage msg(const QString &id, double seq, const QString &text = {})
{
    return textMessage(id, seq, text);
}

// Gives a record its recalled form. The status becomes RECALLED and the preview and payload become
// empty. Because the empty preview differs from the id, describe prints such a row as "id@seq:",
// for example "m2@2:" in the recall row below.
kelo::core::ImMessage recalled(kelo::core::ImMessage m)
{
    m.displayStatus = QStringLiteral("RECALLED");
    m.displayTextPreview = QString();
    m.displayPayload = QJsonObject {};
    return m;
}

// Builds a message whose quote points at sourceId and starts as available with a NORMAL source.
// Recomputing quotes after that source is recalled then has something to change in the quoting
// rows.
kelo::core::ImMessage quoting(const QString &id, double seq, const QString &sourceId)
{
    auto m = msg(id, seq);
    kelo::core::ImQuotedMessage quote;
    quote.messageId = sourceId;
    quote.sourceDisplayStatus = QStringLiteral("NORMAL");
    quote.quoteState = QStringLiteral("AVAILABLE");
    quote.contentPreview = QStringLiteral("source text");
    m.quotedMessageId = sourceId;
    m.quotedMessage = quote;
    return m;
}

// "id@seq" per row, with the preview text when it is not the id.
QStringList describe(const MessageList &list)
{
    QStringList out;
    for (const auto &m : list) {
        QString row = QStringLiteral("%1@%2").arg(m.messageId).arg(m.conversationSeq);
        const QString preview = m.displayTextPreview.value_or(QString());
        if (preview != m.messageId) {
            row += QLatin1Char(':') + preview;
        }
        out << row;
    }
    return out;
}

// Every row of `actual` is the same record as the row of `expected` at its place.
bool sameRows(const MessageList &actual, const MessageList &expected)
{
    // Checking the sizes first keeps at() within both lists. After that, each pair goes through
    // the fixtures' sameMessage, which covers more than the id, seq and preview that describe
    // prints.
    if (actual.size() != expected.size()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!sameMessage(actual.at(i), expected.at(i))) {
            return false;
        }
    }
    return true;
}

// The model's change signals as text: "insert 3-4", "remove 0-1", "change 2", "reset".
class SignalLog {
public:
    // Each connection appends one line per signal in emission order. The model is the context
    // object of each connection. A dataChanged over one row prints "change N"; a span prints
    // "change N-M".
    explicit SignalLog(ChatMessageModel &model)
    {
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, &model, [this](const QModelIndex &, int first, int last) {
                seen << QStringLiteral("insert %1-%2").arg(first).arg(last);
            });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved, &model, [this](const QModelIndex &, int first, int last) {
                seen << QStringLiteral("remove %1-%2").arg(first).arg(last);
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged, &model, [this](const QModelIndex &from, const QModelIndex &to) {
                seen << (from.row() == to.row() ? QStringLiteral("change %1").arg(from.row())
                                                : QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()));
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { seen << QStringLiteral("reset"); });
    }
    // The recorded signals, oldest first; tests clear it between steps.
    QStringList seen;
};

} // namespace

class TestChatMessageModel : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the model's rows before, the records handed to applyRecords, and the exact
    // signals expected. In every row, base fills rows 0..2 with c@3, d@4 and e@5.
    void applyRecords_data()
    {
        QTest::addColumn<MessageList>("before");
        QTest::addColumn<MessageList>("records");
        QTest::addColumn<QStringList>("signalsSeen");

        const MessageList base {msg("c", 3), msg("d", 4), msg("e", 5)};

        // Two unsorted records into nothing come out as a single sorted range starting at row 0.
        QTest::newRow("into an empty model")
            << MessageList {} << MessageList {msg("b", 2), msg("a", 1)} << QStringList {"insert 0-1"};
        // f@6 is newer than e@5 in row 2, so it lands at row 3.
        QTest::newRow("a new message at the end") << base << MessageList {msg("f", 6)} << QStringList {"insert 3-3"};
        // b and a are both older than c, so after sorting they form one block at the top, rows
        // 0-1.
        QTest::newRow("an older page, unsorted")
            << base << MessageList {msg("b", 2), msg("a", 1)} << QStringList {"insert 0-1"};
        // The recalled d keeps its id and seq, so it stays in row 1 and only that row's data
        // changes.
        QTest::newRow("a recall: one row changes")
            << base << MessageList {recalled(msg("d", 4))} << QStringList {"change 1"};
        // A record equal to the row already held is dropped without any signal.
        QTest::newRow("an identical record: no signal") << base << MessageList {msg("d", 4)} << QStringList {};
        // d's edit changes row 1, and f and g, both after e, form one range at 3-4. The change is
        // expected before the insert, so the row number still refers to the old layout.
        QTest::newRow("appends and updates an existing row")
            << base << MessageList {msg("f", 6), msg("d", 4, "edited"), msg("g", 7)}
            << QStringList {"change 1", "insert 3-4"};
        // c@3 is identical and silent, d's edit is row 1, and a and b go in at 0-1. The change
        // again comes before the inserts.
        QTest::newRow("a page overlapping the top")
            << base << MessageList {msg("a", 1), msg("b", 2), msg("c", 3), msg("d", 4, "edited")}
            << QStringList {"change 1", "insert 0-1"};
        // Inserted from the bottom up, so each range is a place in the rows as they were then.
        QTest::newRow("both ends and gaps")
            << base << MessageList {msg("f", 6), msg("cc", 3.5), msg("a", 1), msg("dd", 4.5), msg("de", 4.7)}
            << QStringList {"insert 3-3", "insert 2-3", "insert 1-1", "insert 0-0"};
        // x shares seq 4 with d in row 1, so it goes after d, at row 2, not before it.
        QTest::newRow("an equal sequence number goes after the row holding it")
            << base << MessageList {msg("x", 4)} << QStringList {"insert 2-2"};
        // Two records with the same id in one batch give a single row. The expected preview comes
        // from mergeMessages, which keeps the second text.
        QTest::newRow("a duplicate id: the last record wins")
            << base << MessageList {msg("f", 6, "first"), msg("f", 6, "second")} << QStringList {"insert 3-3"};
    }

    // QAbstractItemModelTester checks the model's consistency around every signal the model emits,
    // with failures reported as QtTest failures.
    void applyRecords()
    {
        QFETCH(MessageList, before);
        QFETCH(MessageList, records);
        QFETCH(QStringList, signalsSeen);
        ChatMessageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The initial fill happens before the log exists, so only applyRecords' signals are
        // compared.
        model.sync(before);
        SignalLog log(model);

        // A true result means the records were applied in place, without falling back to the whole
        // list.
        QVERIFY(model.applyRecords(records));
        QCOMPARE(log.seen, signalsSeen);
        // The same rows the merge gives for the same records.
        const MessageList merged = mergeMessages(before, records);
        // describe catches order and text differences readably; sameRows then compares the full
        // records.
        QCOMPARE(describe(model.messages()), describe(merged));
        QVERIFY(sameRows(model.messages(), merged));
        QCOMPARE(model.count(), int(merged.size()));

        // Every row, old or new, is found again by its id: a later change is one changed row.
        for (qsizetype row = 0; row < merged.size(); ++row) {
            // Cleared so each iteration sees only its own signal.
            log.seen.clear();
            // A copy of the merged row with a new preview keeps the same id and seq. It must land
            // on its own row as exactly one change, which proves the model's lookup by id also
            // covers the rows just inserted.
            auto later = merged.at(row);
            later.displayTextPreview = QStringLiteral("changed later");
            QVERIFY(model.applyRecords({later}));
            QCOMPARE(log.seen, QStringList {QStringLiteral("change %1").arg(row)});
        }
        // Changes to existing rows never add rows.
        QCOMPARE(model.count(), int(merged.size()));
    }

    // c@9 reuses an existing id with its seq moved from 3 to 9, which applyRecords refuses. The
    // batch is refused as a whole, even though the insert of f and the edit of e could each have
    // been applied.
    void applyRecordsRefusesAMovedRowAndChangesNothing()
    {
        ChatMessageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const MessageList base {msg("c", 3), msg("d", 4), msg("e", 5)};
        model.sync(base);
        SignalLog log(model);
        // A new row and a changed one come with a row whose number moved: nothing is applied.
        QVERIFY(!model.applyRecords({msg("f", 6), msg("e", 5, "edited"), msg("c", 9)}));
        // No partial work: not even the insert or the change was signalled.
        QVERIFY(log.seen.isEmpty());
        QVERIFY(sameRows(model.messages(), base));

        // applyChange falls back to the whole list, and the model is usable afterwards.
        const MessageList shown {msg("d", 4), msg("e", 5, "edited"), msg("f", 6), msg("c", 9)};
        // applyChange is given the same records plus a function that returns the whole list to
        // show. With the records refused, it takes that list, which places c after f by its new
        // seq.
        model.applyChange({msg("f", 6), msg("e", 5, "edited"), msg("c", 9)}, [&] { return shown; });
        QVERIFY(sameRows(model.messages(), shown));
        // After the fallback, lookups by id match the new order: g@10 is accepted and goes last.
        QVERIFY(model.applyRecords({msg("g", 10)}));
        QCOMPARE(describe(model.messages()).last(), QStringLiteral("g@10"));
    }

    // --- the model following the cache -----------------------------------------------------

    void modelFollowsTheCache_data()
    {
        // Each row runs one cache action on a cache already seeded as described below, then checks
        // the model's signals and rows.
        QTest::addColumn<CacheStep>("action");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("withQuotes"); // q3 and q6 quote m1 (in place of m3 and m6)
        // The cache cannot describe the change: the model compares the whole list.
        QTest::addColumn<bool>("wholeList");

        // Window m5..m7, older pages m1..m3.
        QTest::newRow("a new message") << CacheStep([](MessageCacheStore &c) { c.mergeDelta(C1, {msg("m8", 8)}); })
                                       << QStringList {"insert 6-6"}
                                       << QStringList {"m1@1", "m2@2", "m3@3", "m5@5", "m6@6", "m7@7", "m8@8"} << false
                                       << false;
        // Rows are m1, m2, m3, m5, m6, m7. m6 is identical and silent, m7's edit changes row 5,
        // and m8 and m9 append as 6-7.
        QTest::newRow("a catch-up page: same, changed and new records")
            << CacheStep([](MessageCacheStore &c) {
                   c.mergeDelta(C1, {msg("m6", 6), msg("m7", 7, "edited"), msg("m8", 8), msg("m9", 9)});
               })
            << QStringList {"change 5", "insert 6-7"}
            << QStringList {"m1@1", "m2@2", "m3@3", "m5@5", "m6@6", "m7@7:edited", "m8@8", "m9@9"} << false << false;
        // m2 lives in the older pages. A window delta carrying it still shows one m2 row, now with
        // the window's text, so row 1 changes and no row is added.
        QTest::newRow("a window record replacing one of the older pages")
            << CacheStep([](MessageCacheStore &c) { c.mergeDelta(C1, {msg("m2", 2, "from the window")}); })
            << QStringList {"change 1"} << QStringList {"m1@1", "m2@2:from the window", "m3@3", "m5@5", "m6@6", "m7@7"}
            << false << false;
        QTest::newRow("an older page overlapping the pages and the window")
            << CacheStep([](MessageCacheStore &c) {
                   c.appendOlder(C1, {msg("m0", 0.5), msg("m1", 1, "refetched"), msg("m5", 5, "stale copy")});
               })
            << QStringList {"change 0", "insert 0-0"}
            << QStringList {"m0@0.5", "m1@1:refetched", "m2@2", "m3@3", "m5@5", "m6@6", "m7@7"} << false << false;
        // m4 falls between the pages (up to 3) and the window (from 5), so it takes row 3.
        QTest::newRow("a message between the pages and the window")
            << CacheStep([](MessageCacheStore &c) { c.mergeDelta(C1, {msg("m4", 4)}); }) << QStringList {"insert 3-3"}
            << QStringList {"m1@1", "m2@2", "m3@3", "m4@4", "m5@5", "m6@6", "m7@7"} << false << false;
        // mergeMessage finds m2 in the older pages, and the recall changes row 1.
        QTest::newRow("a recall in the older pages")
            << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, recalled(msg("m2", 2))); })
            << QStringList {"change 1"} << QStringList {"m1@1", "m2@2:", "m3@3", "m5@5", "m6@6", "m7@7"} << false
            << false;
        // The recall changes m1 in row 0. recomputeQuotes then changes the window's q6 in row 4
        // before the older page's q3 in row 2, and the expected signal order depends on that.
        QTest::newRow("a recall refreshes the quotes of both lists")
            << CacheStep([](MessageCacheStore &c) {
                   auto source = recalled(msg("m1", 1));
                   c.mergeMessage(C1, source);
                   c.recomputeQuotes(C1, source);
               })
            << QStringList {"change 0", "change 4", "change 2"}
            << QStringList {"m1@1:", "m2@2", "q3@3", "m5@5", "q6@6", "m7@7"} << true << false;
        // m5 moving from 5 to 7.5 puts it after m7. The model cannot apply that in place, so it
        // reads the whole list once, and the signals show it resetting.
        QTest::newRow("a record that moved: the whole list again")
            << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, msg("m5", 7.5)); }) << QStringList {"reset"}
            << QStringList {"m1@1", "m2@2", "m3@3", "m6@6", "m7@7", "m5@7.5"} << false << true;
        // Dropping the older pages also makes the model read the whole list once. It shows the
        // result as the removal of rows 0-2 rather than as a reset.
        QTest::newRow("older pages dropped")
            << CacheStep([](MessageCacheStore &c) { c.setOlder(C1, {}); }) << QStringList {"remove 0-2"}
            << QStringList {"m5@5", "m6@6", "m7@7"} << false << true;
    }

    void modelFollowsTheCache()
    {
        QFETCH(CacheStep, action);
        QFETCH(QStringList, signalsSeen);
        QFETCH(QStringList, shown);
        // The connection below makes the model follow this cache, so every setup step already
        // flows into the model.
        MessageCacheStore cache;
        ChatMessageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // As an open chat's controller follows its conversation.
        int wholeListReads = 0;
        connect(&cache, &MessageCacheStore::conversationChanged, &model,
            [&](const QString &id, const MessageList &changed) {
                // Counts each call for the whole list, so the test can tell applied records from a
                // fallback.
                model.applyChange(changed, [&] {
                    ++wholeListReads;
                    return cache.shownMessages(id);
                });
            });
        QFETCH(bool, withQuotes);
        const bool quotes = withQuotes;
        // The window is m5..m7, with q6 in place of m6 for the quote row. The last argument sets
        // the cache's more-older flag.
        cache.seed(C1, {msg("m5", 5), quotes ? quoting("q6", 6, "m1") : msg("m6", 6), msg("m7", 7)}, true);
        // The older pages are m1..m3, with q3 in place of m3.
        cache.appendOlder(C1, {msg("m1", 1), msg("m2", 2), quotes ? quoting("q3", 3, "m1") : msg("m3", 3)});
        // The model already equals the cache's shown list before the action runs.
        QVERIFY(sameRows(model.messages(), cache.shownMessages(C1)));

        // The log starts after setup, so only the action's signals are compared.
        SignalLog log(model);
        // Reset so that only reads caused by the action are counted.
        wholeListReads = 0;
        action(cache);
        QCOMPARE(log.seen, signalsSeen);
        // Only a change the cache cannot describe makes the model compare the whole list.
        QFETCH(bool, wholeList);
        // A change the records describe must never read the whole list; each other case reads it
        // exactly once.
        QCOMPARE(wholeListReads, wholeList ? 1 : 0);
        QCOMPARE(describe(model.messages()), shown);
        QVERIFY(sameRows(model.messages(), cache.shownMessages(C1)));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestChatMessageModel)
#include "tst_chat_message_model.moc"
