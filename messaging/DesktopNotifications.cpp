#include "messaging/DesktopNotifications.h"

#include "core/i18n/I18n.h"
#include "messaging/ConversationHelpers.h"
#include "shell/Async.h"

namespace kelo::messaging {

UnreadSnapshot snapshotUnread(const QList<core::GroupSummary> &entries)
{
    UnreadSnapshot snapshot;
    for (const auto &entry : entries) {
        snapshot.insert(entry.conversationId, entry.unreadCount);
        if (entry.directAi) {
            snapshot.insert(entry.directAi->conversationId, entry.directAi->unreadCount.value_or(0));
        }
    }
    return snapshot;
}

QList<UnreadIncrease> collectUnreadIncreases(const UnreadSnapshot &previous, const QList<core::GroupSummary> &entries)
{
    QList<UnreadIncrease> increases;
    for (const auto &entry : entries) {
        if (entry.unreadCount > previous.value(entry.conversationId, 0)) {
            increases.append(UnreadIncrease {entry.conversationId, entry.displayName, entry.lastMessagePreview});
        }
        if (entry.directAi) {
            const qint64 count = entry.directAi->unreadCount.value_or(0);
            if (count > previous.value(entry.directAi->conversationId, 0)) {
                increases.append(
                    UnreadIncrease {entry.directAi->conversationId, std::nullopt, entry.directAi->lastMessagePreview});
            }
        }
    }
    return increases;
}

void openExternalUrl(DesktopShellPort &shell, const QString &url)
{
    try {
        kelo::startDetached(shell.openUrl(url), [](std::exception_ptr) {});
    } catch (...) {
    }
}

DesktopMessageNotifications::DesktopMessageNotifications(ConversationsStore &conversations, GroupCountStore &groupCount,
    DesktopShellPort &shell, const i18n::I18n &i18n, QObject *parent)
    : QObject(parent)
    , m_conversations(conversations)
    , m_groupCount(groupCount)
    , m_shell(shell)
    , m_i18n(i18n)
{
    QObject::connect(
        &m_conversations, &ConversationsStore::stateChanged, this, &DesktopMessageNotifications::onStoreChanged);
}

DesktopMessageNotifications::~DesktopMessageNotifications() = default;

void DesktopMessageNotifications::onStoreChanged()
{
    const QString status = m_conversations.status();
    if (status == QLatin1String(CONVERSATIONS_IDLE)) {
        m_snapshot.reset();
        return;
    }
    if (status != QLatin1String(CONVERSATIONS_READY)) {
        return;
    }
    const std::optional<UnreadSnapshot> previous = m_snapshot;
    m_snapshot = snapshotUnread(m_conversations.groups());

    const qint64 total = computeTotalUnread(m_groupCount.groups());
    kelo::startDetached(
        m_shell.setBadgeCount(total > 0 ? std::optional<qint64>(total) : std::nullopt), [](std::exception_ptr) {});

    if (!previous || m_shell.windowHasFocus()) {
        return;
    }
    QList<UnreadIncrease> increases = collectUnreadIncreases(*previous, m_conversations.groups());
    if (!increases.isEmpty()) {
        kelo::startDetached(showAll(this, m_alive, std::move(increases)), [](std::exception_ptr) {});
    }
}

QCoro::Task<bool> DesktopMessageNotifications::notifyingAllowed()
{
    if (!m_permission) {
        DesktopShellPort *shell = &m_shell;
        m_permission.emplace([](DesktopShellPort *port) -> QCoro::Task<bool> {
            try {
                if (co_await port->isPermissionGranted()) {
                    co_return true;
                }
                co_return co_await port->requestPermission();
            } catch (...) {
                co_return false; // a failing check counts as "not allowed"
            }
        }(shell));
    }
    return m_permission->result();
}

QCoro::Task<> DesktopMessageNotifications::showAll(
    DesktopMessageNotifications *self, std::weak_ptr<bool> alive, QList<UnreadIncrease> increases)
{
    const bool allowed = co_await self->notifyingAllowed();
    if (!allowed || alive.expired()) {
        co_return;
    }
    for (const UnreadIncrease &increase : increases) {
        if (alive.expired()) {
            co_return;
        }
        const QString title = increase.groupDisplayName ? *increase.groupDisplayName
                                                        : self->m_i18n.t(QStringLiteral("conversations.dmTitle"));
        const QString body
            = increase.preview ? *increase.preview : self->m_i18n.t(QStringLiteral("desktopNotify.newMessage"));
        try {
            co_await self->m_shell.notify(title, body, increase.conversationId);
        } catch (...) {
            // A refused notification is not the user's concern.
        }
    }
}

void DesktopMessageNotifications::onNotificationActivated(const QString &tag)
{
    if (tag.isEmpty()) {
        return;
    }
    emit openConversationRequested(tag, isDmConversation(PushConversationRef {}, tag, m_conversations.groups()));
}

} // namespace kelo::messaging
