// The rows a chat draws: dividers, skipped and system messages, recalled rows, roles and names,
// image, voice and card content, optimistic rows and the private-chat filter.
#include "chat/screen/ChatRows.h"
#include "core/i18n/I18n.h"

#include <QJsonDocument>
#include <QTest>

using namespace kelo::chat;
using kelo::core::ImMessage;
using kelo::core::ImParticipantItem;

namespace {

// Today 18:00 UTC (the test runs with TZ=UTC, so divider labels read as UTC clock times).
const QDateTime kNow = QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC);

// Builds an ISO timestamp with milliseconds on kNow's day at the given UTC clock time. The divider
// labels then read back as that same clock time, so at(9, 5) shows up as "09:05".
QString at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute), Qt::UTC).toString(Qt::ISODateWithMs);
}

// A null name or avatar leaves that field at its default, so the agent below has no display name
// and the system sender has no avatar. The name is read as UTF-8 and the avatar as Latin-1.
ImParticipantItem person(const QString &id, const QString &type, const char *name, const char *avatar = nullptr)
{
    ImParticipantItem item;
    item.participantId = id;
    item.participantType = type;
    if (name != nullptr) {
        item.displayName = QString::fromUtf8(name);
    }
    if (avatar != nullptr) {
        item.avatar = QString::fromLatin1(avatar);
    }
    return item;
}

// Every build() call uses this roster. p-me is the local user. Amy's name carries padding that the
// rows must trim. The nameless agent surfaces as the fallback "Rova". p-sys is a SYSTEM sender
// whose text becomes a centred line.
const QList<ImParticipantItem> kPeople {
    person(QStringLiteral("p-me"), QStringLiteral("USER"), "Kai", "preset:3-1"),
    person(QStringLiteral("p-amy"), QStringLiteral("USER"), "  Amy ", "preset:3-2"),
    person(QStringLiteral("p-rova"), QStringLiteral("AI_AGENT"), nullptr, "mascot"),
    person(QStringLiteral("p-sys"), QStringLiteral("SYSTEM"), "Island"),
};

// Makes a NORMAL message in c1 whose payload text and preview are both the given text. The time is
// set only when it is non-empty, and the expected rows show that messages without it get no
// divider.
ImMessage message(const QString &id, const QString &sender, const QString &text, const QString &time = {},
    const QString &type = QStringLiteral("TEXT"))
{
    // This static counter is shared by every call in every test row, so each message gets a higher
    // conversationSeq than any message made before it.
    static double seq = 0;
    ImMessage m;
    m.messageId = id;
    m.conversationId = QStringLiteral("c1");
    m.conversationSeq = ++seq;
    m.senderParticipantId = sender;
    m.messageType = type;
    m.displayStatus = QStringLiteral("NORMAL");
    m.displayPayload = QJsonObject {{QStringLiteral("text"), text}};
    m.displayTextPreview = text;
    if (!time.isEmpty()) {
        m.serverReceivedAt = time;
    }
    return m;
}

// Swaps the type, payload and preview but keeps the id, sender and seq. A JSON parse failure or a
// non-object yields an empty object. The preview defaults to empty, and the broken-card row relies
// on that to reach the ticket fallback.
ImMessage withPayload(ImMessage m, const QString &type, const char *json, const QString &preview = {})
{
    m.messageType = type;
    m.displayPayload = QJsonDocument::fromJson(json).object();
    m.displayTextPreview = preview;
    return m;
}

// Only displayStatus changes, while text and payload stay. The expected rows still replace the
// content with a recall notice.
ImMessage recalled(ImMessage m)
{
    m.displayStatus = QStringLiteral("RECALLED");
    return m;
}

