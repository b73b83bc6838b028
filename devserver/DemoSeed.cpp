/*
 * Fills the database with a small demo: two users found or created by phone, one matched island
 * between them with its first-meet card, a short group chat with one agent answer, and a private
 * agent chat for each user. seedDemo returns the two phone numbers so they can be used to sign in.
 * Once the first user already has an island, it returns early without creating anything more.
 */
#include "devserver/DemoSeed.h"

#include "devserver/AgentRova.h"
#include "devserver/Database.h"
#include "devserver/ImService.h"
#include "devserver/SpaceService.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <QUuid>

namespace kelo::devserver {

namespace {
// Follows the same find-or-create rule as sign-in, but also stores the nickname and reads the
// system time directly.
QString ensureUser(Database &db, const QString &phone, const QString &nickname)
{
    if (const auto existing = db.scalar(QStringLiteral("SELECT user_no FROM users WHERE phone = ?"), {phone}))
        return existing->toString();
    const qint64 next = db.scalar(QStringLiteral("SELECT next_no FROM user_counter WHERE id = 1"))->toLongLong();
    db.run(QStringLiteral("UPDATE user_counter SET next_no = next_no + 1 WHERE id = 1"));
    const QString userNo = QString::number(next);
    db.run(QStringLiteral("INSERT INTO users (user_no, phone, nickname, created_at) VALUES (?, ?, ?, ?)"),
        {userNo, phone, nickname, QDateTime::currentMSecsSinceEpoch()});
    return userNo;
}

void say(ImService &im, const QString &userNo, const QString &conversationId, const QString &text)
{
    const auto me = im.requireMember(conversationId, userNo);
    // A fresh random client message id on each call keeps repeated lines from colliding in the
    // unique index on conversation, sender and client message id.
    ImService::SendInput input {conversationId, {}, me.id, QStringLiteral("demo-") + QUuid::createUuid().toString(),
        QStringLiteral("TEXT"), QStringLiteral("text.v1"), {{QStringLiteral("text"), text}}, {}};
    im.send(userNo, input);
}
} // namespace

QStringList seedDemo(Database &db, SpaceService &spaces, ImService &im, AgentRova &rova)
{
    const QStringList phones {QStringLiteral("+86 13800000001"), QStringLiteral("+86 13800000002")};
    const QString alice = ensureUser(db, phones[0], QStringLiteral("Mika"));
    const QString bob = ensureUser(db, phones[1], QStringLiteral("Jun"));
    if (!spaces.cards(alice).isEmpty())
        return phones;

    // The agent stays quiet while the history is written; its lines are written here in order.
    const QSignalBlocker quietSpaces(&spaces);
    // Both blockers last until seedDemo returns, so the private chats created below are also
    // written without signals.
    const QSignalBlocker quietIm(&im);
    const QJsonObject pairing
        = spaces.createPairing(alice, QStringLiteral("Mika"), QStringLiteral("Jun"), QStringLiteral("preset:1-1"));
    const QJsonObject joined = spaces.join(bob, pairing.value(QStringLiteral("inviteCode")).toString(), std::nullopt);
    const QString spaceNo = joined.value(QStringLiteral("spaceNo")).toString();
    const QString group = joined.value(QStringLiteral("conversationId")).toString();
    rova.postFirstMeetCard(spaceNo, group);
    say(im, alice, group, QStringLiteral("Hi Jun! Welcome to our island 🏝️"));
    say(im, bob, group, QStringLiteral("Hey Mika, this octopus is cute"));
    say(im, alice, group, QStringLiteral("Rova, can you make us a list of weekend ideas?"));
    // The agent's group answer is built with the same rule function it uses live, called with
    // "list" as the text.
    im.postAsAgent(group, QStringLiteral("TEXT"), QStringLiteral("text.v1"),
        {{QStringLiteral("text"),
            AgentRova::replyFor(QStringLiteral("TEXT"), QStringLiteral("list"), SpaceService::DefaultAgentName,
                QStringLiteral("Mika"))}});
    for (const QString &user : {alice, bob}) {
        const QString direct = spaces.createDirectAi(user, spaceNo).value(QStringLiteral("conversationId")).toString();
        im.postAsAgent(direct, QStringLiteral("TEXT"), QStringLiteral("text.v1"),
            {{QStringLiteral("text"), QStringLiteral("This is our private corner. Ask me anything!")}});
    }
    return phones;
}

} // namespace kelo::devserver
