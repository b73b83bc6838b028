#pragma once

#include "chat/manage/IslandManageServices.h"
#include "core/records/ConversationRecords.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kelo::chat {

// One island settings screen (`GroupManageScreen` or `DmManageScreen`): the island entry that the
// route's conversation belongs to, followed in the conversation store, and the screen's actions.
// Every action reports its outcome by a signal; answers that come after this object is gone are
// dropped. Actions that need the island number do nothing while it is unknown.
class IslandManageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::chat::IslandManageServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY inputsChanged)
    // "group": the route's id is the island's group; "dm": it is the island's private chat.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY inputsChanged)

    Q_PROPERTY(bool found READ found NOTIFY islandChanged)
    Q_PROPERTY(QString spaceNo READ spaceNo NOTIFY islandChanged) // "" when unknown
    Q_PROPERTY(QString groupConversationId READ groupConversationId NOTIFY islandChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY islandChanged) // the group's name as stored
    Q_PROPERTY(bool waiting READ waiting NOTIFY islandChanged)
    // The user members, the user first: [{ participantId, displayName, avatar, personNo }].
    Q_PROPERTY(QVariantList users READ users NOTIFY islandChanged)
    // The user's own display name as stored ("" when none).
    Q_PROPERTY(QString myName READ myName NOTIFY islandChanged)
    Q_PROPERTY(bool hasPartner READ hasPartner NOTIFY islandChanged)
    Q_PROPERTY(QString agentName READ agentName NOTIFY islandChanged) // as stored, may be ""
    Q_PROPERTY(QVariant agentAvatar READ agentAvatar NOTIFY islandChanged) // text or null
    Q_PROPERTY(QString directAiId READ directAiId NOTIFY islandChanged) // "" when the island has none
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY inviteCodeChanged)

    Q_PROPERTY(bool savingField READ savingField NOTIFY busyChanged)
    Q_PROPERTY(bool creatingDm READ creatingDm NOTIFY busyChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY busyChanged)
    Q_PROPERTY(bool reporting READ reporting NOTIFY busyChanged)

public:
    using QObject::QObject;

    IslandManageServices *services() const { return m_services; }
    void setServices(IslandManageServices *services);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);

    bool found() const { return m_entry.has_value(); }
    QString spaceNo() const;
    QString groupConversationId() const;
    QString displayName() const;
    bool waiting() const;
    QVariantList users() const;
    QString myName() const;
    bool hasPartner() const;
    QString agentName() const;
    QVariant agentAvatar() const;
    QString directAiId() const;
    QString inviteCode() const { return m_inviteCode; }
    bool savingField() const { return m_savingField; }
    bool creatingDm() const { return m_creatingDm; }
    bool leaving() const { return m_leaving; }
    bool reporting() const { return m_reporting; }

    // The partner (the second user member), if any.
    std::optional<core::ImParticipantItem> partner() const;

    // Asks the conversation store for the latest list.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void saveGroupName(const QString &name);
    Q_INVOKABLE void saveNickname(const QString &nickname);
    Q_INVOKABLE void createDm();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void report();
    // Sends the block report without waiting for it, then leaves.
    Q_INVOKABLE void block();

signals:
    void inputsChanged();
    void islandChanged();
    void inviteCodeChanged();
    void busyChanged();
    void fieldSaved();
    void fieldFailed();
    void dmOpened(const QString &conversationId);
    void dmFailed();
    void left();
    void leaveFailed();
    void reported();
    void reportFailed();

private:
    void follow();
    void readEntry();
    void askInviteCode();
    void setBusy(bool &flag, bool value);
    QCoro::Task<> runField(QString kind, QString value);
    QCoro::Task<> runCreateDm(QString spaceNo);
    QCoro::Task<> runLeave(QString spaceNo);
    QCoro::Task<> runReport(QString content);

    QPointer<IslandManageServices> m_services;
    QPointer<QObject> m_followed;
    QString m_conversationId;
    QString m_mode = QStringLiteral("group");
    std::optional<core::GroupSummary> m_entry;
    QString m_inviteCode;
    quint64 m_inviteAsk = 0;
    bool m_savingField = false;
    bool m_creatingDm = false;
    bool m_leaving = false;
    bool m_reporting = false;
};

} // namespace kelo::chat
