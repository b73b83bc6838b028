#pragma once

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

namespace kelo::devserver {

class Clock;
class Database;

// Shell balances: each person's wallet (opened with the seed amount the first time it is touched) and
// each island agent's wallet, every change written to the journal. A debit never takes a balance below
// zero: it either takes the whole amount or nothing.
class WalletLedger {
public:
    WalletLedger(Database &db, const Clock &clock, qint64 seedShells);

    qint64 balance(const QString &userNo);
    void credit(const QString &userNo, qint64 amount, const QString &reason, const QString &ref);
    // False (and nothing written) when the wallet holds less than `amount`.
    bool debit(const QString &userNo, qint64 amount, const QString &reason, const QString &ref);

    qint64 agentBalance(const QString &spaceNo);
    void creditAgent(const QString &spaceNo, qint64 amount);

private:
    void open(const QString &userNo);

    Database &m_db;
    const Clock &m_clock;
    qint64 m_seed;
};

// The calendar day ("yyyy-MM-dd") of a moment in the service's time zone.
QString serviceDay(qint64 ms, const QTimeZone &zone);
// The zone named in the settings; a fixed UTC+8 when the name is unknown to this machine.
QTimeZone serviceZone(const QByteArray &ianaId);

// The island's group conversation when `userNo` is one of its current members; otherwise the wallet
// refusal "no such island" (42003), the same for an island that does not exist, so nobody learns which
// islands exist by probing.
QString requireIslandMember(Database &db, const QString &userNo, const QString &spaceNo);

} // namespace kelo::devserver
