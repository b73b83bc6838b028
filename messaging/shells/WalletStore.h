#pragma once

#include "core/records/IslandRecords.h"
#include "messaging/SessionSource.h"
#include "messaging/SharedTask.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::messaging {

class ConversationsStore;

inline constexpr char MISSIONS_IDLE[] = "idle";
inline constexpr char MISSIONS_LOADING[] = "loading";
inline constexpr char MISSIONS_READY[] = "ready";
inline constexpr char MISSIONS_ERROR[] = "error";
inline constexpr qint64 WALLET_REFRESH_THROTTLE_MS = 5000;

// The signed-in person's shell balance and the missions of every island, refreshed together: the
// Missions tab, the Me tab and the gift sheet read it; a gift writes its new balance here.
//
// Refreshes are coalesced (callers share the request pair in flight) and an unforced one within 5 s
// of the last finish is dropped. A failed wallet read keeps the balance; a failed missions read shows
// "error" only before the first success. The store empties itself when the user signs out or another
// user signs in, and an answer that arrives after that is dropped.
class WalletStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariant balance READ balanceForQml NOTIFY balanceChanged) // number or null
    Q_PROPERTY(QString missionsStatus READ missionsStatus NOTIFY missionsChanged)

public:
    struct Options {
        std::function<QCoro::Task<core::Balance>()> fetchWallet;
        std::function<QCoro::Task<core::MissionsOverview>()> fetchMissions;
        std::function<qint64()> now;
    };

    // The conversations store and the session must outlive this store.
    WalletStore(Options options, ConversationsStore &conversations, SessionSource &session, QObject *parent = nullptr);
    ~WalletStore() override;
    static WalletStore *create(QQmlEngine *qml, QJSEngine *js);

    std::optional<double> balance() const { return m_balance; }
    const QList<core::IslandMissions> &islands() const { return m_islands; }
    QString missionsStatus() const { return m_status; }
    // The missions record of one island, when the service listed it.
    std::optional<core::IslandMissions> islandMissions(const QString &spaceNo) const;

    // Never fails; see the class comment for when it asks the service.
    QCoro::Task<> refresh(bool force = false);
    Q_INVOKABLE void startRefresh(bool force = false);
    // A gift's answer carries the new balance.
    void setBalance(double balance);
    // Back to nothing known: balance null, no islands, "idle"; a refresh in flight writes nothing.
    void reset();

signals:
    void balanceChanged();
    void missionsChanged();

private:
    QVariant balanceForQml() const;
    void onConversationsChanged();
    void onSessionChanged();
    static QCoro::Task<bool> run(WalletStore *self, std::weak_ptr<bool> alive, quint64 generation);

    Options m_options;
    ConversationsStore &m_conversations;
    SessionSource &m_session;
    std::optional<double> m_balance;
    QList<core::IslandMissions> m_islands;
    QString m_status = QString::fromLatin1(MISSIONS_IDLE);
    std::optional<SharedTask<bool>> m_inflight;
    qint64 m_lastFinishedAt = 0;
    std::optional<QString> m_islandSignature;
    QString m_userNo;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::messaging
