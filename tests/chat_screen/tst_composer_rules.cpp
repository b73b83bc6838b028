// The composer's plain rules: typed mentions (opening the picker, inserting a name, the backspace
// that removes a whole mention), hold-to-talk (cancel zone, press zone, what a finished recording
// becomes, the overlay's countdown and bars) and which actions a message's menu offers by kind and
// age.
#include "chat/screen/MentionRules.h"
#include "chat/screen/MessageActions.h"
#include "chat/screen/VoiceRules.h"
#include "core/i18n/I18n.h"

#include <QDateTime>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace kelo::chat;

namespace {

// The full-width at sign; the rows that use it check that detection, insertion and backspace treat
// it exactly like the ASCII '@'.
const QString kWideAt = QStringLiteral("\uFF20");

// Builds a participant with only id, type, display name and person number set; every other field
// keeps its default, so only these four can affect the mentionable list.
kelo::core::ImParticipantItem person(const QString &id, const QString &type, const std::optional<QString> &name,
    const std::optional<QString> &personNo = std::nullopt)
{
    kelo::core::ImParticipantItem item;
    item.participantId = id;
    item.participantType = type;
    item.displayName = name;
    item.personNo = personNo;
    return item;
}

} // namespace

class TestComposerRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the text before and after one edit; expected is the index of the at sign the
    // edit counts as freshly typed, or -1 when it counts none.
    void detectTypedAt_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("expected"); // -1: none
        // Typing '@' after "hi " puts it at index 3, the value detection must return.
        QTest::newRow("typed at the end") << "hi "
                                          << "hi @" << 3;
        QTest::newRow("typed full-width") << "hi " << QString("hi " + kWideAt) << 3;
        QTest::newRow("typed in the middle") << "ab"
                                             << "a@b" << 1;
        // Going from "a@b" to "a@@b" reports index 2, the sign just added, not the older one at 1.
        QTest::newRow("second of a pair") << "a@b"
                                          << "a@@b" << 2;
        // A paste that ends in a sign counts: "xmail me @" has its sign at index 9, while a paste
        // with the sign inside ("x@ ok") does not.
        QTest::newRow("pasted text ending in one") << "x"
                                                   << "xmail me @" << 9;
        QTest::newRow("pasted text with one inside") << "x"
                                                     << "x@ ok" << -1;
        QTest::newRow("a letter after it") << "@"
                                           << "@A" << -1;
        // Removing a sign, or leaving the text unchanged, never opens the picker.
        QTest::newRow("deleting") << "hi @"
                                  << "hi " << -1;
        QTest::newRow("unchanged") << "@"
                                   << "@" << -1;
        QTest::newRow("first character") << ""
                                         << "@" << 0;
    }
    // The optional index is mapped to -1 so one int column can also express "no sign detected".
    void detectTypedAt()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(int, expected);
        const auto at = kelo::chat::detectTypedAt(previous, next);
        QCOMPARE(at ? int(*at) : -1, expected);
    }

    // Each row gives the text, the index of the at sign, the label picked, and the resulting text
    // and cursor; the label goes right after the sign and is followed by one space, with the
    // cursor after that space.
    void insertMentionName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");
        // "hi @" with the sign at 3 becomes "hi @Rova ", and the cursor lands at 9 = 4 + 4 letters
        // + 1 space.
        QTest::newRow("at the end") << "hi @" << 3 << "Rova"
                                    << "hi @Rova " << 9;
        // The added space sits before the existing one, giving two spaces, and the cursor lands at
        // 5 = 1 + 3 + 1.
        QTest::newRow("before more text") << "@ see you" << 0 << "Amy"
                                          << "@Amy  see you" << 5;
        // The full-width sign stays in the text; the cursor is 10 = 2 + 7 + 1.
        QTest::newRow("full-width sign kept")
            << QString("x" + kWideAt) << 1 << "Amy Lee" << QString("x" + kWideAt + "Amy Lee ") << 10;
    }
    void insertMentionName()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QFETCH(int, cursor);
        const MentionEdit edit = kelo::chat::insertMentionName(text, at, label);
        QCOMPARE(edit.text, expected);
        QCOMPARE(int(edit.cursor), cursor);
    }

    // Each row is one edit; when it removes a single character at the end of sign + label + space,
    // the whole mention goes and the cursor lands where the sign was.
    void handleMentionBackspace_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("expected"); // "<none>" when the change is a plain one
        QTest::addColumn<int>("cursor");
        const QStringList amy {"Amy"};
        // "hi @Amy " losing its space leaves "hi " with the cursor at 3, the old index of the
        // sign.
        QTest::newRow("the trailing space removes the mention") << "hi @Amy "
                                                                << "hi @Amy" << amy << "hi " << 3;
        QTest::newRow("the name's last letter removes it") << "@Amy"
                                                           << "@Am" << amy << "" << 0;
        // The space after "@Amy" is removed along with the mention, so only "and me" remains, with
        // the cursor at 0.
        QTest::newRow("inside a sentence") << "@Amy and me"
                                           << "@Amyand me" << amy << "and me" << 0;
        QTest::newRow("full-width sign") << QString(kWideAt + "Amy ") << QString(kWideAt + "Amy") << amy << "" << 0;
        // With both "Amy" and "Amy Lee" as labels, the longer one matches "@Amy Lee", so the whole
        // name goes.
        QTest::newRow("longest label wins") << "@Amy Lee "
                                            << "@Amy Lee" << QStringList {"Amy", "Amy Lee"} << "" << 0;
        // Deleting the 'L' is an edit inside "Amy Lee", not the end of the "Amy" mention, so the
        // edit is left plain.
        QTest::newRow("a letter after a shorter label is plain")
            << "@Amy L"
            << "@Amy " << QStringList {"Amy", "Amy Lee"} << "<none>" << -1;
        QTest::newRow("not a mention") << "hi Amy "
                                       << "hi Amy" << amy << "<none>" << -1;
        QTest::newRow("a half-typed name") << "@Am"
                                           << "@A" << amy << "<none>" << -1;
        // Only a single-character deletion counts; removing two characters at once is treated as a
        // plain edit.
        QTest::newRow("two characters at once") << "@Amy "
                                                << "@Am" << amy << "<none>" << -1;
        QTest::newRow("no labels") << "@Amy "
                                   << "@Amy" << QStringList {} << "<none>" << -1;
        // An empty label would match a bare "@ ", so it must be skipped.
        QTest::newRow("an empty label is ignored") << "@ "
                                                   << "@" << QStringList {""} << "<none>" << -1;
    }
    void handleMentionBackspace()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QStringList, labels);
        QFETCH(QString, expected);
        QFETCH(int, cursor);
        const auto edit = kelo::chat::handleMentionBackspace(previous, next, labels);
        if (expected == QLatin1String("<none>")) {
            QVERIFY(!edit);
            return;
        }
        QVERIFY(edit);
        QCOMPARE(edit->text, expected);
        QCOMPARE(int(edit->cursor), cursor);
    }

    // From five people the result keeps three: the sender "p-me" and the SYSTEM member drop out,
    // and the rest keep their order.
    void mentionablesLeaveOutMeAndTheSystem()
    {
        const QList<kelo::core::ImParticipantItem> people {person("p-me", "USER", QStringLiteral("Bo")),
            person("p-amy", "USER", QStringLiteral("  Amy ")), person("p-ai", "AI_AGENT", std::nullopt),
            person("p-sys", "SYSTEM", QStringLiteral("system")),
            person("p-anon", "USER", std::nullopt, QStringLiteral("P123"))};
        const kelo::i18n::I18n zh {QStringLiteral("zh-CN"), kelo::i18n::RESOURCES()};
        const QList<Mentionable> result = getMentionables(people, QStringLiteral("p-me"), zh);
        QCOMPARE(result.size(), 3);
        // The display name is trimmed: "  Amy " becomes "Amy".
        QCOMPARE(result.at(0).label, QStringLiteral("Amy"));
        QVERIFY(!result.at(0).isAi);
        // The AI agent has no display name, so its label comes from the locale's resources and
        // differs between zh-CN and en-US.
        QCOMPARE(result.at(1).label, QStringLiteral("小章鱼"));
        QVERIFY(result.at(1).isAi);
        // A user with no display name falls back to the person number.
        QCOMPARE(result.at(2).label, QStringLiteral("P123"));
        const kelo::i18n::I18n en {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};
        QCOMPARE(getMentionables(people, QStringLiteral("p-me"), en).at(1).label, QStringLiteral("Rova"));
    }

    // Each row gives whether the take was cancelled, how long it was held, whether a file exists
    // and how much audio it holds; expected is the outcome name.
    void voiceOutcome_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<qint64>("recordedMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("released after 0.4 s") << false << qint64(400) << true << qint64(380) << "too_short";
        // 499 ms is too short and 500 ms sends, so the minimum is 500 ms inclusive.
        QTest::newRow("just under the minimum") << false << qint64(499) << true << qint64(499) << "too_short";
        QTest::newRow("exactly the minimum") << false << qint64(500) << true << qint64(500) << "send";
        QTest::newRow("five minutes") << false << qint64(300000) << true << qint64(299950) << "send";
        // Cancelling wins over everything else, even a short take with no file.
        QTest::newRow("in the cancel zone") << true << qint64(4000) << true << qint64(4000) << "cancel";
        QTest::newRow("cancelled while short") << true << qint64(100) << false << qint64(0) << "cancel";
        // A take long enough to keep but with no file, or a file with 0 ms of audio, is an error.
        QTest::newRow("no file") << false << qint64(2000) << false << qint64(0) << "error";
        QTest::newRow("a file without audio") << false << qint64(2000) << true << qint64(0) << "error";
    }
    void voiceOutcome()
    {
        QFETCH(bool, cancelled);
        QFETCH(qint64, heldMs);
        QFETCH(bool, hasFile);
        QFETCH(qint64, recordedMs);
        QFETCH(QString, expected);
        QCOMPARE(kelo::chat::voiceOutcome(cancelled, heldMs, hasFile, recordedMs), expected);
    }

    // The cancel zone is measured from a press that started at y = 20: y = -50 is 70 points up and
    // not yet cancel, while y = -51 is 71 up and cancels.
    void voicePressZones_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("cancel"); // started at y = 20
        QTest::addColumn<bool>("kept"); // on a 200 x 40 button
        // The button spans 0..200 by 0..40; the press survives up to 80 beyond its sides (x -80
        // and 280) and below it (y 120), and up to 260 above it (y -260).
        QTest::newRow("on the button") << 100.0 << 20.0 << false << true;
        QTest::newRow("70 up is not yet cancel") << 100.0 << -50.0 << false << true;
        QTest::newRow("71 up cancels") << 100.0 << -51.0 << true << true;
        QTest::newRow("260 above the button") << 100.0 << -260.0 << true << true;
        QTest::newRow("past 260 above") << 100.0 << -261.0 << true << false;
        QTest::newRow("80 to the left") << -80.0 << 20.0 << false << true;
        QTest::newRow("past 80 to the right") << 281.0 << 20.0 << false << false;
        QTest::newRow("80 below") << 100.0 << 120.0 << false << true;
        QTest::newRow("past 80 below") << 100.0 << 121.0 << false << false;
    }
    // Both checks run on every row with the start point and button size fixed, so each row tests
    // the two zones at the same point.
    void voicePressZones()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, cancel);
        QFETCH(bool, kept);
        QCOMPARE(isVoiceCancelZone(20, y), cancel);
        QCOMPARE(isWithinVoicePressZone(x, y, 200, 40), kept);
    }

    void voiceOverlay()
    {
        // With a 300000 ms limit the countdown shows only in the last 10 s: at 289999 ms just over
        // 10 s is left and nothing shows, while at 290000 ms it shows 10.
        QVERIFY(!voiceCountdownSeconds(0, 300000));
        QVERIFY(!voiceCountdownSeconds(289999, 300000));
        QCOMPARE(voiceCountdownSeconds(290000, 300000), std::optional<int>(10));
        QCOMPARE(voiceCountdownSeconds(295500, 300000), std::optional<int>(5)); // 4.5 s left, rounded up
        // At the limit itself the countdown reads 0 rather than disappearing.
        QCOMPARE(voiceCountdownSeconds(300000, 300000), std::optional<int>(0));
        // Louder moves 45 percent of the way, quieter 18 percent.
        QCOMPARE(smoothVoiceLevel(0, 1), 0.45);
        QCOMPARE(smoothVoiceLevel(1, 0), 0.82);
        // Silence keeps every bar at its 5-point floor; a full level peaks in the middle.
        for (int i = 0; i < VOICE_BAR_COUNT; ++i) {
            QCOMPARE(voiceBarHeight(i, 0, 1234), 5);
        }
        // The expected height uses the same expression and std::lround, so bar 11 at full level
        // and time 0 must match it exactly after rounding.
        QCOMPARE(voiceBarHeight(11, 1, 0),
            int(std::lround(36 * std::sin(std::numbers::pi * 11.5 / 24) * (0.6 + 0.4 * std::sin(9.9)))));
        // At this time value, the middle bar 12 must stand taller than edge bar 0.
        QVERIFY(voiceBarHeight(12, 1, 160 * 1.5708) > voiceBarHeight(0, 1, 160 * 1.5708));
    }

    // Expected is the offered actions joined with commas, always in the order copy, quote, recall;
    // an empty string means no menu entries.
    void menuActions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("my image, 30 s") << "IMAGE" << true << qint64(30000) << "NORMAL"
                                        << "quote,recall";
        QTest::newRow("my image, 2 min 1 s") << "IMAGE" << true << qint64(121000) << "NORMAL"
                                             << "quote";
        QTest::newRow("my text, just sent") << "TEXT" << true << qint64(1000) << "NORMAL"
                                            << "copy,quote,recall";
        // Recall stays open up to 120000 ms inclusive and closes at 120001 ms.
        QTest::newRow("my text, exactly 2 min") << "TEXT" << true << qint64(120000) << "NORMAL"
                                                << "copy,quote,recall";
        QTest::newRow("my text, later") << "TEXT" << true << qint64(120001) << "NORMAL"
                                        << "copy,quote";
        // An edited message can still be recalled.
        QTest::newRow("my edited text") << "TEXT" << true << qint64(1000) << "EDITED"
                                        << "copy,quote,recall";
        QTest::newRow("my voice") << "VOICE" << true << qint64(5000) << "NORMAL"
                                  << "quote,recall";
        QTest::newRow("my card") << "CARD" << true << qint64(5000) << "NORMAL"
                                 << "quote,recall";
        // Only the sender's own messages offer recall, and only text offers copy.
        QTest::newRow("their text") << "TEXT" << false << qint64(1000) << "NORMAL"
                                    << "copy,quote";
        QTest::newRow("their image") << "IMAGE" << false << qint64(1000) << "NORMAL"
                                     << "quote";
        // (A recalled message is drawn as a system row and so has no menu at all; its record offers
        // nothing either.)
        QTest::newRow("recalled") << "TEXT" << true << qint64(1000) << "RECALLED"
                                  << "";
        QTest::newRow("deleted") << "TEXT" << false << qint64(1000) << "DELETED"
                                 << "";
        QTest::newRow("my image, unavailable") << "IMAGE" << true << qint64(1000) << "REDACTED"
                                               << "";
        // A timestamp that does not parse blocks recall but leaves copy and quote.
        QTest::newRow("a time that does not parse") << "TEXT" << true << qint64(-1) << "NORMAL"
                                                    << "copy,quote";
    }
    void menuActions()
    {
        QFETCH(QString, type);
        QFETCH(bool, mine);
        QFETCH(qint64, ageMs);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        // A fixed instant makes each age exact, so the 120000 and 120001 ms rows fall on either
        // side of the limit every run.
        const qint64 now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
        // A negative age is the signal to pass a string that is not a date, which exercises the
        // unparsable-time row.
        const QString receivedAt = ageMs < 0
            ? QStringLiteral("yesterday")
            : QDateTime::fromMSecsSinceEpoch(now - ageMs, Qt::UTC).toString(Qt::ISODateWithMs);
        // Whether a message is available is decided only by its display status; RECALLED, DELETED
        // and REDACTED all give an empty menu through this flag.
        const bool available = quoteStateForDisplayStatus(status) == QLatin1String("AVAILABLE");
        // A text shows its words only while it is available.
        const std::optional<QString> shown = type == QLatin1String("TEXT") && available
            ? std::optional<QString>(QStringLiteral("hello"))
            : std::nullopt;
        // Recall compares the sender with "p-me" as the current user, so only rows with mine set
        // can ever recall.
        const bool recall = canRecallMessage(
            {QString::fromLatin1(mine ? "p-me" : "p-amy"), QStringLiteral("p-me"), type, status, receivedAt, now});
        // The copy text comes only from the shown words, so a non-text or unavailable message gets
        // no copy action.
        const auto copy = resolveMessageCopyText(type, shown, std::nullopt);
        const QStringList actions = messageMenuActions(copy.has_value(), available, true, recall);
        QCOMPARE(actions.join(QLatin1Char(',')), expected);
    }
};

QTEST_GUILESS_MAIN(TestComposerRules)
#include "tst_composer_rules.moc"
