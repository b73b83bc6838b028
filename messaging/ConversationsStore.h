#pragma once

#include "messaging/ConversationListModel.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"

#include <QCoroTask>
#include <QObject>

#include <QQmlEngine>
#include <QString>
#include <algorithm>
#include <limits>
#include <optional>

// What the conversation list and the chat screens read: the island entries with a load status,
// plus local edits (read marks, renames, avatars) applied at once. It empties itself whenever the
// signed-in user number changes; a fetch started for another user never fills it.
namespace kelo::messaging {

inline constexpr char CONVERSATIONS_IDLE[] = "idle";
inline constexpr char CONVERSATIONS_LOADING[] = "loading";
inline constexpr char CONVERSATIONS_READY[] = "ready";
inline constexpr char CONVERSATIONS_ERROR[] = "error";

class ConversationsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QVariant error READ errorForQml NOTIFY stateChanged) // text or null
    Q_PROPERTY(kelo::messaging::ConversationListModel *model READ model CONSTANT)
    // Every chat's unread count together (groups and private chats), for the window's title.
    Q_PROPERTY(int totalUnread READ totalUnreadForQml NOTIFY totalUnreadChanged)

public:
    // The group-count store and the session must outlive this store.
    ConversationsStore(GroupCountStore &groupCount, SessionSource &session, QObject *parent = nullptr);
    static ConversationsStore *create(QQmlEngine *qml, QJSEngine *js);

    QString status() const { return m_status; }
    const QList<core::GroupSummary> &groups() const { return m_groups; }
    const std::optional<QString> &error() const { return m_error; }
    ConversationListModel *model() { return &m_model; }
    qint64 totalUnread() const { return m_totalUnread; }
    int totalUnreadForQml() const { return int(std::min<qint64>(m_totalUnread, std::numeric_limits<int>::max())); }

    // A "load" run: the cached list when there is one (the list screen and its retry button).
    QCoro::Task<> load();
    // A "refresh" run: true on success; on failure the old list stays and the status is "ready".
    QCoro::Task<bool> refresh();
    // A "silent" run: changes nothing on failure (realtime lifecycle, after edits).
    QCoro::Task<> syncLatest();

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startSyncLatest();

    Q_INVOKABLE void markConversationRead(const QString &conversationId);
    Q_INVOKABLE void applyGroupRename(const QString &conversationId, const QString &displayName);
    // `target` "ai" sets every AI agent's avatar; "me" sets the first USER member's (the self entry).
    Q_INVOKABLE void applyCostume(const QString &spaceNo, const QString &target, const QString &avatar);
    Q_INVOKABLE void reset();

signals:
    void stateChanged();
    void totalUnreadChanged();

private:
    enum class Mode { Load, Refresh, Silent };
    QCoro::Task<bool> run(Mode mode);
    static QCoro::Task<bool> runIn(ConversationsStore *self, std::weak_ptr<bool> alive, Mode mode);
    void setGroups(QList<core::GroupSummary> groups);
    QVariant errorForQml() const;
    void onSessionChanged();

    GroupCountStore &m_groupCount;
    SessionSource &m_session;
    QString m_status = QString::fromLatin1(CONVERSATIONS_IDLE);
    QList<core::GroupSummary> m_groups;
    std::optional<QString> m_error;
    ConversationListModel m_model;
    qint64 m_totalUnread = 0;
    QString m_userNo;
    quint64 m_generation = 0; // bumped by reset: runs started before write nothing
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// markConversationRead in both stores at once.
void optimisticMarkRead(GroupCountStore &groupCount, ConversationsStore &conversations, const QString &conversationId);
// After a read mark: optimisticMarkRead, then syncBadgeFromUnread (inert here: the notification
// watcher updates the dock badge when the conversations store changes).
void clearConversationNotifications(
    GroupCountStore &groupCount, ConversationsStore &conversations, const QString &conversationId);

} // namespace kelo::messaging