// One line per row: "div-a@09:05", "a|them|Amy|hello", "sys:r|You recalled a message", with content
// markers for pictures, voices, cards and optimistic rows.
QStringList describe(const QList<ChatRow> &rows)
{
    QStringList lines;
    for (const auto &row : rows) {
        if (row.kind == QLatin1String(ROW_DIVIDER)) {
            lines << row.id + QLatin1Char('@') + row.label;
            continue;
        }
        if (row.kind == QLatin1String(ROW_SYSTEM)) {
            lines << QStringLiteral("sys:") + row.id + QLatin1Char('|') + row.text;
            continue;
        }
        // Message rows print as id, role, name and text joined by '|'. A missing name prints "-",
        // which is how the user's own rows appear (b|me|-|yo). Markers follow in a fixed order:
        // image, voice, card, then pending, failed, uploading.
        QStringList parts {row.id, row.role, row.name.value_or(QStringLiteral("-")), row.text};
        if (row.image) {
            // Prints the uri, the cacheKey ("-" when absent) and whether the image is local or
            // remote.
            parts << QStringLiteral("img=%1,%2,%3")
                         .arg(row.image->uri, row.image->cacheKey.value_or(QStringLiteral("-")),
                             row.image->local ? QStringLiteral("local") : QStringLiteral("remote"));
        }
        if (row.voice) {
            parts << QStringLiteral("voice=%1,%2,%3")
                         .arg(row.voice->uri, row.voice->cacheKey.value_or(QStringLiteral("-")))
                         .arg(row.voice->durationMs.value_or(-1));
        }
        if (row.card) {
            QStringList members;
            for (const auto &member : row.card->members) {
                // Each card member prints as name/avatarKey, with "-" when the key is absent.
                members << member.name + QLatin1Char('/') + member.avatarKey.value_or(QStringLiteral("-"));
            }
            parts << QStringLiteral("card=%1,%2,[%3]")
                         .arg(row.card->instanceId.value_or(QStringLiteral("-")),
                             row.card->data.title.value_or(QStringLiteral("-")), members.join(QLatin1Char(' ')));
        }
        if (row.pending) {
            parts << QStringLiteral("pending");
        }
        if (row.failed) {
            parts << QStringLiteral("failed");
        }
        if (row.uploading) {
            parts << QStringLiteral("uploading");
        }
        lines << parts.join(QLatin1Char('|'));
    }
    return lines;
}

// Has an instance id, fallback text and a title, but no ticket members. The expected row therefore
// takes its members from the USER participants.
const char *kCard = "{\"schema\":\"kelo.card.message.v1\",\"cardInstanceId\":\"ci-1\",\"fallbackText\":\"Ticket\",\n"
                    "    \"card\":{\"type\":\"onboarding.choice_list\",\"data\":{\"title\":\"Welcome aboard\"}}}\n";
// Has no cardInstanceId and no fallbackText. Its second member has no avatarKey and so prints as
// "Bo/-".
const char *kCardWithMembers = "{\"schema\":\"kelo.card.message.v1\",\"card\":{\"type\":\"onboarding.choice_list\",\n"
                               "    "
                               "\"data\":{\"title\":\"T\",\"ticket\":{\"members\":[{\"name\":\"Lu\",\"avatarKey\":"
                               "\"preset:10-2\"},{\"name\":\"Bo\"}]}}}}\n";
// Carries the card schema, but its card has no type or data, and the expected rows treat it as
// unparsable.
const char *kBrokenCard = "{\"schema\":\"kelo.card.message.v1\",\"card\":{\"kind\":\"none\"}}";

} // namespace

class TestChatRows : public QObject {
    Q_OBJECT

private:
    // This English I18n serves build() and the mention test. It supplies expected strings such as
    // "Group member" and "You recalled a message".
    kelo::i18n::I18n m_i18n {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};

    // Registers local file URIs only for the ids img-sent and voice-sent. Messages with those ids
    // therefore show file URLs instead of their remote ones, and no other id is affected.
    QList<ChatRow> build(const QList<ImMessage> &messages, const QList<PendingEntry> &pending = {},
        const QString &me = QStringLiteral("p-me"))
    {
        ChatRowsInput input;
        input.messages = messages;
        input.pending = pending;
        input.participants = kPeople;
        input.myParticipantId = me;
        input.now = kNow;
        input.localImageUriByMessageId.insert(QStringLiteral("img-sent"), QStringLiteral("file:///tmp/sent.jpg"));
        input.localVoiceUriByMessageId.insert(QStringLiteral("voice-sent"), QStringLiteral("file:///tmp/sent.m4a"));
        return buildChatRows(input, m_i18n);
    }

private slots:
    // Divider labels are compared as UTC clock times. Checking TZ first makes a wrong zone fail
    // here, once, instead of mismatching every divider row.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("UTC")); }

