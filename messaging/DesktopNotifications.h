#pragma once

#include "core/records/ConversationRecords.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::i18n {
class I18n;
}

// New-message notifications and the dock badge while signed in, and links that leave the app.
namespace kelo::messaging {

// Conversation id -> unread count, for every island's group and its DM.
using UnreadSnapshot = QHash<QString, qint64>;

struct UnreadIncrease {
    QString conversationId;
    std::optional<QString> groupDisplayName; // the island's name for a group; nullopt for a DM
    std::optional<QString> preview; // the entry's last message preview

    friend bool operator==(const UnreadIncrease &, const UnreadIncrease &) = default;
};

UnreadSnapshot snapshotUnread(const QList<core::GroupSummary> &entries);
// The counts that rose since `previous`, in entry order, each island's group before its DM. An id
// missing from `previous` counts from 0.
QList<UnreadIncrease> collectUnreadIncreases(const UnreadSnapshot &previous, const QList<core::GroupSummary> &entries);

// The desktop shell's side: permission, notifications, badge, links, focus. The application backs it
// with the shell bridge; tests use a fake.
class DesktopShellPort {
public:
    virtual ~DesktopShellPort() = default;
    // Whether notifying is allowed already.
    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    // Asks for permission; true when granted.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Shows one notification; `tag` comes back through the click callback.
    virtual QCoro::Task<> notify(QString title, QString body, QString tag) = 0;
    // The dock badge: a count, or nullopt to clear it.
    virtual QCoro::Task<> setBadgeCount(std::optional<qint64> count) = 0;
    virtual QCoro::Task<> openUrl(QString url) = 0;
    // The window has the input focus.
    virtual bool windowHasFocus() const = 0;
};

// Always true in this build: the interface runs inside the desktop shell.
constexpr bool isDesktopShell()
{
    return true;
}

// Opens an address outside the app (mailto:, tel:, http:, https:); returns at once and swallows
// any failure.
void openExternalUrl(DesktopShellPort &shell, const QString &url);

// Watches the conversations store: after every fresh list it updates the dock badge and, when the
// window lacks focus, shows one notification per unread increase. The first list after start or
// sign-in only takes the snapshot. Permission is asked once per process and the answer kept.
class DesktopMessageNotifications : public QObject {
    Q_OBJECT

public:
    // Every argument must outlive this object.
    DesktopMessageNotifications(ConversationsStore &conversations, GroupCountStore &groupCount, DesktopShellPort &shell,
        const i18n::I18n &i18n, QObject *parent = nullptr);
    ~DesktopMessageNotifications() override;

public slots:
    // The user clicked a notification shown with `tag` (a conversation id).
    void onNotificationActivated(const QString &tag);

signals:
    // Raise the window and open this conversation (its DM route when `isDm`).
    void openConversationRequested(const QString &conversationId, bool isDm);

private:
    void onStoreChanged();
    QCoro::Task<bool> notifyingAllowed();
    static QCoro::Task<> showAll(
        DesktopMessageNotifications *self, std::weak_ptr<bool> alive, QList<UnreadIncrease> increases);

    ConversationsStore &m_conversations;
    GroupCountStore &m_groupCount;
    DesktopShellPort &m_shell;
    const i18n::I18n &m_i18n;
    std::optional<UnreadSnapshot> m_snapshot;
    std::optional<SharedTask<bool>> m_permission; // asked once, then kept for the process
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::messaging
