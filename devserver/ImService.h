#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <optional>

namespace kelo::devserver {

class Clock;
class Database;
class EventSink;

// Conversations, participants and messages: the one place that writes them, checks membership and tells
// the realtime hub what changed.
class ImService final : public QObject {
    Q_OBJECT
public:
    struct Participant {
        QString id;
        QString conversationId;
        QString type; // "USER" or "AI_AGENT"
        QString userNo;
        QString displayName;
        QString avatar;
        QString role;
        qint64 readSeq = 0;
    };

    // One message as a client sends it, already checked for shape.
    struct SendInput {
        QString conversationId;
        QString senderEndpointId;
        QString senderParticipantId;
        QString clientMessageId;
        QString messageType;
        QString payloadSchema;
        QJsonObject payload;
        QString quotedMessageId;
    };
    static SendInput parseSendInput(const QJsonObject &entry);

    ImService(Database &db, const Clock &clock, EventSink &events, qint64 recallWindowMs, QObject *parent = nullptr);

    // Building blocks for islands and groups.
    QString createConversation(
        const QString &type, const QString &spaceNo, const QString &title, const QStringList &notifyUsers);
    QString addParticipant(const QString &conversationId, const QString &type, const QString &userNo,
        const QString &displayName, const QString &avatar, const QString &role);
    void removeUser(const QString &conversationId, const QString &userNo);
    void deleteConversation(const QString &conversationId);
    void updateParticipant(
        const QString &participantId, const std::optional<QString> &displayName, const std::optional<QString> &avatar);
    void setTitle(const QString &conversationId, const QString &title);
    QStringList memberUsers(const QString &conversationId);
    QList<Participant> participantsOf(const QString &conversationId);
    std::optional<Participant> participantOfUser(const QString &conversationId, const QString &userNo);
    // The caller's participant; a conversation that does not exist or that the caller is not in are
    // refused alike (404), so nobody learns about conversations they are not part of.
    Participant requireMember(const QString &conversationId, const QString &userNo);
    QString conversationType(const QString &conversationId);
    QString conversationTitle(const QString &conversationId);
    QJsonObject conversationSummary(const QString &conversationId, const QString &userNo);
    void announce(const QString &conversationId, const QString &eventType, const QJsonObject &payload);

    // The client-facing operations.
    QString upsertEndpoint(
        const QString &userNo, const QString &installId, const QString &clientType, const QString &fingerprint);
    QJsonArray inbox(const QString &userNo);
    QJsonObject fetchMessages(const QString &userNo, const QString &conversationId, std::optional<qint64> afterSeq,
        std::optional<qint64> beforeSeq, int limit);
    QJsonObject send(const QString &userNo, const SendInput &input);
    QJsonArray sendBatch(const QString &userNo, const QList<SendInput> &inputs);
    QJsonObject postAsAgent(const QString &conversationId, const QString &messageType, const QString &payloadSchema,
        const QJsonObject &payload);
    QJsonObject recall(const QString &userNo, const QString &messageId);
    void markRead(const QString &userNo, const QString &conversationId, const QString &participantId, qint64 readSeq);
    QJsonObject participantList(const QString &userNo, const QString &conversationId);
    static QJsonObject participantJson(const Participant &p);

signals:
    // A new message was stored (not a deduplicated repeat).
    void messageAccepted(const QJsonObject &message, const QString &senderType);

private:
    struct Accepted {
        QJsonObject message;
        bool isNew = false;
        QString senderType;
    };
    Accepted store(const QString &userNo, const SendInput &input);
    void checkSendable(const QString &userNo, const SendInput &input);
    QJsonObject messageById(const QString &messageId);
    QJsonObject quotedState(const QString &messageId);
    void publishAccepted(const QList<Accepted> &accepted);

    Database &m_db;
    const Clock &m_clock;
    EventSink &m_events;
    qint64 m_recallWindowMs;
};

} // namespace kelo::devserver