    void rows_data()
    {
        QTest::addColumn<QList<ImMessage>>("messages");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("expected");
        const QString me = QStringLiteral("p-me");
        const QString amy = QStringLiteral("p-amy");
        const QString rova = QStringLiteral("p-rova");

        // A divider, with id "div-" plus the message id, comes before the first timed message.
        // Another comes before a timed message more than 5 minutes after the last timed one. So
        // 09:05→09:09 (4 minutes) and 09:05→09:10 (exactly 5) give one divider, and 09:05→09:11
        // gives two.
        QTest::newRow("4 minutes apart: one divider") << QList<ImMessage> {message("a", amy, "hi", at(9, 5)),
            message("b", me, "yo", at(9, 9))} << me << QStringList {"div-a@09:05", "a|them|Amy|hi", "b|me|-|yo"};
        QTest::newRow("6 minutes apart: two dividers")
            << QList<ImMessage> {message("a", amy, "hi", at(9, 5)), message("b", me, "yo", at(9, 11))} << me
            << QStringList {"div-a@09:05", "a|them|Amy|hi", "div-b@09:11", "b|me|-|yo"};
        QTest::newRow("exactly 5 minutes: one divider") << QList<ImMessage> {message("a", amy, "hi", at(9, 5)),
            message("b", me, "yo", at(9, 10))} << me << QStringList {"div-a@09:05", "a|them|Amy|hi", "b|me|-|yo"};
        // The SYSTEM_EVENT at 09:05 produces no row and does not restart the gap. c at 09:10 is
        // measured against a at 09:00, which is 10 minutes, so c gets its own divider.
        QTest::newRow("a system event between 10 minutes makes no row and no divider")
            << QList<ImMessage> {message("a", amy, "hi", at(9, 0)),
                   message("e", QStringLiteral("p-sys"), "joined", at(9, 5), QStringLiteral("SYSTEM_EVENT")),
                   message("c", amy, "again", at(9, 10))}
            << me << QStringList {"div-a@09:00", "a|them|Amy|hi", "div-c@09:10", "c|them|Amy|again"};
        // b's time doesn't parse, so b gets no divider. c at 09:04 is still measured against a at
        // 09:00; 4 minutes adds nothing.
        QTest::newRow("an unparsable time neither shows nor moves the divider")
            << QList<ImMessage> {message("a", amy, "hi", at(9, 0)), message("b", amy, "x", "yesterday-ish"),
                   message("c", amy, "y", at(9, 4))}
            << me << QStringList {"div-a@09:00", "a|them|Amy|hi", "b|them|Amy|x", "c|them|Amy|y"};
        // The agent's text, once whitespace is trimmed, is "[skip]", so it vanishes along with its
        // divider. c at 09:12 is then 12 minutes after a and gets a divider.
        QTest::newRow("agent [skip] with spaces shows nothing, not even its divider")
            << QList<ImMessage> {message("a", me, "hi", at(9, 0)), message("s", rova, "  [skip] \n", at(9, 10)),
                   message("c", rova, "hello", at(9, 12))}
            << me << QStringList {"div-a@09:00", "a|me|-|hi", "div-c@09:12", "c|ai|Rova|hello"};
        // The skip rule applies only to the agent. This message also has no time, so it has no
        // divider.
        QTest::newRow("[skip] typed by a person is an ordinary text")
            << QList<ImMessage> {message("a", amy, "[skip]")} << me << QStringList {"a|them|Amy|[skip]"};
        // A recall becomes a system row but still counts for dividers, and the user's own recall
        // reads "You".
        QTest::newRow("my recalled message keeps its divider")
            << QList<ImMessage> {recalled(message("r", me, "oops", at(9, 0)))} << me
            << QStringList {"div-r@09:00", "sys:r|You recalled a message"};
        // The recaller's name comes from the roster. A sender missing from the roster falls back
        // to "Group member".
        QTest::newRow("recalled by another member, and by someone unknown")
            << QList<ImMessage> {recalled(message("r1", amy, "x")), recalled(message("r2", "p-gone", "y"))} << me
            << QStringList {"sys:r1|Amy recalled a message", "sys:r2|Group member recalled a message"};
        // Text sent by a SYSTEM participant becomes a system row carrying that text as is.
        QTest::newRow("a system sender's text is a centred line")
            << QList<ImMessage> {message("s", QStringLiteral("p-sys"), "Amy came aboard")} << me
            << QStringList {"sys:s|Amy came aboard"};
        // With an empty own id, p-me's message takes role "them" and the roster name Kai. This
        // shows that role comes only from comparing against myParticipantId.
        QTest::newRow("unknown sender is a member; without my id my messages are theirs")
            << QList<ImMessage> {message("a", "p-gone", "who"), message("b", me, "mine")} << QString()
            << QStringList {"a|them|Group member|who", "b|them|Kai|mine"};
        // The card text is its fallbackText. Its members are the USER participants in roster order
        // with their avatars, leaving out the agent and the system sender.
        QTest::newRow("card that parses, with members from the USER participants")
            << QList<ImMessage> {withPayload(message("k", rova, ""), "CARD", kCard)} << me
            << QStringList {"k|ai|Rova|Ticket|card=ci-1,Welcome aboard,[Kai/preset:3-1 Amy/preset:3-2]"};
        // With no fallbackText and an empty preview, the text field is empty (the double bar). The
        // missing instance id prints as "-".
        QTest::newRow("card members come from its ticket when it has them")
            << QList<ImMessage> {withPayload(message("k", rova, ""), "CARD", kCardWithMembers)} << me
            << QStringList {"k|ai|Rova||card=-,T,[Lu/preset:10-2 Bo/-]"};
        // An unparsable card with an empty preview gets the localized ticket fallback text.
        QTest::newRow("unparsable card without text reads as the ticket fallback")
            << QList<ImMessage> {withPayload(message("k", rova, ""), "CARD", kBrokenCard)} << me
            << QStringList {"k|ai|Rova|[Island Ticket] First meet"};
        // A non-empty preview takes precedence over that fallback.
        QTest::newRow("unparsable card with a preview keeps the preview")
            << QList<ImMessage> {withPayload(message("k", rova, ""), "CARD", kBrokenCard, "A card")} << me
            << QStringList {"k|ai|Rova|A card"};
        // img-sent uses its registered file with no cacheKey. i2's url is trimmed and its
        // objectKey becomes the cacheKey. i3 has no objectKey, so the url is the cacheKey. A
        // parsed image leaves the text empty even when there is a preview.
        QTest::newRow("images: local file, object key, url")
            << QList<ImMessage> {withPayload(message("img-sent", me, ""), "IMAGE",
                                     "{\"image\":{\"url\":\"https://x/a.jpg\",\"objectKey\":\"k/"
                                     "a\",\"width\":4,\"height\":3}}"),
                   withPayload(message("i2", amy, ""), "IMAGE",
                       "{\"image\":{\"url\":\" https://x/b.jpg \",\"objectKey\":\"k/b\"}}"),
                   withPayload(message("i3", amy, ""), "IMAGE", "{\"image\":{\"url\":\"https://x/c.jpg\"}}", "[image]")}
            << me
            << QStringList {"img-sent|me|-||img=file:///tmp/sent.jpg,-,local",
                   "i2|them|Amy||img=https://x/b.jpg,k/b,remote",
                   "i3|them|Amy||img=https://x/c.jpg,https://x/c.jpg,remote"};
        // The local voice has no cacheKey. v2 has no objectKey and, unlike images, gets no url
        // fallback for its cacheKey. Its string duration "800" reads as 800.
        QTest::newRow("voices: local file, object key only")
            << QList<ImMessage> {withPayload(message("voice-sent", me, ""), "VOICE",
                                     "{\"audio\":{\"url\":\"https://x/a.m4a\",\"objectKey\":\"k/"
                                     "a\",\"durationMs\":1200}}"),
                   withPayload(message("v2", amy, ""), "VOICE",
                       "{\"audio\":{\"url\":\"https://x/b.m4a\",\"durationMs\":\"800\"}}")}
            << me
            << QStringList {
                   "voice-sent|me|-||voice=file:///tmp/sent.m4a,-,1200", "v2|them|Amy||voice=https://x/b.m4a,-,800"};
        // A blank url invalidates the image, so the row carries no image and shows the preview
        // text instead.
        QTest::newRow("an image whose payload fails its record is shown by its preview") << QList<ImMessage> {
            withPayload(message("i", amy, ""), "IMAGE", "{\"image\":{\"url\":\"   \"}}",
                "[image]")} << me << QStringList {"i|them|Amy|[image]"};
    }

