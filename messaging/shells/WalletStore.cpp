/*
 * Holds the balance and every island's missions for one user, and refreshes both with one paired
 * request. refresh shares a pending request through a SharedTask slot and throttles unforced
 * calls. run awaits both answers, then checks a weak liveness token and a generation counter
 * before writing. reset bumps that generation on a user-number change or when the conversations
 * store goes idle. A change in the set of island spaces forces a refresh.
 */
#include "messaging/shells/WalletStore.h"

#include "messaging/ConversationsStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QStringList>
#include <algorithm>

namespace kelo::messaging {

namespace {
// Turns a throwing call into nullopt, so a failed wallet read cannot discard the missions answer,
// nor a failed missions read the balance.
template <typename T> QCoro::Task<std::optional<T>> settled(std::function<QCoro::Task<T>()> call)
{
    try {
        co_return co_await call();
    } catch (...) {
        co_return std::nullopt;
    }
}

// Builds an order-free key for the set of islands: spaces are sorted, and groups without a space
// number are skipped. Example: groups with spaces "b", none and "a" give "a,b".
QString islandSignature(const QList<core::GroupSummary> &groups)
{
    QStringList spaces;
    for (const core::GroupSummary &g : groups) {
        if (g.spaceNo && !g.spaceNo->isEmpty()) {
            spaces << *g.spaceNo;
        }
    }
    std::sort(spaces.begin(), spaces.end());
    return spaces.join(QLatin1Char(','));
}
} // namespace

WalletStore::WalletStore(Options options, ConversationsStore &conversations, SessionSource &session, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_conversations(conversations)
    , m_session(session)
    , m_userNo(session.userNo())
{
    connect(&m_conversations, &ConversationsStore::stateChanged, this, &WalletStore::onConversationsChanged);
    connect(&m_session, &SessionSource::changed, this, &WalletStore::onSessionChanged);
}

WalletStore::~WalletStore() = default;

WalletStore *WalletStore::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<WalletStore>(js);
}

QVariant WalletStore::balanceForQml() const
{
    return m_balance ? QVariant(*m_balance) : QVariant();
}

std::optional<core::IslandMissions> WalletStore::islandMissions(const QString &spaceNo) const
{
    for (const core::IslandMissions &island : m_islands) {
        if (island.spaceNo == spaceNo) {
            return island;
        }
    }
    return std::nullopt;
}

QCoro::Task<> WalletStore::refresh(bool force)
{
    if (m_inflight) {
        co_await m_inflight->result();
        co_return;
    }
    // Example: with the last finish at 10000 ms and now at 13000 ms, 3000 < 5000, so the call
    // returns without asking. Calls with force, or on a store that never finished (0), go through.
    if (!force && m_lastFinishedAt > 0 && m_options.now() - m_lastFinishedAt < WALLET_REFRESH_THROTTLE_MS) {
        co_return;
    }
    // Once the status is "ready", a refresh keeps it, so loaded missions stay shown instead of
    // switching to loading.
    if (m_status != QLatin1String(MISSIONS_READY)) {
        m_status = QString::fromLatin1(MISSIONS_LOADING);
        emit missionsChanged();
    }
    SharedTask<bool> task(run(this, m_alive, m_generation));
    // run clears the slot when it finishes, so a task that is already done is not stored;
    // otherwise later callers would await it instead of refreshing.
    if (!task.isDone()) {
        m_inflight = task;
    }
    co_await task.result();
}

QCoro::Task<bool> WalletStore::run(WalletStore *self, std::weak_ptr<bool> alive, quint64 generation)
{
    // Both requests start before either is awaited, so they run side by side.
    auto wallet = settled<core::Balance>(self->m_options.fetchWallet);
    auto missions = settled<core::MissionsOverview>(self->m_options.fetchMissions);
    const std::optional<core::Balance> balance = co_await std::move(wallet);
    const std::optional<core::MissionsOverview> overview = co_await std::move(missions);
    if (alive.expired() || self->m_generation != generation) {
        co_return false; // signed out or another user meanwhile
    }
    // balanceChanged fires only when the value differs or none was known before.
    if (balance && (!self->m_balance || *self->m_balance != balance->balance)) {
        self->m_balance = balance->balance;
        emit self->balanceChanged();
    }
    if (overview) {
        self->m_islands = overview->islands;
        self->m_status = QString::fromLatin1(MISSIONS_READY);
        emit self->missionsChanged();
    } else if (self->m_status != QLatin1String(MISSIONS_READY)) {
        self->m_status = QString::fromLatin1(MISSIONS_ERROR);
        emit self->missionsChanged();
    }
    // This is set after failures too, so a failed refresh also holds off unforced ones for the
    // throttle window.
    self->m_lastFinishedAt = self->m_options.now();
    self->m_inflight.reset();
    co_return true;
}

void WalletStore::startRefresh(bool force)
{
    kelo::startDetached(refresh(force), [](std::exception_ptr) {});
}

void WalletStore::setBalance(double balance)
{
    if (m_balance && *m_balance == balance) {
        return;
    }
    m_balance = balance;
    emit balanceChanged();
}

void WalletStore::reset()
{
    ++m_generation;
    m_inflight.reset();
    m_lastFinishedAt = 0;
    m_islandSignature.reset();
    // Signals fire only for what held something before, so resetting an empty store emits nothing.
    const bool hadBalance = m_balance.has_value();
    const bool hadMissions = !m_islands.isEmpty() || m_status != QLatin1String(MISSIONS_IDLE);
    m_balance.reset();
    m_islands.clear();
    m_status = QString::fromLatin1(MISSIONS_IDLE);
    if (hadBalance) {
        emit balanceChanged();
    }
    if (hadMissions) {
        emit missionsChanged();
    }
}

void WalletStore::onConversationsChanged()
{
    const QString status = m_conversations.status();
    // The conversations store going idle empties this store as well.
    if (status == QLatin1String(CONVERSATIONS_IDLE)) {
        reset();
        return;
    }
    if (status != QLatin1String(CONVERSATIONS_READY)) {
        return;
    }
    const QString signature = islandSignature(m_conversations.groups());
    // The first ready list only records the signature and starts no refresh. Later, a differing
    // signature forces a refresh past the throttle.
    if (!m_islandSignature) {
        m_islandSignature = signature;
        return;
    }
    if (*m_islandSignature != signature) {
        m_islandSignature = signature;
        startRefresh(true); // an island was added or left
    }
}

void WalletStore::onSessionChanged()
{
    const QString userNo = m_session.userNo();
    if (userNo != m_userNo) {
        m_userNo = userNo;
        reset();
    }
}

} // namespace kelo::messaging
