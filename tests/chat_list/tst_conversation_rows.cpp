// The rows' texts: previews, drafts, titles, the unread badge, the list-shown figures and routes.
#include "chat/list/ConversationRows.h"
#include "core/i18n/Dictionary.h"
#include "core/i18n/I18n.h"

#include <QTest>

using namespace kelo::chat;
using kelo::core::GroupSummary;
using kelo::core::ImParticipantItem;

namespace {

// These tests check the pure row helpers from ConversationRows: preview lines with drafts and
// placeholders, the unread badge text, group and private titles, the list-shown analytics props
// and chat routes. Each data-driven test has a `_data` table of inputs and expected outputs; the
// matching slot fetches a row and calls one free function. Texts depend on locale, so two I18n
// objects over the same resources, one en-US and one zh-CN, are built once per test object and
// picked by each row's locale. The member helper builds participants whose id is the type joined
// with the name, so members in one list stay distinct.
ImParticipantItem member(const QString &type, const std::optional<QString> &name = std::nullopt)
{
    ImParticipantItem m;
    m.participantId = type + name.value_or(QString());
    m.participantType = type;
    m.displayName = name;
    return m;
}

} // namespace

class TestConversationRows : public QObject {
    Q_OBJECT

    kelo::i18n::I18n m_en {QStringLiteral("en-US"), kelo::i18n::RESOURCES()};
    // Both I18n objects are built once and shared by every test row.
    kelo::i18n::I18n m_zh {QStringLiteral("zh-CN"), kelo::i18n::RESOURCES()};

private slots:
    void previewLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("preview"); // null: missing
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("isDraft");
        QTest::addColumn<QString>("text");

