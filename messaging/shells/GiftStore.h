#pragma once

#include "core/records/IslandRecords.h"
#include "messaging/SessionSource.h"
#include "messaging/SharedTask.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::core {
class LocalStorage;
}

namespace kelo::messaging {

class WalletStore;

inline constexpr char CATALOG_IDLE[] = "idle";
inline constexpr char CATALOG_LOADING[] = "loading";
inline constexpr char CATALOG_READY[] = "ready";
inline constexpr char CATALOG_ERROR[] = "error";
inline constexpr char FEED_IDLE[] = "idle";
inline constexpr char FEED_SLIDE[] = "slide";
inline constexpr char FEED_EAT[] = "eat";
inline constexpr char FEED_BURST[] = "burst";
// How long each feeding phase lasts (ms): the food slides along the field, the octopus eats, hearts.
inline constexpr int FEED_SLIDE_MS = 1100;
inline constexpr int FEED_EAT_MS = 900;
inline constexpr int FEED_BURST_MS = 1000;

// Gifts for the island's octopus: the catalogue, the pause before the next gift, the feeding
// animation's phase (every composer on screen follows it) and the gift entry's "new" dot.
//
// A successful send writes the new balance into the wallet store, sets the pause and starts the
// feeding: "slide", then "eat" at 1100 ms, "burst" at 2000 ms and "idle" at 3000 ms; another gift
// restarts it. A failed send changes nothing. Everything but the entry dot (which is about this
// device) is cleared when the user signs out or another user signs in.
class GiftStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool giftEnabled READ giftEnabled NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList skus READ skusForQml NOTIFY catalogChanged)
    Q_PROPERTY(QString catalogStatus READ catalogStatus NOTIFY catalogChanged)
    Q_PROPERTY(QVariant cooldownUntil READ cooldownUntilForQml NOTIFY cooldownChanged) // ms or null
    Q_PROPERTY(QString feedPhase READ feedPhase NOTIFY feedChanged)
    Q_PROPERTY(QVariant feedSkuCode READ feedSkuCodeForQml NOTIFY feedChanged) // text or null
    Q_PROPERTY(bool feeding READ isFeeding NOTIFY feedChanged)
    Q_PROPERTY(bool showEntryBadge READ showEntryBadge NOTIFY entryBadgeChanged)

public:
    struct Options {
        std::function<QCoro::Task<core::GiftSkusResult>()> fetchCatalog;
        std::function<QCoro::Task<core::SendGiftResult>(QString spaceNo, QString skuCode, QString requestId)> sendGift;
        core::LocalStorage *storage = nullptr; // the entry dot's flag; null keeps it in memory
        std::function<qint64()> now;
    };

    // The wallet store and the session must outlive this store.
    GiftStore(Options options, WalletStore &wallet, SessionSource &session, QObject *parent = nullptr);
    ~GiftStore() override;
    static GiftStore *create(QQmlEngine *qml, QJSEngine *js);

    bool giftEnabled() const { return m_giftEnabled; }
    const QList<core::GiftSku> &skus() const { return m_skus; }
    QString catalogStatus() const { return m_catalogStatus; }
    std::optional<qint64> cooldownUntil() const { return m_cooldownUntil; }
    QString feedPhase() const { return m_feedPhase; }
    std::optional<QString> feedSkuCode() const { return m_feedSkuCode; }
    bool isFeeding() const { return m_feedPhase != QLatin1String(FEED_IDLE); }
    bool showEntryBadge() const { return m_showEntryBadge; }
    std::optional<core::GiftSku> sku(const QString &code) const;

    // Concurrent callers share one request; a failure after "ready" keeps the old catalogue.
    QCoro::Task<> fetchCatalog();
    Q_INVOKABLE void startFetchCatalog();
    Q_INVOKABLE void markEntryOpened();
    // The service's answer, or its failure unchanged (then nothing here changes).
    QCoro::Task<core::SendGiftResult> sendGift(QString spaceNo, QString skuCode, QString requestId);
    // Gifting was turned off by the service: the entry hides.
    void disable();
    void reset();

signals:
    void catalogChanged();
    void cooldownChanged();
    void feedChanged();
    void entryBadgeChanged();

private:
    QVariantList skusForQml() const;
    QVariant cooldownUntilForQml() const;
    QVariant feedSkuCodeForQml() const;
    void setFeedPhase(const QString &phase, const std::optional<QString> &sku);
    void stopFeeding();
    static QCoro::Task<bool> runCatalog(GiftStore *self, std::weak_ptr<bool> alive, quint64 generation);

    Options m_options;
    WalletStore &m_wallet;
    SessionSource &m_session;
    bool m_giftEnabled = false;
    QList<core::GiftSku> m_skus;
    QString m_catalogStatus = QString::fromLatin1(CATALOG_IDLE);
    std::optional<qint64> m_cooldownUntil;
    QString m_feedPhase = QString::fromLatin1(FEED_IDLE);
    std::optional<QString> m_feedSkuCode;
    bool m_showEntryBadge = true;
    QTimer m_toEat;
    QTimer m_toBurst;
    QTimer m_toIdle;
    std::optional<SharedTask<bool>> m_catalogInflight;
    QString m_userNo;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The pause after a gift, as the store keeps it: now plus `cooldownSeconds` when given, else the
// answer's `cooldownUntil` (ms since the epoch), else none.
std::optional<qint64> cooldownUntilAfter(const core::SendGiftResult &result, qint64 nowMs);

} // namespace kelo::messaging