    void rows()
    {
        QFETCH(QList<ImMessage>, messages);
        QFETCH(QString, me);
        QFETCH(QStringList, expected);
        // Each data row is built with no pending entries and with that row's own id.
        QCOMPARE(describe(build(messages, {}, me)), expected);
    }

    void everyRowIdIsUnique()
    {
        // The messages at 09:00, 09:30 and 10:00 are each more than 5 minutes apart. That gives
        // three dividers plus three rows, six ids in all; the recalled b keeps id b next to div-b.
        const auto rows = build({message("a", "p-amy", "hi", at(9, 0)), recalled(message("b", "p-me", "x", at(9, 30))),
            message("c", "p-rova", "ok", at(10, 0))});
        QSet<QString> ids;
        for (const auto &row : rows) {
            QVERIFY2(!ids.contains(row.id), qPrintable(row.id));
            ids.insert(row.id);
        }
        QCOMPARE(ids.size(), 6);
    }

    void pendingRowsFollowServerMessages()
    {
        // Among the aggregate fields this sets kind, clientMessageId and text. The trailing true
        // is what the expected row prints as "failed".
        PendingEntry text {QStringLiteral("text"), QStringLiteral("c-1"), QStringLiteral("later"), true};
        PendingEntry image;
        image.kind = QStringLiteral("image");
        image.clientMessageId = QStringLiteral("c-2");
        image.localUri = QStringLiteral("file:///tmp/p.png");
        image.width = 30;
        image.height = 20;
        // The expected rows map "sending" to the uploading marker, and the voice's "failed" state
        // (set below) to the failed marker.
        image.uploadState = QStringLiteral("sending");
        PendingEntry voice;
        voice.kind = QStringLiteral("voice");
        voice.clientMessageId = QStringLiteral("c-3");
        voice.localUri = QStringLiteral("file:///tmp/v.m4a");
        voice.durationMs = 900;
        voice.uploadState = QStringLiteral("failed");
        kelo::core::ImQuotedMessage quote;
        quote.messageId = QStringLiteral("a");
        quote.quoteState = QStringLiteral("AVAILABLE");
        text.quotedMessage = quote;

        // Pending rows follow the server messages in the given order. Each takes its
        // clientMessageId as row id, role "me" and no name.
        const auto rows = build({message("a", "p-amy", "hi")}, {text, image, voice});
        QCOMPARE(describe(rows),
            (QStringList {"a|them|Amy|hi", "c-1|me|-|later|pending|failed",
                "c-2|me|-||img=file:///tmp/p.png,-,local|pending|uploading",
                "c-3|me|-||voice=file:///tmp/v.m4a,-,900|pending|failed"}));
        // Starting at 1 skips Amy's server row. Every pending row must carry p-me's roster avatar.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).avatar, std::optional<QString>(QStringLiteral("preset:3-1")));
        }
        // The quote set on the pending text entry is carried through to its row.
        QCOMPARE(rows.at(1).quotedMessage->messageId, QStringLiteral("a"));
    }

    void messageRowCarriesAvatarAndQuote()
    {
        // Server rows get the sender's roster avatar and keep the quote as given, even one whose
        // state is RECALLED.
        ImMessage reply = message("b", "p-amy", "sure");
        kelo::core::ImQuotedMessage quote;
        quote.messageId = QStringLiteral("a");
        quote.quoteState = QStringLiteral("RECALLED");
        reply.quotedMessage = quote;
        const auto rows = build({reply});
        QCOMPARE(rows.at(0).avatar, std::optional<QString>(QStringLiteral("preset:3-2")));
        QCOMPARE(rows.at(0).quotedMessage->quoteState, QStringLiteral("RECALLED"));
    }

    void privateChatDropsOtherPeopleOnly()
    {
        // The filter drops only Amy's ordinary message. The user's own rows, the agent's rows, the
        // divider and Amy's recall notice all stay. Only div-a appears because the messages are
        // one minute apart.
        const auto rows = filterPrivateChatRows(
            build({message("a", "p-me", "hi", at(9, 0)), message("b", "p-amy", "not for you", at(9, 1)),
                message("c", "p-rova", "hello", at(9, 2)), recalled(message("d", "p-amy", "gone", at(9, 3)))}));
        QCOMPARE(describe(rows),
            (QStringList {"div-a@09:00", "a|me|-|hi", "c|ai|Rova|hello", "sys:d|Amy recalled a message"}));
    }

    void zhRecalledNameIsQuoted()
    {
        // In this locale, someone else's recall shows their trimmed name in quotes, and the user's
        // own recall uses its own wording.
        kelo::i18n::I18n zh {QStringLiteral("zh-CN"), kelo::i18n::RESOURCES()};
        ChatRowsInput input;
        input.messages = {recalled(message("r", "p-amy", "x")), recalled(message("s", "p-me", "y"))};
        input.participants = kPeople;
        input.myParticipantId = QStringLiteral("p-me");
        input.now = kNow;
        const auto rows = buildChatRows(input, zh);
        QCOMPARE(rows.at(0).text, QStringLiteral("\"Amy\"撤回了一条消息"));
        QCOMPARE(rows.at(1).text, QStringLiteral("你撤回了一条消息"));
    }

    // The fallbacks are in the interface's language.
    void displayNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("personNo");
        QTest::addColumn<QString>("expected");
        // Agents show their trimmed name, otherwise the localized agent fallback, and personNo is
        // ignored. SYSTEM always shows the localized system label, whatever its name. Users show
        // their trimmed name, then personNo, then "Group member".
        QTest::newRow("agent named") << "en-US"
                                     << "AI_AGENT"
                                     << " Rova "
                                     << ""
                                     << "Rova";
        QTest::newRow("agent blank") << "en-US"
                                     << "AI_AGENT"
                                     << "  "
                                     << "P1"
                                     << "Rova";
        QTest::newRow("agent blank, Chinese") << "zh-CN"
                                              << "AI_AGENT"
                                              << ""
                                              << ""
                                              << "小章鱼";
        QTest::newRow("system") << "en-US"
                                << "SYSTEM"
                                << "Bot"
                                << ""
                                << "System";
        QTest::newRow("system, Chinese") << "zh-CN"
                                         << "SYSTEM"
                                         << "Bot"
                                         << ""
                                         << "系统";
        QTest::newRow("user named") << "en-US"
                                    << "USER"
                                    << " Lu "
                                    << "P1"
                                    << "Lu";
        QTest::newRow("user by number") << "en-US"
                                        << "USER"
                                        << ""
                                        << "P1"
                                        << "P1";
        QTest::newRow("user unknown") << "en-US"
                                      << "USER"
                                      << ""
                                      << ""
                                      << "Group member";
        QTest::newRow("user unknown, Chinese") << "zh-CN"
                                               << "USER"
                                               << ""
                                               << ""
                                               << "群成员";
    }

    void displayNames()
    {
        QFETCH(QString, locale);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, personNo);
        QFETCH(QString, expected);
        const kelo::i18n::I18n i18n {locale, kelo::i18n::RESOURCES()};
        ImParticipantItem item;
        item.participantId = QStringLiteral("x");
        item.participantType = type;
        item.displayName = name;
        // An empty column leaves personNo unset rather than empty.
        if (!personNo.isEmpty()) {
            item.personNo = personNo;
        }
        QCOMPARE(participantDisplayName(item, i18n), expected);
    }

    // People and the agent give labels by their display names, each once; the system gives none.
    void mentionLabelsOfTheChat()
    {
        // This lambda shadows the file-level person() helper and takes personNo instead of an
        // avatar.
        const auto person = [](const QString &id, const QString &type, const QString &name, const QString &no = {}) {
            ImParticipantItem item;
            item.participantId = id;
            item.participantType = type;
            item.displayName = name;
            if (!no.isEmpty()) {
                item.personNo = no;
            }
            return item;
        };
        const QList<ImParticipantItem> people {person("p1", "USER", " Amy "), person("p2", "USER", "", "P-7"),
            person("p3", "AI_AGENT", ""), person("p4", "SYSTEM", "Notices"), person("p5", "USER", "Amy"),
            person("p6", "USER", ""), person("p7", "USER", "Amy Lee")};
        // p4 is SYSTEM and gives no label. p5's "Amy" repeats p1's trimmed label and is dropped.
        // p6 falls back to "Group member". "Amy Lee" is distinct and kept. The order follows the
        // input.
        QCOMPARE(collectMentionLabels(people, m_i18n), QStringList({"Amy", "P-7", "Rova", "Group member", "Amy Lee"}));
        // An empty roster gives an empty list.
        QVERIFY(collectMentionLabels({}, m_i18n).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChatRows)
#include "tst_chat_rows.moc"
