#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimeZone>

namespace kelo::devserver {

class Clock;
class Database;
class ImService;
class SpaceService;
class WalletLedger;

// Missions and their rewards, decided here and credited to the wallets; the client only shows them.
//
// | Mission        | Period                 | Complete when                              | Pays (once per)        |
// |----------------|------------------------|--------------------------------------------|------------------------|
// | "DAILY_MUTUAL" | the service day        | both members wrote in the group that day   | person and day         |
// | "PAIR_SUCCESS" | "ONCE"                 | both people are on the island              | person and pair        |
//
// The day is the calendar day in the service's time zone. A mission that already paid this person
// for this period on another island reads "GRANTED_ELSEWHERE" there; one that can still pay reads
// "AVAILABLE"; one that paid here is "COMPLETED" (without a reward status).
class MissionService final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DailyMutualReward = 10;
    static constexpr qint64 PairSuccessReward = 50;

    MissionService(Database &db, const Clock &clock, ImService &im, SpaceService &spaces, WalletLedger &wallet,
        QTimeZone zone, QObject *parent = nullptr);

    // Credits whatever the island has completed and not yet paid (safe to call any number of times).
    void settle(const QString &spaceNo);
    // `missionsOverviewSchema` for the caller: every island they are on, missions settled first.
    QJsonObject overview(const QString &userNo);
    QString today() const;

private:
    void onMessage(const QJsonObject &message, const QString &senderType);
    bool creditOnce(const QString &userNo, const QString &code, const QString &periodKey, const QString &pairKey,
        const QString &spaceNo, qint64 reward);
    QJsonObject islandMissions(const QString &userNo, const QString &spaceNo);
    int streakDays(const QString &spaceNo, const QStringList &members);
    // "CREDITED_HERE", "CREDITED_ELSEWHERE" or empty for a credit key.
    QString creditPlace(const QString &userNo, const QString &code, const QString &periodKey, const QString &pairKey,
        const QString &spaceNo);

    Database &m_db;
    const Clock &m_clock;
    SpaceService &m_spaces;
    WalletLedger &m_wallet;
    QTimeZone m_zone;
};

} // namespace kelo::devserver
