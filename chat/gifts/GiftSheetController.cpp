/*
 * Drives the gift sheet: the chosen food, the pause countdown and the request id a retry reuses,
 * from which it derives the notice, the button label and whether sending is allowed. Dependencies
 * come from the second constructor, or from the QML engine's singletons in componentComplete, and
 * attach routes the store, wallet and ticker signals into the one `changed` signal. send runs the
 * request in a detached coroutine that reports back through onFailure or `sent`. A weak pointer
 * tells that coroutine whether the controller still exists. opened resets the selection and the
 * remembered request each time the sheet appears.
 */
#include "chat/gifts/GiftSheetController.h"

#include "chat/gifts/GiftRules.h"
#include "chat/ui/ToastStore.h"
#include "core/Errors.h"
#include "core/i18n/I18n.h"
#include "messaging/Identity.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QDateTime>

namespace kelo::chat {

namespace {
// Service codes of a failed send, matched in onFailure; any other code, and 0 for a non-API
// failure, takes the default toast.
constexpr int kInsufficientBalance = 42001;
constexpr int kGiftDisabled = 42008;
constexpr int kGiftCooldown = 42010;
constexpr int kGiftDailyLimit = 42011;
} // namespace

// m_deps stays empty until componentComplete fills it, and until then the getters return empty
// text or false because each one checks for the gift store or i18n.
GiftSheetController::GiftSheetController(QObject *parent)
    : QObject(parent)
{
}

// Dependencies are given directly, so attach runs at once and no QML engine is needed.
GiftSheetController::GiftSheetController(Deps deps, QObject *parent)
    : QObject(parent)
{
    attach(std::move(deps));
}

GiftSheetController::~GiftSheetController() = default;

void GiftSheetController::classBegin()
{
}

void GiftSheetController::componentComplete()
{
    // qmlEngine is null for an object not created by QML, and the gifts check keeps dependencies
    // given to the other constructor from being replaced.
    QQmlEngine *engine = qmlEngine(this);
    if (engine != nullptr && m_deps.gifts == nullptr) {
        attach({kelo::qmlSingletonFrom<messaging::GiftStore>(engine),
            kelo::qmlSingletonFrom<messaging::WalletStore>(engine), kelo::qmlSingletonFrom<ui::ToastStore>(engine),
            kelo::qmlSingletonFrom<i18n::I18n>(engine), [] { return QDateTime::currentMSecsSinceEpoch(); },
            [] { return messaging::newClientMessageId(); }});
    }
}

void GiftSheetController::attach(Deps deps)
{
    m_deps = std::move(deps);
    // Reading the clock here means coolingDown compares against the present time, not 0, before
    // the first tick.
    m_clock = m_deps.now();
    m_ticker.setInterval(1000);
    // Each tick rereads the clock, lets updateTicker stop the timer once the pause is over, and
    // refreshes every bound property.
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        m_clock = m_deps.now();
        updateTicker();
        emit changed();
    });
    // A new or cleared pause in the store starts or stops the countdown in the same way as a tick.
    connect(m_deps.gifts, &messaging::GiftStore::cooldownChanged, this, [this] {
        m_clock = m_deps.now();
        updateTicker();
        emit changed();
    });
    connect(m_deps.gifts, &messaging::GiftStore::catalogChanged, this, &GiftSheetController::changed);
    connect(m_deps.wallet, &messaging::WalletStore::balanceChanged, this, &GiftSheetController::changed);
}

void GiftSheetController::setSpaceNo(const QString &spaceNo)
{
    if (spaceNo != m_spaceNo) {
        m_spaceNo = spaceNo;
        emit changed();
    }
}

void GiftSheetController::setActive(bool active)
{
    if (active != m_active) {
        m_active = active;
        updateTicker();
        emit changed();
    }
}

void GiftSheetController::updateTicker()
{
    // The clock ticks only while the sheet is shown and a pause is running; the first tick after
    // the pause ends removes the notice and stops it.
    const bool tick = m_active && m_deps.gifts && m_deps.gifts->cooldownUntil() && coolingDown();
    // Starting only when the timer is idle keeps repeated calls from pushing the next tick back.
    if (tick && !m_ticker.isActive()) {
        m_ticker.start();
    } else if (!tick) {
        m_ticker.stop();
    }
}

bool GiftSheetController::coolingDown() const
{
    // This compares against the stored m_clock, not the live time, so every property read after
    // one change agrees on whether the pause is running.
    return m_deps.gifts && m_deps.gifts->cooldownUntil() && *m_deps.gifts->cooldownUntil() > m_clock;
}

std::optional<double> GiftSheetController::shortfall() const
{
    // There is nothing when no food is chosen or the balance is unknown. Neither is there when the
    // code is not in the catalog or the price is covered. For example, a price of 30 against a
    // balance of 12 gives 18, and a price of 12 gives nothing.
    if (!m_deps.gifts || m_selected.isEmpty() || !m_deps.wallet->balance()) {
        return std::nullopt;
    }
    const auto sku = m_deps.gifts->sku(m_selected);
    if (!sku || sku->priceShells <= *m_deps.wallet->balance()) {
        return std::nullopt;
    }
    return sku->priceShells - *m_deps.wallet->balance();
}

