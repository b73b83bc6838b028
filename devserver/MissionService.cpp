/*
 * Decides and pays the island missions. Two signals drive it: each accepted user message records
 * that its sender spoke in an open island on the service day and then settles that island, and
 * each island match settles it as well. settle pays through creditOnce, where the insert into
 * mission_credits is what stops a second payment. islandMissions and overview read the same tables
 * back to show progress, status and today's earnings, and they settle before reading, so a
 * completed mission never shows as unpaid.
 */
#include "devserver/MissionService.h"

#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/ImService.h"
#include "devserver/SpaceService.h"
#include "devserver/WalletLedger.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <cstdio>

namespace kelo::devserver {

namespace {
const QString kDailyMutual = QStringLiteral("DAILY_MUTUAL");
const QString kPairSuccess = QStringLiteral("PAIR_SUCCESS");
const QString kOnce = QStringLiteral("ONCE");
// The pair key of a mission that pays once per person whatever the pair (a bound null would never match).
const QString kAnyPair = QStringLiteral("*");

// Sorting makes the key independent of member order: members "u2" and "u1" both give "u1,u2". The
// same two people therefore carry one PAIR_SUCCESS key on any island.
QString pairKeyOf(QStringList users)
{
    users.sort();
    return users.join(QLatin1Char(','));
}
} // namespace

MissionService::MissionService(Database &db, const Clock &clock, ImService &im, SpaceService &spaces,
    WalletLedger &wallet, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
    , m_spaces(spaces)
    , m_wallet(wallet)
    , m_zone(std::move(zone))
{
    connect(&im, &ImService::messageAccepted, this, &MissionService::onMessage);
    // Errors are printed to stderr and swallowed, so a failed settle does not escape into the code
    // that emitted the match.
    connect(&spaces, &SpaceService::islandMatched, this, [this](const QString &spaceNo, const QString &) {
        try {
            settle(spaceNo);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "mission settle failed: %s\n", error.what());
        }
    });
}

QString MissionService::today() const
{
    return serviceDay(m_clock.nowMs(), m_zone);
}

void MissionService::onMessage(const QJsonObject &message, const QString &senderType)
{
    // Only messages from users count as speaking.
    if (senderType != QLatin1String("USER"))
        return;
    try {
        const QString conversationId = message.value(QStringLiteral("conversationId")).toString();
        const auto spaceNo = m_db.scalar(
            QStringLiteral("SELECT space_no FROM spaces WHERE group_conversation_id = ? AND status <> 'CLOSED'"),
            {conversationId});
        // Messages outside an open island's group conversation earn nothing.
        if (!spaceNo)
            return;
        const auto userNo = m_db.scalar(QStringLiteral("SELECT user_no FROM participants WHERE participant_id = ?"),
            {message.value(QStringLiteral("senderParticipantId")).toString()});
        if (!userNo || userNo->toString().isEmpty())
            return;
        // OR IGNORE lets a repeated activity row pass without error. The settle that follows pays
        // whatever this activity completed.
        m_db.run(QStringLiteral("INSERT OR IGNORE INTO island_activity (space_no, day, user_no) VALUES (?, ?, ?)"),
            {spaceNo->toString(), today(), userNo->toString()});
        settle(spaceNo->toString());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mission activity failed: %s\n", error.what());
    }
}

// Pays at most once per credit key. The credit row and the wallet entry are made inside one
// transaction. When the insert is ignored because a matching credit exists, no row is affected,
// the wallet is left alone and false is returned. The wallet note is the code and the space joined
// by a colon.
bool MissionService::creditOnce(const QString &userNo, const QString &code, const QString &periodKey,
    const QString &pairKey, const QString &spaceNo, qint64 reward)
{
    const qint64 now = m_clock.nowMs();
    Transaction tx(m_db);
    QSqlQuery q
        = m_db.run(QStringLiteral("INSERT OR IGNORE INTO mission_credits (user_no, code, period_key, "
                                  "pair_key, space_no, reward, day, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {userNo, code, periodKey, pairKey, spaceNo, reward, serviceDay(now, m_zone), now});
    const bool credited = q.numRowsAffected() == 1;
    if (credited)
        m_wallet.credit(userNo, reward, QStringLiteral("MISSION"), code + QLatin1Char(':') + spaceNo);
    tx.commit();
    return credited;
}

void MissionService::settle(const QString &spaceNo)
{
    QStringList users;
    for (const auto &m : m_spaces.members(spaceNo))
        users << m.userNo;
    // A lone member can complete neither mission, so nothing is paid.
    if (users.size() < 2)
        return;
    const QString pairKey = pairKeyOf(users);
    const QString day = today();
    // Counts today's activity rows for the first two members only; a count of 2 means both spoke.
    const int spokeToday = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM island_activity WHERE space_no = ? AND "
                                                      "day = ? AND user_no IN (?, ?)"),
                                   {spaceNo, day, users[0], users[1]})
                               ->toInt();
    for (const QString &user : users) {
        // PAIR_SUCCESS is keyed by "ONCE" and the pair, so settling again, or settling another
        // island with the same two people, pays nothing new. DAILY_MUTUAL is keyed by the day and
        // kAnyPair, so a person earns it once a day across all islands.
        creditOnce(user, kPairSuccess, kOnce, pairKey, spaceNo, PairSuccessReward);
        if (spokeToday >= 2)
            creditOnce(user, kDailyMutual, day, kAnyPair, spaceNo, DailyMutualReward);
    }
}

// Finds the credit for this key and reports whether it landed on this island or another; an empty
// result means the key has not paid yet.
QString MissionService::creditPlace(const QString &userNo, const QString &code, const QString &periodKey,
    const QString &pairKey, const QString &spaceNo)
{
    const auto where = m_db.scalar(QStringLiteral("SELECT space_no FROM mission_credits WHERE user_no = ? AND code = ? "
                                                  "AND period_key = ? AND pair_key = ?"),
        {userNo, code, periodKey, pairKey});
    if (!where)
        return {};
    return where->toString() == spaceNo ? QStringLiteral("CREDITED_HERE") : QStringLiteral("CREDITED_ELSEWHERE");
}

// Counts consecutive days, ending today or yesterday, on which the first two members both have an
// activity row on this island. For example, with rows for yesterday and the day before but none
// today, counting starts at yesterday and the streak is 2. A missing day ends the count.
int MissionService::streakDays(const QString &spaceNo, const QStringList &members)
{
    if (members.size() < 2)
        return 0;
    QSqlQuery q = m_db.run(QStringLiteral("SELECT day FROM island_activity WHERE space_no = ? AND user_no IN (?, ?) "
                                          "GROUP BY day HAVING COUNT(*) >= 2"),
        {spaceNo, members[0], members[1]});
    QSet<QString> days;
    while (q.next())
        days.insert(q.value(0).toString());
    QDate day = QDate::fromString(today(), Qt::ISODate);
    // Today counts once it is done; until then a streak that reached yesterday still stands.
    if (!days.contains(day.toString(Qt::ISODate)))
        day = day.addDays(-1);
    int streak = 0;
    while (days.contains(day.toString(Qt::ISODate))) {
        ++streak;
        day = day.addDays(-1);
    }
    return streak;
}

QJsonObject MissionService::islandMissions(const QString &userNo, const QString &spaceNo)
{
    // Settling first means a mission completed by this visit already reads COMPLETED.
    settle(spaceNo);
    QStringList users;
    for (const auto &m : m_spaces.members(spaceNo))
        users << m.userNo;
    const QString day = today();
    const bool paired = users.size() >= 2;

    auto mission = [&](const QString &code, const QString &title, qint64 progress, qint64 reward,
                       const QString &periodKey, const QString &place) {
        QJsonObject m {{QStringLiteral("spaceNo"), spaceNo}, {QStringLiteral("code"), code},
            {QStringLiteral("title"), title}, {QStringLiteral("progress"), progress}, {QStringLiteral("target"), 2},
            {QStringLiteral("reward"), reward}, {QStringLiteral("periodKey"), periodKey}};
        if (place == QLatin1String("CREDITED_HERE")) {
            m.insert(QStringLiteral("status"), QStringLiteral("COMPLETED"));
        } else {
            m.insert(QStringLiteral("status"), QStringLiteral("IN_PROGRESS"));
            m.insert(QStringLiteral("rewardStatus"),
                place.isEmpty() ? QStringLiteral("AVAILABLE") : QStringLiteral("GRANTED_ELSEWHERE"));
        }
        return m;
    };

    // With a partner, progress counts both members' activity today (0 to 2). Alone, it is 1 only
    // if the caller spoke.
    const qint64 spoke = paired ? m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM island_activity WHERE space_no = ? "
                                                             "AND day = ? AND user_no IN (?, ?)"),
                                          {spaceNo, day, users[0], users[1]})
                                      ->toLongLong()
                                : m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM island_activity WHERE space_no = ? "
                                                             "AND day = ? AND user_no = ?"),
                                          {spaceNo, day, userNo})
                                      ->toLongLong();
    QJsonArray missions;
    missions.append(mission(kDailyMutual, QStringLiteral("Both say something today"), spoke, DailyMutualReward, day,
        creditPlace(userNo, kDailyMutual, day, kAnyPair, spaceNo)));
    // Progress is the member count against the target of 2. Without a partner there is no pair
    // key, so the place is empty and the reward reads AVAILABLE.
    missions.append(mission(kPairSuccess, QStringLiteral("Both make it to the island"), users.size(), PairSuccessReward,
        kOnce, paired ? creditPlace(userNo, kPairSuccess, kOnce, pairKeyOf(users), spaceNo) : QString()));

    // Sums only today's credits for this caller on this island, so a DAILY_MUTUAL paid elsewhere
    // today is not counted here.
    const qint64 earned = m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(reward), 0) FROM mission_credits WHERE "
                                                     "user_no = ? AND space_no = ? AND day = ?"),
                                  {userNo, spaceNo, day})
                              ->toLongLong();
    return {{QStringLiteral("spaceNo"), spaceNo}, {QStringLiteral("todayEarned"), earned},
        {QStringLiteral("streakDays"), streakDays(spaceNo, users)}, {QStringLiteral("missions"), missions}};
}

QJsonObject MissionService::overview(const QString &userNo)
{
    // Closed islands are skipped. Islands are listed in the order the caller joined them, with
    // space_no breaking ties.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT m.space_no FROM space_members m JOIN spaces s ON s.space_no = "
                                          "m.space_no WHERE m.user_no = ? AND s.status <> 'CLOSED' "
                                          "ORDER BY m.joined_at, m.space_no"),
        {userNo});
    QStringList spaces;
    while (q.next())
        spaces << q.value(0).toString();
    QJsonArray islands;
    for (const QString &spaceNo : spaces)
        islands.append(islandMissions(userNo, spaceNo));
    return {{QStringLiteral("islands"), islands}};
}

} // namespace kelo::devserver