        // Each row gives the locale, preview, draft and kind (group or private), then the expected
        // draft flag and the text shown.
        QTest::newRow("text as it is") << "en-US"
                                       << "see you at 6"
                                       << "" << true << false << "see you at 6";
        QTest::newRow("image placeholder") << "en-US"
                                           << "[image]"
                                           << "" << true << false << "[Image]";
        QTest::newRow("image placeholder zh") << "zh-CN"
                                              << "[image]"
                                              << "" << true << false << "[图片]";
        QTest::newRow("voice placeholder") << "en-US"
                                           << "[voice]"
                                           << "" << false << false << "[Voice]";
        QTest::newRow("voice placeholder zh") << "zh-CN"
                                              << "[voice]"
                                              << "" << false << false << "[语音]";
        // Only the exact lowercase "[image]" is replaced, so "[Image]" passes through as written.
        QTest::newRow("placeholder match is exact") << "en-US"
                                                    << "[Image]"
                                                    << "" << true << false << "[Image]";
        QTest::newRow("card preview shows as sent") << "en-US"
                                                    << "[Island Ticket] First meet"
                                                    << "" << true << false << "[Island Ticket] First meet";
        QTest::newRow("recalled preview shows as sent") << "en-US"
                                                        << "Bo recalled a message"
                                                        << "" << true << false << "Bo recalled a message";
        // A missing preview falls back to a placeholder that depends on the kind: group rows
        // invite a first message, private rows describe the AI.
        QTest::newRow("missing, group") << "en-US" << QString() << "" << true << false
                                        << "Say something to get started";
        QTest::newRow("missing, group zh") << "zh-CN" << QString() << "" << true << false << "来说点什么吧";
        QTest::newRow("missing, private") << "en-US" << QString() << "" << false << false << "Your personal AI";
        QTest::newRow("missing, private zh") << "zh-CN" << QString() << "" << false << false << "你的专属 AI";
        // An empty preview string is engaged but gives the same fallback as a missing one.
        QTest::newRow("empty counts as missing") << "en-US"
                                                 << ""
                                                 << "" << false << false << "Your personal AI";
        QTest::newRow("draft replaces an image preview") << "en-US"
                                                         << "[image]"
                                                         << "half typed" << true << true << "half typed";
        QTest::newRow("draft replaces a missing preview") << "en-US" << QString() << "hey" << false << true << "hey";
        // A non-blank draft is shown with its leading and trailing spaces kept.
        QTest::newRow("draft kept untrimmed") << "en-US"
                                              << "x"
                                              << "  hey " << true << true << "  hey ";
        // A whitespace-only draft does not count, so the preview "x" shows and isDraft is false.
        QTest::newRow("blank draft is no draft") << "en-US"
                                                 << "x"
                                                 << "  \n " << true << false << "x";
        // "\n" and "\r\n" each collapse to one space: "one\ntwo\r\nthree" becomes "one two three".
        QTest::newRow("draft on one line") << "en-US"
                                           << "x"
                                           << "one\ntwo\r\nthree" << true << true << "one two three";
        QTest::newRow("preview on one line") << "en-US"
                                             << "a\nb"
                                             << "" << true << false << "a b";
    }
    void previewLine()
    {
        QFETCH(QString, locale);
        QFETCH(QString, preview);
        QFETCH(QString, draft);
        QFETCH(bool, group);
        QFETCH(bool, isDraft);
        QFETCH(QString, text);
        // Any locale other than "zh-CN" uses the English dictionary.
        const auto &i18n = locale == u"zh-CN" ? m_zh : m_en;
        // Only a null QString becomes std::nullopt; an empty one is passed as an optional holding
        // "".
        const PreviewLine line = kelo::chat::previewLine(preview.isNull() ? std::nullopt : std::optional(preview),
            draft, group ? RowKind::Group : RowKind::Private, i18n);
        // Compares draft flag and text together through PreviewLine's equality.
        QCOMPARE(line, (PreviewLine {isDraft, text}));
    }

    void draftPrefixTexts()
    {
        // The dictionary entry has no trailing space; the QML test expects "[Draft] ", so the
        // space is added by the row.
        QCOMPARE(m_en.t(QStringLiteral("conversations.draftPrefix")), QStringLiteral("[Draft]"));
        QCOMPARE(m_zh.t(QStringLiteral("conversations.draftPrefix")), QStringLiteral("[草稿]"));
    }

    void unreadBadgeText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Zero and negative counts give no badge, 1 to 99 show the number, and 100 or more show
        // "99+".
        QTest::newRow("0: no badge") << qint64(0) << "";
        QTest::newRow("negative: no badge") << qint64(-3) << "";
        QTest::newRow("1") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
        QTest::newRow("huge") << qint64(123456) << "99+";
    }
    void unreadBadgeText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(kelo::chat::unreadBadgeText(count), text);
    }

    // Each row gives the island's display name and members, then the expected group title and
    // private title.
    void titles_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QList<ImParticipantItem>>("members");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("privateTitle");
        // Names are trimmed: "  Pier 9 " becomes "Pier 9" and "  Tako " becomes "Tako".
        QTest::newRow("named island, named agent")
            << "  Pier 9 " << QList {member("USER", "Ada"), member("AI_AGENT", "  Tako ")} << "Pier 9"
            << "Tako";
        // A blank island name or a blank agent name falls back to the default title.
        QTest::newRow("blank names fall back") << "   " << QList {member("AI_AGENT", "  ")} << "Rova · Our Island"
                                               << "Private chat with Rova";
        QTest::newRow("no agent member") << "" << QList {member("USER", "Ada")} << "Rova · Our Island"
                                         << "Private chat with Rova";
        // With two agents, the first one in member order names the private row.
        QTest::newRow("the first agent names the row")
            << "x" << QList {member("AI_AGENT", "One"), member("AI_AGENT", "Two")} << "x"
            << "One";
    }
    void titles()
    {
        QFETCH(QString, displayName);
        QFETCH(QList<ImParticipantItem>, members);
        QFETCH(QString, group);
        QFETCH(QString, privateTitle);
        QCOMPARE(groupTitle(displayName, m_en), group);
        QCOMPARE(kelo::chat::privateTitle(members, m_en), privateTitle);
    }

    void listShowProps()
    {
        // One USER plus the agent counts as waiting; its private unread count of 40 sits in
        // directAi.
        GroupSummary waiting; // one user and the agent: waiting
        waiting.conversationId = QStringLiteral("g1");
        waiting.unreadCount = 3;
        waiting.members = QList {member("USER", "Ada"), member("AI_AGENT")};
        waiting.directAi = kelo::core::GroupSummaryDirectAi {QStringLiteral("d1"), 40, {}, {}};
        GroupSummary unknown; // members unknown: not waiting
        unknown.conversationId = QStringLiteral("g2");
        unknown.unreadCount = 2;
        GroupSummary paired;
        paired.conversationId = QStringLiteral("g3");
        paired.members = QList {member("USER", "Ada"), member("USER", "Bo"), member("AI_AGENT")};

        // Totals for the three islands: group_count 3, waiting_count 1 (only `waiting`),
        // total_unread 3 + 2 + 0 = 5. The 40 private unread is left out.
        const QJsonObject props = kelo::chat::listShowProps({waiting, unknown, paired});
        QCOMPARE(props.value("has_group").toBool(), true);
        QCOMPARE(props.value("group_count").toInteger(), 3);
        QCOMPARE(props.value("waiting_count").toInteger(), 1);
        QCOMPARE(props.value("total_unread").toInteger(), 5); // private counts left out
        // Exactly these four keys are present.
        QCOMPARE(props.size(), 4);

        // The defaults true and -1 would show through if a key were missing, so false and 0 prove
        // the keys are present for an empty list.
        const QJsonObject none = kelo::chat::listShowProps({});
        QCOMPARE(none.value("has_group").toBool(true), false);
        QCOMPARE(none.value("group_count").toInteger(-1), 0);
    }

    void chatRoute_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("route");
        QTest::newRow("group") << true << "c_123"
                               << "/chat/group/c_123";
        QTest::newRow("private") << false << "dm-9"
                                 << "/chat/dm/dm-9";
        // The id is percent-encoded as one path segment: "/" becomes %2F, "?" %3F and "=" %3D,
        // while the dots stay, so the result stays under /chat/group/.
        QTest::newRow("an id cannot reach another route") << true << "../../debug?x=1"
                                                          << "/chat/group/..%2F..%2Fdebug%3Fx%3D1";
    }
    void chatRoute()
    {
        QFETCH(bool, group);
        QFETCH(QString, id);
        QFETCH(QString, route);
        QCOMPARE(kelo::chat::chatRoute(group ? RowKind::Group : RowKind::Private, id), route);
    }
};

// No GUI is needed here, so a core application is enough.
QTEST_GUILESS_MAIN(TestConversationRows)
#include "tst_conversation_rows.moc"