QString GiftSheetController::notice() const
{
    // A running pause takes precedence over a shortfall.
    if (coolingDown()) {
        return QStringLiteral("cooldown");
    }
    return shortfall() ? QStringLiteral("shortfall") : QString();
}

QString GiftSheetController::noticeText() const
{
    if (!m_deps.i18n) {
        return {};
    }
    if (coolingDown()) {
        // cooldownSecondsLeft rounds up and never goes below 1, so a pause ending 5200 ms after
        // m_clock shows 6.
        return m_deps.i18n->t(QStringLiteral("gift.cooldownNotice"),
            {{QStringLiteral("seconds"), cooldownSecondsLeft(*m_deps.gifts->cooldownUntil(), m_clock)}});
    }
    if (const auto missing = shortfall()) {
        return m_deps.i18n->t(QStringLiteral("gift.insufficientNotice"), {{QStringLiteral("shortfall"), *missing}});
    }
    return {};
}

QString GiftSheetController::sendLabel() const
{
    if (!m_deps.i18n) {
        return {};
    }
    // A code missing from the catalog gets the same label as no selection.
    const auto sku = m_deps.gifts ? m_deps.gifts->sku(m_selected) : std::nullopt;
    if (!sku) {
        return m_deps.i18n->t(QStringLiteral("gift.sendButtonUnselected"));
    }
    return m_deps.i18n->t(QStringLiteral("gift.sendButton"),
        {{QStringLiteral("name"), giftSkuName(sku->nameZh, sku->nameEn, m_deps.i18n->getLocale())}});
}

bool GiftSheetController::canSend() const
{
    return !m_selected.isEmpty() && !shortfall() && !coolingDown() && !m_sending && !m_spaceNo.isEmpty();
}

void GiftSheetController::opened()
{
    // Clearing the request means a send after reopening always gets a fresh id.
    m_selected.clear();
    m_request.reset();
    if (m_deps.now) {
        m_clock = m_deps.now();
    }
    if (m_deps.wallet) {
        m_deps.wallet->startRefresh(true);
    }
    updateTicker();
    emit changed();
}

void GiftSheetController::select(const QString &skuCode)
{
    if (skuCode != m_selected) {
        m_selected = skuCode;
        emit changed();
    }
}

void GiftSheetController::earnShells()
{
    emit closeRequested();
    emit openMissions();
}

void GiftSheetController::send()
{
    if (m_selected.isEmpty() || m_sending || !m_deps.gifts || m_spaceNo.isEmpty()) {
        return;
    }
    // A different selection replaces the remembered id. For example, FISH fails, then FISH again
    // keeps the id, while CRAB gets a new one.
    if (!m_request || m_request->skuCode != m_selected) {
        m_request = Remembered {m_selected, m_deps.newRequestId()};
    }
    m_sending = true;
    emit changed();
    // The arguments are copied into the coroutine, so changing the selection or the space while
    // waiting does not alter the request in flight. The second callable discards any exception
    // that escapes the task.
    kelo::startDetached(
        [](GiftSheetController *self, std::weak_ptr<bool> alive, messaging::GiftStore *gifts, QString spaceNo,
            QString sku, QString requestId) -> QCoro::Task<> {
            std::optional<int> failure;
            try {
                co_await gifts->sendGift(spaceNo, sku, requestId);
            } catch (const core::ApiResponseError &error) {
                // Only an API error carries a service code, and every other exception becomes 0.
                failure = error.apiCode();
            } catch (...) {
                failure = 0;
            }
            // m_alive belongs to the controller, so once the controller is destroyed the weak
            // pointer expires and `self` is not touched after the await.
            if (alive.expired()) {
                co_return;
            }
            self->m_sending = false;
            if (failure) {
                self->onFailure(*failure);
            } else {
                // After a success the id is dropped, so the next send of even the same food gets a
                // new one.
                self->m_request.reset();
                emit self->sent();
            }
            emit self->changed();
        }(this, m_alive, m_deps.gifts, m_spaceNo, m_request->skuCode, m_request->requestId),
        [](std::exception_ptr) {});
}

void GiftSheetController::onFailure(int code)
{
    const auto toast = [this](const char *key) {
        // Toasts are skipped unless both the toast store and i18n are present.
        if (m_deps.toasts && m_deps.i18n) {
            m_deps.toasts->show(m_deps.i18n->t(QString::fromLatin1(key)));
        }
    };
    switch (code) {
    case kInsufficientBalance:
        // No toast; the refreshed balance makes shortfall() non-empty, which brings up the
        // shortfall notice.
        m_deps.wallet->startRefresh(true);
        break;
    case kGiftCooldown:
        toast("gift.cooldownToast");
        break;
    case kGiftDailyLimit:
        toast("gift.dailyLimitToast");
        break;
    case kGiftDisabled:
        toast("gift.disabledToast");
        // The store is told to disable gifting before the sheet asks to close.
        m_deps.gifts->disable();
        emit closeRequested();
        break;
    default:
        toast("gift.sendFailedToast");
        break;
    }
}

} // namespace kelo::chat
