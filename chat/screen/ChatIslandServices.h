#pragma once

#include "core/spaces/IslandApi.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::core {
class HttpClient;
}

namespace kelo::chat {

// The code a waiting island shows in its chat: the pair status's invite code when the island is
// still "PENDING" and the status is about this conversation (or names none). Empty otherwise.
QString waitingInviteCode(const std::optional<spaces::PairStatus> &status, const QString &conversationId);

// The island requests the chat screen makes (singleton `ChatIslandServices`): the pair status of
// a waiting island and the report of a card's "guide" entry. The composition root provides the
// instance over the application's HTTP client; without one no code is found and nothing is reported.
// It also names the gift feature a group chat loads, when the program has one.
class ChatIslandServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // An item with `spaceNo`, `agentAvatar`, `windowWidth` and `chat` (the chat's controller) that offers the
    // composer's slots (`composerGift`, `feedToggle`, `fieldOverlay`); empty: group chats have no gifts.
    Q_PROPERTY(QUrl giftFeatureUrl READ giftFeatureUrl CONSTANT)

public:
    struct Options {
        // The pair status of the island whose group is `conversationId`; may throw.
        std::function<QCoro::Task<std::optional<spaces::PairStatus>>(QString conversationId)> pairStatus;
        // Reports an island gameplay event; may throw.
        std::function<QCoro::Task<>(QString spaceNo, spaces::GameplayEvent event)> reportGameplay;
        QUrl giftFeatureUrl;
    };

    explicit ChatIslandServices(Options options, QObject *parent = nullptr);
    // Over the island service's requests; the client must outlive this object.
    ChatIslandServices(core::HttpClient &client, QUrl giftFeatureUrl, QObject *parent = nullptr);
    static ChatIslandServices *create(QQmlEngine *qml, QJSEngine *js);

    QUrl giftFeatureUrl() const { return m_options.giftFeatureUrl; }

    // The invite code of the waiting island of `conversationId` ("" when there is none or the
    // request failed).
    QCoro::Task<QString> inviteCode(QString conversationId) const;
    // A card's "guide" entry was pressed in `conversationId` of island `spaceNo`: reports the
    // "adopt_octopus" gameplay event with a fresh client event id. Failures are dropped.
    Q_INVOKABLE void reportGuideEntry(const QString &conversationId, const QString &spaceNo) const;

private:
    Options m_options;
};

// The invite code of one chat while its island waits for the partner. Asks when `waiting` turns
// true or the conversation changes; an answer that comes after the conversation changed, after
// waiting ended or after this object is gone is dropped.
class ChatInviteCode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::chat::ChatIslandServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY inputsChanged)
    Q_PROPERTY(bool waiting READ waiting WRITE setWaiting NOTIFY inputsChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)

public:
    using QObject::QObject;

    ChatIslandServices *services() const { return m_services; }
    void setServices(ChatIslandServices *services);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting);
    QString code() const { return m_code; }

signals:
    void inputsChanged();
    void codeChanged();

private:
    void ask();
    void setCode(const QString &code);

    QPointer<ChatIslandServices> m_services;
    QString m_conversationId;
    bool m_waiting = false;
    QString m_code;
    quint64 m_generation = 0;
};

} // namespace kelo::chat
