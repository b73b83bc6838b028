/*
 * Plays the island's AI agent in the development server. It listens for accepted IM messages and
 * for islands becoming matched; replies are queued per conversation in m_pending and sent after
 * m_delayMs by respond, which prefers an answer from m_reminders when one applies and otherwise
 * uses a canned reply from replyFor. In group conversations, messages not aimed at the agent are
 * counted in m_unaddressed and only every third one is answered; the others get an
 * ASSISTANT_REPLY_SKIPPED event. On a match it posts a boarding-pass welcome card into the
 * island's group after the same delay.
 */
#include "devserver/AgentRova.h"

#include "devserver/Clock.h"
#include "devserver/Ids.h"
#include "devserver/ImService.h"
#include "devserver/ReminderService.h"
#include "devserver/SpaceService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>
#include <cstdio>

namespace kelo::devserver {

namespace {
// For unaddressed group messages, counts 1 and 2 are skipped, 3 is answered, 4 and 5 are skipped,
// 6 is answered, and so on, per conversation.
constexpr int kAnswerEveryNth = 3;

// Whitespace runs collapse to single spaces; anything over 60 characters is cut to 57 plus "...",
// so the result is at most 60 long.
QString snippet(const QString &text)
{
    const QString s = text.simplified();
    return s.size() > 60 ? s.left(57) + QStringLiteral("...") : s;
}
} // namespace

AgentRova::AgentRova(ImService &im, SpaceService &spaces, int delayMs, QObject *parent)
    : QObject(parent)
    , m_im(im)
    , m_spaces(spaces)
    , m_delayMs(delayMs)
{
    connect(&m_im, &ImService::messageAccepted, this, &AgentRova::onMessage);
    // The card waits the same delay as replies; the timer is tied to this object, so it is dropped
    // if the agent is destroyed first.
    connect(&m_spaces, &SpaceService::islandMatched, this, [this](const QString &spaceNo, const QString &group) {
        QTimer::singleShot(m_delayMs, this, [this, spaceNo, group] { postFirstMeetCard(spaceNo, group); });
    });
}

bool AgentRova::isAddressed(const QString &text, const QString &agentName)
{
    // Every check runs on the lowercased text: any question mark (ASCII '?' or U+FF1F), the
    // agent's trimmed name when it has one, or one of the fixed phrases.
    const QString t = text.toLower();
    if (t.contains(QLatin1Char('?')) || t.contains(QChar(0xFF1F)))
        return true;
    if (!agentName.trimmed().isEmpty() && t.contains(agentName.trimmed().toLower()))
        return true;
    return t.contains(QLatin1String("rova")) || t.contains(QStringLiteral("小章鱼"))
        || t.contains(QLatin1String("remind me"));
}

QString AgentRova::replyFor(
    const QString &messageType, const QString &text, const QString &agentName, const QString &senderName)
{
    // Checks run in order and the first hit wins: media type, "remind me", table, list, code,
    // greeting, question, then an echo. Keywords match as substrings anywhere, so "checklist"
    // counts as list.
    if (messageType == QLatin1String("IMAGE"))
        return QStringLiteral("What a picture! I'll keep it on the island wall.");
    if (messageType == QLatin1String("VOICE"))
        return QStringLiteral("I heard your voice message. Octopuses have excellent ears, you know.");
    const QString t = text.toLower();
    const QString who = senderName.trimmed().isEmpty() ? QStringLiteral("friend") : senderName.trimmed();
    const qsizetype remind = t.indexOf(QLatin1String("remind me"));
    if (remind >= 0) {
        const QString what = text.mid(remind + 9).trimmed();
        return what.isEmpty() ? QStringLiteral("Sure, what should I remind you about?")
                              : QStringLiteral("Okay %1, I'll remind you %2.").arg(who, snippet(what));
    }
    if (t.contains(QLatin1String("table")) || t.contains(QStringLiteral("表格"))) {
        return QStringLiteral("Here is a small plan:\n\n| Day | Plan |\n| --- | --- |\n| Sat | Beach walk |\n"
                              "| Sun | Cook together |\n");
    }
    if (t.contains(QLatin1String("list")) || t.contains(QStringLiteral("清单"))) {
        return QStringLiteral("Three ideas for today:\n\n1. Share a song\n2. Send a photo of your lunch\n"
                              "3. Ask each other **one** silly question");
    }
    if (t.contains(QLatin1String("code")) || t.contains(QStringLiteral("代码"))) {
        return QStringLiteral("Here you go:\n\n```python\nprint(\"hello from the island\")\n```");
    }
    static const QStringList greetings {QStringLiteral("hi"), QStringLiteral("hello"), QStringLiteral("hey"),
        QStringLiteral("你好"), QStringLiteral("嗨")};
    for (const QString &g : greetings) {
        // Greetings match only at the start of the message.
        if (t.startsWith(g))
            return QStringLiteral("Hi %1! %2 here, waving all eight arms.").arg(who, agentName);
    }
    if (t.contains(QLatin1Char('?')) || t.contains(QChar(0xFF1F)))
        return QStringLiteral("Good question, %1. *Thinking with all eight arms...* I'd say: trust each other.")
            .arg(who);
    // Anything else is echoed back, shortened by snippet.
    return QStringLiteral("Got it: \"%1\"").arg(snippet(text));
}

void AgentRova::onMessage(const QJsonObject &message, const QString &senderType)
{
    // Agent and system messages are ignored, so the agent never answers its own posts.
    if (senderType != QLatin1String("USER"))
        return;
    const QString conversationId = message.value(QStringLiteral("conversationId")).toString();
    const QString type = m_im.conversationType(conversationId);
    bool hasAgent = false;
    QString agentName;
    // A conversation without an AI_AGENT participant gets no reply; if there are several, the last
    // one's name is used.
    for (const auto &p : m_im.participantsOf(conversationId)) {
        if (p.type == QLatin1String("AI_AGENT")) {
            hasAgent = true;
            agentName = p.displayName;
        }
    }
    if (!hasAgent)
        return;
    const QString text
        = message.value(QStringLiteral("displayPayload")).toObject().value(QStringLiteral("text")).toString();
    // Non-group conversations are answered every time; only group messages that fail isAddressed
    // go through the counter, and addressed messages do not advance it.
    if (type == QLatin1String("GROUP") && !isAddressed(text, agentName)) {
        const int seen = ++m_unaddressed[conversationId];
        if (seen % kAnswerEveryNth != 0) {
            const QString trigger = message.value(QStringLiteral("messageId")).toString();
            QTimer::singleShot(m_delayMs, this, [this, conversationId, trigger] {
                try {
                    m_im.announce(conversationId, QStringLiteral("ASSISTANT_REPLY_SKIPPED"),
                        {{QStringLiteral("triggerMessageId"), trigger},
                            {QStringLiteral("reason"), QStringLiteral("not_addressed")}});
                } catch (const std::exception &) {
                    // The conversation went away meanwhile.
                }
            });
            return;
        }
    }
    // Only the newest message per conversation is kept, and a timer starts only when none is
    // pending. Example: with a 500 ms delay, messages at 0 and 100 ms get a single reply at about
    // 500 ms, to the second message.
    const bool scheduled = m_pending.contains(conversationId);
    m_pending.insert(conversationId, message);
    if (!scheduled)
        QTimer::singleShot(m_delayMs, this, [this, conversationId] { respond(conversationId); });
}

void AgentRova::respond(const QString &conversationId)
{
    // take clears the slot, so the next message schedules a fresh timer.
    const QJsonObject message = m_pending.take(conversationId);
    try {
        // Keeps the default name if the agent has left the conversation meanwhile.
        QString agentName = SpaceService::DefaultAgentName;
        QString senderName;
        QString senderUserNo;
        const QString sender = message.value(QStringLiteral("senderParticipantId")).toString();
        for (const auto &p : m_im.participantsOf(conversationId)) {
            if (p.type == QLatin1String("AI_AGENT"))
                agentName = p.displayName;
            if (p.id == sender) {
                senderName = p.displayName;
                senderUserNo = p.userNo;
            }
        }
        const QString type = message.value(QStringLiteral("messageType")).toString();
        const QString said
            = message.value(QStringLiteral("displayPayload")).toObject().value(QStringLiteral("text")).toString();
        std::optional<QString> reminderAnswer;
        // Reminder handling is tried only when a reminder service is attached, the message is text
        // and the sender is still a participant with a user number; when answerRequest gives
        // nothing, replyFor answers instead.
        if (m_reminders && type == QLatin1String("TEXT") && !senderUserNo.isEmpty())
            reminderAnswer = m_reminders->answerRequest(conversationId, senderUserNo, senderName, said);
        const QString text = reminderAnswer ? *reminderAnswer : replyFor(type, said, agentName, senderName);
        m_im.postAsAgent(
            conversationId, QStringLiteral("TEXT"), QStringLiteral("text.v1"), {{QStringLiteral("text"), text}});
    } catch (const std::exception &error) {
        // Errors stop here because this runs from a timer and has no caller to rethrow to.
        std::fprintf(stderr, "agent reply failed: %s\n", error.what());
    }
}

void AgentRova::postFirstMeetCard(const QString &spaceNo, const QString &groupConversationId)
{
    try {
        const auto members = m_spaces.members(spaceNo);
        // The card names two people, so islands with fewer members get no card; with more, only
        // the first two appear in the title.
        if (members.size() < 2)
            return;
        QJsonArray ticketMembers;
        for (const auto &m : members) {
            QJsonObject member {{QStringLiteral("name"), m.nickname}};
            // An empty avatar id leaves avatarKey out instead of sending an empty string.
            if (!m.avatarId.isEmpty())
                member.insert(QStringLiteral("avatarKey"), m.avatarId);
            ticketMembers.append(member);
        }
        const QString names = QStringLiteral("%1 & %2").arg(members[0].nickname, members[1].nickname);
        auto sayItem = [](const QString &id, const QString &icon, const QString &title, const QString &subtitle,
                           const QString &say) {
            return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("icon"), icon},
                {QStringLiteral("title"), title}, {QStringLiteral("subtitle"), subtitle},
                {QStringLiteral("action"),
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("say")},
                        {QStringLiteral("payload"), QJsonObject {{QStringLiteral("text"), say}}}}}};
        };
        // The ticket shows the island's invite code with voided set, and foundedAt is the time of
        // posting, not of the match.
        const QJsonObject data {{QStringLiteral("badge"), QStringLiteral("FIRST MEET")},
            {QStringLiteral("overline"), QStringLiteral("BOARDING PASS")},
            {QStringLiteral("title"), QStringLiteral("Welcome aboard, %1").arg(names)},
            {QStringLiteral("description"),
                QStringLiteral("I'm %1, the octopus of this island. Where shall we start?")
                    .arg(m_spaces.agentName(spaceNo))},
            {QStringLiteral("items"),
                QJsonArray {sayItem(QStringLiteral("zizu"), QStringLiteral("sparkles"), QStringLiteral("Read our vibe"),
                                QStringLiteral("A personality reading for two"),
                                QStringLiteral("Tell us about our personalities")),
                    sayItem(QStringLiteral("story"), QStringLiteral("book"), QStringLiteral("Tell us a story"),
                        QStringLiteral("A short island tale"), QStringLiteral("Tell us a story"))}},
            {QStringLiteral("footerHint"), QStringLiteral("MORE STOPS SOON")},
            {QStringLiteral("ticket"),
                QJsonObject {{QStringLiteral("statusText"), QStringLiteral("MATCHED")},
                    {QStringLiteral("members"), ticketMembers},
                    {QStringLiteral("foundedAt"), isoTime(QDateTime::currentMSecsSinceEpoch())},
                    {QStringLiteral("code"),
                        QJsonObject {{QStringLiteral("value"), m_spaces.inviteCode(spaceNo)},
                            {QStringLiteral("voided"), true}}}}}};
        // cardInstanceId is a new random hex value on every post.
        const QJsonObject payload {{QStringLiteral("schema"), QStringLiteral("kelo.card.message.v1")},
            {QStringLiteral("cardInstanceId"), ids::randomHex(8)},
            {QStringLiteral("fallbackText"), QStringLiteral("Welcome to your island, %1!").arg(names)},
            {QStringLiteral("card"),
                QJsonObject {{QStringLiteral("type"), QStringLiteral("onboarding.choice_list")},
                    {QStringLiteral("version"), QStringLiteral("1")}, {QStringLiteral("data"), data}}}};
        m_im.postAsAgent(groupConversationId, QStringLiteral("CARD"), QStringLiteral("kelo.card.message.v1"), payload);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "first-meet card failed: %s\n", error.what());
    }
}

} // namespace kelo::devserver
