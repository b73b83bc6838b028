/*
 * Keeps the gift catalogue, the pause before the next gift and the feeding animation's phase for
 * one signed-in user, and drives that phase with three single-shot timers. Concurrent catalogue
 * fetches share one in-flight task. Its coroutine checks a weak liveness token and a generation
 * counter after each await and before it touches the store. reset() bumps that generation whenever
 * the session's user number changes, so answers begun for the previous user are dropped. The entry
 * badge alone survives reset, and it is backed by local storage when one is given.
 */
#include "messaging/shells/GiftStore.h"

#include "core/LocalStorage.h"
#include "core/StorageKeys.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QVariantMap>
#include <cmath>

namespace kelo::messaging {

// cooldownSeconds wins over cooldownUntil, and a NaN or infinite value is passed over as if
// absent. Example: cooldownSeconds 2.5 at nowMs 10000 gives 10000 + llround(2500) = 12500.
std::optional<qint64> cooldownUntilAfter(const core::SendGiftResult &result, qint64 nowMs)
{
    if (result.cooldownSeconds && std::isfinite(*result.cooldownSeconds)) {
        return nowMs + static_cast<qint64>(std::llround(*result.cooldownSeconds * 1000));
    }
    if (result.cooldownUntil && std::isfinite(*result.cooldownUntil)) {
        return static_cast<qint64>(std::llround(*result.cooldownUntil));
    }
    return std::nullopt;
}

GiftStore::GiftStore(Options options, WalletStore &wallet, SessionSource &session, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_wallet(wallet)
    , m_session(session)
    , m_userNo(session.userNo())
{
    // The badge starts hidden when storage already yields a value for the key, which
    // markEntryOpened writes. Without storage it starts shown on every run.
    if (m_options.storage) {
        m_showEntryBadge = !m_options.storage->get(QString::fromLatin1(core::GIFT_ENTRY_OPENED_STORAGE_KEY));
    }
    for (QTimer *t : {&m_toEat, &m_toBurst, &m_toIdle}) {
        t->setSingleShot(true);
    }
    // The intervals are sums because sendGift starts all three timers at the same moment, so each
    // one counts from the send and not from the previous phase.
    m_toEat.setInterval(FEED_SLIDE_MS);
    m_toBurst.setInterval(FEED_SLIDE_MS + FEED_EAT_MS);
    m_toIdle.setInterval(FEED_SLIDE_MS + FEED_EAT_MS + FEED_BURST_MS);
    connect(&m_toEat, &QTimer::timeout, this, [this] { setFeedPhase(QString::fromLatin1(FEED_EAT), m_feedSkuCode); });
    connect(
        &m_toBurst, &QTimer::timeout, this, [this] { setFeedPhase(QString::fromLatin1(FEED_BURST), m_feedSkuCode); });
    connect(&m_toIdle, &QTimer::timeout, this, [this] { setFeedPhase(QString::fromLatin1(FEED_IDLE), std::nullopt); });
    connect(&m_session, &SessionSource::changed, this, [this] {
        if (m_session.userNo() != m_userNo) {
            m_userNo = m_session.userNo();
            reset();
        }
    });
}

GiftStore::~GiftStore() = default;

GiftStore *GiftStore::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<GiftStore>(js);
}

std::optional<core::GiftSku> GiftStore::sku(const QString &code) const
{
    for (const core::GiftSku &s : m_skus) {
        if (s.code == code) {
            return s;
        }
    }
    return std::nullopt;
}

QVariantList GiftStore::skusForQml() const
{
    QVariantList out;
    for (const core::GiftSku &s : m_skus) {
        out.append(QVariantMap {{QStringLiteral("code"), s.code}, {QStringLiteral("nameZh"), s.nameZh},
            {QStringLiteral("nameEn"), s.nameEn}, {QStringLiteral("priceShells"), s.priceShells},
            {QStringLiteral("sortOrder"), s.sortOrder}});
    }
    return out;
}

QVariant GiftStore::cooldownUntilForQml() const
{
    return m_cooldownUntil ? QVariant(double(*m_cooldownUntil)) : QVariant();
}

QVariant GiftStore::feedSkuCodeForQml() const
{
    return m_feedSkuCode ? QVariant(*m_feedSkuCode) : QVariant();
}

QCoro::Task<> GiftStore::fetchCatalog()
{
    if (m_catalogInflight) {
        co_await m_catalogInflight->result();
        co_return;
    }
    // Only the first load shows "loading". A refetch from "ready" or "error" keeps its status, so
    // a catalogue already shown stays on screen while the request runs.
    if (m_catalogStatus == QLatin1String(CATALOG_IDLE)) {
        m_catalogStatus = QString::fromLatin1(CATALOG_LOADING);
        emit catalogChanged();
    }
    SharedTask<bool> task(runCatalog(this, m_alive, m_generation));
    // The task is kept only while it is pending. A task that finished at once has already passed
    // the point where runCatalog clears the slot. Storing it would leave a finished task for later
    // callers to await instead of fetching again.
    if (!task.isDone()) {
        m_catalogInflight = task;
    }
    co_await task.result();
}

QCoro::Task<bool> GiftStore::runCatalog(GiftStore *self, std::weak_ptr<bool> alive, quint64 generation)
{
    std::optional<core::GiftSkusResult> result;
    try {
        result = co_await self->m_options.fetchCatalog();
    } catch (...) {
        result.reset();
    }
    // If the store was destroyed, or reset since the call (which bumps the generation), the answer
    // belongs to nobody and is dropped without touching any state.
    if (alive.expired() || self->m_generation != generation) {
        co_return false;
    }
    self->m_catalogInflight.reset();
    if (result) {
        self->m_giftEnabled = result->giftEnabled;
        self->m_skus = result->skus;
        self->m_catalogStatus = QString::fromLatin1(CATALOG_READY);
    } else if (self->m_catalogStatus != QLatin1String(CATALOG_READY)) {
        self->m_catalogStatus = QString::fromLatin1(CATALOG_ERROR);
    }
    emit self->catalogChanged();
    co_return result.has_value();
}

void GiftStore::startFetchCatalog()
{
    // This is fire-and-forget for QML. The empty handler discards any exception, and runCatalog
    // already turns fetch failures into the catalogue status.
    kelo::startDetached(fetchCatalog(), [](std::exception_ptr) {});
}

void GiftStore::markEntryOpened()
{
    if (!m_showEntryBadge) {
        return;
    }
    m_showEntryBadge = false;
    emit entryBadgeChanged();
    if (m_options.storage) {
        m_options.storage->set(QString::fromLatin1(core::GIFT_ENTRY_OPENED_STORAGE_KEY), QStringLiteral("opened"));
    }
}

QCoro::Task<core::SendGiftResult> GiftStore::sendGift(QString spaceNo, QString skuCode, QString requestId)
{
    // These are captured before the await, because the send may finish after a sign-out or a user
    // switch, which the check below detects.
    const quint64 generation = m_generation;
    std::weak_ptr<bool> alive = m_alive;
    core::SendGiftResult result = co_await m_options.sendGift(spaceNo, skuCode, requestId);
    if (alive.expired() || m_generation != generation) {
        co_return result; // another user now: their wallet and feeding are not this gift's
    }
    m_wallet.setBalance(result.balance);
    m_cooldownUntil = cooldownUntilAfter(result, m_options.now());
    emit cooldownChanged();
    // The pending timers are stopped before the restart, so a gift sent during an earlier feeding
    // begins again from "slide" with all three timers measured from this send.
    stopFeeding();
    setFeedPhase(QString::fromLatin1(FEED_SLIDE), skuCode);
    m_toEat.start();
    m_toBurst.start();
    m_toIdle.start();
    co_return result;
}

void GiftStore::disable()
{
    if (m_giftEnabled) {
        m_giftEnabled = false;
        emit catalogChanged();
    }
}

void GiftStore::setFeedPhase(const QString &phase, const std::optional<QString> &sku)
{
    // The same phase and sku emit nothing, so a second identical gift while still on "slide" does
    // not signal again.
    if (phase == m_feedPhase && sku == m_feedSkuCode) {
        return;
    }
    m_feedPhase = phase;
    m_feedSkuCode = sku;
    emit feedChanged();
}

void GiftStore::stopFeeding()
{
    m_toEat.stop();
    m_toBurst.stop();
    m_toIdle.stop();
}

void GiftStore::reset()
{
    // Bumping the generation makes any catalogue or send answer still being awaited drop itself.
    // The in-flight slot is cleared so the next fetch starts a new request.
    ++m_generation;
    m_catalogInflight.reset();
    stopFeeding();
    m_giftEnabled = false;
    m_skus.clear();
    m_catalogStatus = QString::fromLatin1(CATALOG_IDLE);
    m_cooldownUntil.reset();
    // The entry badge is left alone. feedChanged fires only if feeding was not already idle, while
    // the catalogue and cooldown signals always fire.
    setFeedPhase(QString::fromLatin1(FEED_IDLE), std::nullopt);
    emit catalogChanged();
    emit cooldownChanged();
}

} // namespace kelo::messaging
