/*
 * Keeps per-user shell balances in wallets and per-island ones in agent_wallets, mirroring each
 * user balance change into wallet_journal. Every user operation first calls open, which creates
 * the wallet with the seed amount on first touch and journals that seed. The operation then makes
 * its change and its journal entry in one transaction. Agent wallets are credited by an upsert
 * with no journal entry. The free functions give a moment's day in the service zone and check
 * island membership.
 */
#include "devserver/WalletLedger.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"

#include <QDateTime>

namespace kelo::devserver {

QString serviceDay(qint64 ms, const QTimeZone &zone)
{
    // The date follows the zone's offset at that moment, so one instant can fall on different days
    // in different zones.
    return QDateTime::fromMSecsSinceEpoch(ms, zone).date().toString(Qt::ISODate);
}

QTimeZone serviceZone(const QByteArray &ianaId)
{
    QTimeZone zone(ianaId);
    // A name this machine's time-zone database does not know falls back to a fixed 8-hour offset
    // with no daylight saving.
    return zone.isValid() ? zone : QTimeZone(8 * 3600);
}

QString requireIslandMember(Database &db, const QString &userNo, const QString &spaceNo)
{
    // COALESCE turns an island without a group conversation into an empty string, so only a
    // missing row throws; closed islands and non-members count as missing.
    const auto group = db.scalar(QStringLiteral("SELECT COALESCE(s.group_conversation_id, '') FROM spaces s "
                                                "JOIN space_members m ON m.space_no = s.space_no "
                                                "WHERE s.space_no = ? AND m.user_no = ? AND s.status <> 'CLOSED'"),
        {spaceNo, userNo});
    if (!group)
        throw ApiError(404, codes::SpaceNotFound, QStringLiteral("No such island among yours"));
    return group->toString();
}

WalletLedger::WalletLedger(Database &db, const Clock &clock, qint64 seedShells)
    : m_db(db)
    , m_clock(clock)
    , m_seed(seedShells)
{
}

void WalletLedger::open(const QString &userNo)
{
    const qint64 now = m_clock.nowMs();
    Transaction tx(m_db);
    // INSERT OR IGNORE makes open repeatable: only the first call inserts, and only then, with a
    // positive seed, is a SEED entry journalled.
    QSqlQuery q
        = m_db.run(QStringLiteral("INSERT OR IGNORE INTO wallets (user_no, balance, updated_at) VALUES (?, ?, ?)"),
            {userNo, m_seed, now});
    if (q.numRowsAffected() == 1 && m_seed > 0) {
        m_db.run(QStringLiteral("INSERT INTO wallet_journal (user_no, delta, reason, ref, created_at) "
                                "VALUES (?, ?, 'SEED', NULL, ?)"),
            {userNo, m_seed, now});
    }
    tx.commit();
}

qint64 WalletLedger::balance(const QString &userNo)
{
    open(userNo);
    // open guarantees the row exists, so the optional is dereferenced without a check.
    return m_db.scalar(QStringLiteral("SELECT balance FROM wallets WHERE user_no = ?"), {userNo})->toLongLong();
}

void WalletLedger::credit(const QString &userNo, qint64 amount, const QString &reason, const QString &ref)
{
    // Zero and negative amounts are ignored, so a credit never lowers a balance.
    if (amount <= 0)
        return;
    // open commits its own transaction before this one begins, so a new wallet stays seeded even
    // if the credit below fails.
    open(userNo);
    const qint64 now = m_clock.nowMs();
    Transaction tx(m_db);
    m_db.run(QStringLiteral("UPDATE wallets SET balance = balance + ?, updated_at = ? WHERE user_no = ?"),
        {amount, now, userNo});
    m_db.run(
        QStringLiteral("INSERT INTO wallet_journal (user_no, delta, reason, ref, created_at) VALUES (?, ?, ?, ?, ?)"),
        {userNo, amount, reason, ref, now});
    tx.commit();
}

bool WalletLedger::debit(const QString &userNo, qint64 amount, const QString &reason, const QString &ref)
{
    if (amount <= 0)
        return false;
    open(userNo);
    const qint64 now = m_clock.nowMs();
    Transaction tx(m_db);
    // The balance >= amount condition makes check and subtraction one statement: with balance 30,
    // debiting 50 matches no row and returns false before the journal insert or the commit.
    QSqlQuery q = m_db.run(QStringLiteral("UPDATE wallets SET balance = balance - ?, updated_at = ? "
                                          "WHERE user_no = ? AND balance >= ?"),
        {amount, now, userNo, amount});
    if (q.numRowsAffected() != 1)
        return false;
    m_db.run(
        QStringLiteral("INSERT INTO wallet_journal (user_no, delta, reason, ref, created_at) VALUES (?, ?, ?, ?, ?)"),
        {userNo, -amount, reason, ref, now});
    tx.commit();
    return true;
}

qint64 WalletLedger::agentBalance(const QString &spaceNo)
{
    // An island without an agent wallet reads as 0.
    return m_db.scalar(QStringLiteral("SELECT balance FROM agent_wallets WHERE space_no = ?"), {spaceNo})
        .value_or(0)
        .toLongLong();
}

void WalletLedger::creditAgent(const QString &spaceNo, qint64 amount)
{
    // excluded.balance is the amount being inserted, so an existing row gains it: balance 10
    // credited 5 becomes 15, and a missing row starts at 5.
    m_db.run(QStringLiteral("INSERT INTO agent_wallets (space_no, balance, updated_at) VALUES (?, ?, ?) "
                            "ON CONFLICT (space_no) DO UPDATE SET balance = balance + excluded.balance, "
                            "updated_at = excluded.updated_at"),
        {spaceNo, amount, m_clock.nowMs()});
}

} // namespace kelo::devserver
