#pragma once

#include "chat/list/ConversationListServices.h"
#include "messaging/ConversationListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kelo::chat {

// The state and actions of one Messages tab screen: loading, pull-to-refresh, opening chats and
// the island flow, the rows' texts, and the screen's analytics. QML makes one per screen:
//   ConversationListController { services: ConversationListServices }
class ConversationListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::chat::ConversationListServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(kelo::messaging::ConversationListModel *model READ model NOTIFY servicesChanged)
    // "idle", "loading", "ready" or "error"
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY stateChanged)
    // The refresh spinner shows while the store is "idle" or "loading".
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    // Conversation id to draft text.
    Q_PROPERTY(QVariantMap drafts READ drafts NOTIFY draftsChanged)
    Q_PROPERTY(bool debugToolsEnabled READ debugToolsEnabled NOTIFY servicesChanged)

public:
    explicit ConversationListController(QObject *parent = nullptr);
    ~ConversationListController() override;

    ConversationListServices *services() const { return m_services; }
    void setServices(ConversationListServices *services);

    messaging::ConversationListModel *model() const;
    QString status() const;
    int groupCount() const;
    bool refreshing() const;
    QVariantMap drafts() const { return m_drafts; }
    bool debugToolsEnabled() const;

    // On mount: load once; the first "ready" of this screen records the list-shown event.
    Q_INVOKABLE void start();
    // The error state's Retry: load again.
    Q_INVOKABLE void retry();
    // Pull-to-refresh (and Ctrl+R / F5): refreshFailed() when it did not succeed. A refresh asked
    // for while one runs is ignored.
    Q_INVOKABLE void refresh();
    // A press on a group row or on a private row (by conversation id): records the event, clears
    // the unread count at once and opens the chat.
    Q_INVOKABLE void openGroup(const QString &conversationId);
    Q_INVOKABLE void openPrivate(const QString &conversationId);
    // "Island": records the event and opens the island flow.
    Q_INVOKABLE void addIsland();
    // Opens the chat after (step 1) or before (step -1) the open one in the list's order: each
    // island's group, then its private chat. Nothing past either end.
    Q_INVOKABLE void moveChat(int step);
    // The list's chats in order, as addresses.
    QStringList chatOrder() const;
    // A long press on the title: opens the debug tools when they are enabled; false otherwise.
    Q_INVOKABLE bool openDebug();

    // The line under a row's title: { draft: bool, text }. `kind` is "group" or "private".
    Q_INVOKABLE QVariantMap previewLine(const QVariant &preview, const QString &draft, const QString &kind) const;
    Q_INVOKABLE static QString badgeText(double count);
    Q_INVOKABLE QString groupTitle(const QString &displayName) const;
    Q_INVOKABLE QString privateTitle(const QVariant &members) const;
    // The AI agent member's avatar, or null.
    Q_INVOKABLE static QVariant agentAvatar(const QVariant &members);

signals:
    void servicesChanged();
    void stateChanged();
    void draftsChanged();
    void refreshFailed();

private:
    void connectServices();
    void onStoreChanged();
    void reloadDrafts();
    void rememberOpenChatPlace();
    void track(const QString &name, const QJsonObject &props) const;
    void navigate(const QString &href) const;

    QPointer<ConversationListServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    QVariantMap m_drafts;
    bool m_started = false;
    bool m_shownRecorded = false;
    bool m_refreshRunning = false;
    int m_lastChatIndex = -1; // where the open chat was in the order, for when it leaves the list
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::chat
