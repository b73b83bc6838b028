/*
 * Keeps the Missions tab's island pages in step with the wallet and conversations stores. A
 * controller is wired either by the constructor that takes the stores or, when QML creates it, in
 * componentComplete from the engine's singletons. attach connects the store signals and builds the
 * pages at once. rebuild makes a page from every group that has a space number, emits changed and
 * then pulls the selected index back into range. body and showSelector derive the tab's state from
 * the wallet's missions status and the page count.
 */
#include "features/missions/MissionsController.h"

#include "core/i18n/I18n.h"
#include "features/missions/MissionRows.h"
#include "messaging/ConversationsStore.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <algorithm>

namespace kelo::features {

MissionsController::MissionsController(QObject *parent)
    : QObject(parent)
{
}

MissionsController::MissionsController(messaging::WalletStore &wallet, messaging::ConversationsStore &conversations,
    const i18n::I18n &i18n, QObject *parent)
    : QObject(parent)
{
    attach(&wallet, &conversations, &i18n);
}

void MissionsController::classBegin()
{
}

void MissionsController::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    // A controller already attached by the store-taking constructor, or made outside a QML engine,
    // is left as it is.
    if (engine != nullptr && m_wallet == nullptr) {
        attach(kelo::qmlSingletonFrom<messaging::WalletStore>(engine),
            kelo::qmlSingletonFrom<messaging::ConversationsStore>(engine), kelo::qmlSingletonFrom<i18n::I18n>(engine));
    }
}

void MissionsController::attach(
    messaging::WalletStore *wallet, messaging::ConversationsStore *conversations, const i18n::I18n *i18n)
{
    m_wallet = wallet;
    m_conversations = conversations;
    m_i18n = i18n;
    connect(m_wallet, &messaging::WalletStore::missionsChanged, this, &MissionsController::rebuild);
    connect(m_wallet, &messaging::WalletStore::balanceChanged, this, &MissionsController::balanceChanged);
    connect(m_conversations, &messaging::ConversationsStore::stateChanged, this, &MissionsController::rebuild);
    // Rebuilding right away gives a new screen its pages without waiting for a store signal.
    rebuild();
    // A screen made while the balance is already known shows it at once, not after its next change.
    emit balanceChanged();
}

void MissionsController::rebuild()
{
    m_pages.clear();
    if (m_wallet && m_conversations && m_i18n) {
        for (const core::GroupSummary &g : m_conversations->groups()) {
            // Missions are looked up by space number, so a group without one gets no page.
            if (!g.spaceNo || g.spaceNo->isEmpty()) {
                continue;
            }
            m_pages.append(islandPage({g, m_wallet->islandMissions(*g.spaceNo)}, *m_i18n));
        }
    }
    // The old index is clamped to the new page count: index 3 with two pages becomes 1, and no
    // pages gives 0.
    const int clamped = std::clamp(m_selected, 0, std::max(0, int(m_pages.size()) - 1));
    emit changed();
    setSelectedIndex(clamped);
}

QString MissionsController::body() const
{
    const QString status = m_wallet ? m_wallet->missionsStatus() : QString::fromLatin1(messaging::MISSIONS_IDLE);
    // With no wallet the status counts as idle, so the tab shows loading. A ready status with no
    // pages gives "empty".
    if (status == QLatin1String(messaging::MISSIONS_IDLE) || status == QLatin1String(messaging::MISSIONS_LOADING)) {
        return QStringLiteral("loading");
    }
    if (status == QLatin1String(messaging::MISSIONS_ERROR)) {
        return QStringLiteral("error");
    }
    return m_pages.isEmpty() ? QStringLiteral("empty") : QStringLiteral("pages");
}

bool MissionsController::showSelector() const
{
    // The selector needs a ready status and at least two pages, so it stays hidden while loading
    // or after an error even when pages exist.
    return m_wallet && m_wallet->missionsStatus() == QLatin1String(messaging::MISSIONS_READY) && m_pages.size() >= 2;
}

void MissionsController::setSelectedIndex(int index)
{
    const int clamped = std::clamp(index, 0, std::max(0, int(m_pages.size()) - 1));
    if (clamped != m_selected) {
        m_selected = clamped;
        emit selectedIndexChanged();
    }
}

QVariant MissionsController::balance() const
{
    // An unknown balance is an invalid QVariant, which QML reads as undefined.
    return m_wallet && m_wallet->balance() ? QVariant(*m_wallet->balance()) : QVariant();
}

void MissionsController::focused()
{
    if (m_wallet) {
        m_wallet->startRefresh(false);
    }
    if (m_conversations) {
        m_conversations->startSyncLatest();
    }
}

void MissionsController::forceRefresh()
{
    // m_refreshing stops repeated presses from starting overlapping refreshes. It is set before
    // the coroutine starts, so refreshing reads true at once.
    if (!m_wallet || m_refreshing) {
        return;
    }
    m_refreshing = true;
    emit refreshingChanged();
    kelo::startDetached(
        [](MissionsController *self, std::weak_ptr<bool> alive, messaging::WalletStore *wallet) -> QCoro::Task<> {
            co_await wallet->refresh(true);
            if (!alive.expired()) {
                self->m_refreshing = false;
                emit self->refreshingChanged();
            }
        }(this, m_alive, m_wallet),
        [](std::exception_ptr) {});
}

} // namespace kelo::features
