#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimeZone>

namespace kelo::devserver {

class Clock;
class Database;
class WalletLedger;
struct ServerSettings;

// Food for an island's octopus, bought with shells. A send is idempotent by its request id: the same
// sender and id answer the first result again without a second charge; the same id with another island
// or food is a conflict (42002). Checks, in order: gifting on (42008), the caller on the island (42003),
// a known food (42009), the sender's pause on this island (42010), the sender's daily count on this
// island (42011), enough shells (42001). The price goes to the island agent's wallet.
class GiftService final : public QObject {
    Q_OBJECT
public:
    GiftService(Database &db, const Clock &clock, WalletLedger &wallet, const ServerSettings &settings, QTimeZone zone,
        QObject *parent = nullptr);

    QJsonObject catalogue();
    QJsonObject send(const QString &userNo, const QString &spaceNo, const QString &requestId, const QString &skuCode);
    QJsonObject records(const QString &userNo, const QString &spaceNo, int page, int size);

    QJsonObject transferToAgent(const QString &userNo, const QString &requestId, const QString &spaceNo, qint64 amount);
    QJsonObject agentWallet(const QString &userNo, const QString &spaceNo);

signals:
    // A new gift was paid for (never for a repeated request).
    void giftSent(const QString &spaceNo, const QString &groupConversationId, const QString &senderName,
        const QString &skuNameEn);

private:
    QJsonObject sendResult(qint64 recordId, qint64 createdAt, const QString &userNo);

    Database &m_db;
    const Clock &m_clock;
    WalletLedger &m_wallet;
    const ServerSettings &m_settings;
    QTimeZone m_zone;
};

} // namespace kelo::devserver
