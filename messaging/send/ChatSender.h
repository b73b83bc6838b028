#pragma once

#include "core/records/MessageRecords.h"
#include "messaging/ChatSendHost.h"
#include "messaging/Clock.h"
#include "messaging/MessageInputs.h"
#include "messaging/MessageUploader.h"
#include "messaging/Outbox.h"
#include "messaging/send/MessageRecall.h"
#include "messaging/send/PendingRowsModel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace kelo::core {
class Analytics;
}

namespace kelo::messaging {

class ImApi;
class UnsentMessageStore;
template <typename T> class SharedTask;

// An image from the composer's tray, already uploaded.
struct ComposerImage {
    QString clientMessageId;
    QString localUri;
    int width = 0; // fitted into the pixel budget
    int height = 0;
    UploadedImage remote;
    PickedImage asset; // the picked file, kept for a re-upload
};

// The sending side of one chat: optimistic rows, the per-conversation outbox, retry and recall.
// Lives as long as its chat controller; state is kept per conversation id, so a send settles into
// the conversation it was made in even after the chat switched to another one. Sends act on the
// host's current conversation.
//
// Text rows are also kept in the unsent-message store until the service accepts them; a
// conversation's kept texts come back as failed rows the first time this sender touches it.
class ChatSender : public QObject {
    Q_OBJECT

public:
    // Everything passed in must outlive this object (the store may go first: then nothing more is
    // written to it).
    ChatSender(ChatSendHost &host, ImApi &imApi, MessageUploader &uploader, core::Analytics &analytics, Clock &clock,
        UnsentMessageStore &unsent, QObject *parent = nullptr);
    ~ChatSender() override;

    // The chat that hosts `sender` is going away. What the user already sent still goes: queued
    // texts leave now, and sends in flight or waiting behind another one go on, settling through
    // `successor` (in place of the chat). The sender then belongs to the unsent store and deletes
    // itself once every send it started has settled (or with the store, when the user signs out).
    // Without a store it is deleted at once.
    static void retire(std::unique_ptr<ChatSender> sender, std::unique_ptr<ChatSendHost> successor);

    // Sends one text (trimmed; an empty text does nothing). Unquoted texts typed less than the idle
    // window apart leave together in one batch; a quoted text goes alone after the queued ones.
    void send(const QString &text, const std::optional<core::ImQuotedMessage> &quote = std::nullopt);
    // Sends images, with or without a text, together with the queued texts, in one batch.
    void sendComposed(const QString &text, const QList<ComposerImage> &images,
        const std::optional<core::ImQuotedMessage> &quote = std::nullopt);
    // Uploads and sends one voice message.
    void sendVoice(const VoiceRecording &recording, const std::optional<core::ImQuotedMessage> &quote = std::nullopt);
    // Tries a failed row of the current conversation again, alone, under its first client message id.
    void retry(const QString &clientMessageId);
    // Recalls a sent message of the current conversation: "ok", "expired", "rejected" or "network".
    QCoro::Task<QString> recall(QString messageId);
    // The composer text changed: the current conversation's queue waits a full idle window again.
    void notifyTyping();
    // Sends the conversation's queued texts now (the chat closes or switches away). Never throws.
    QCoro::Task<> flushConversation(QString conversationId);

    // The conversation's optimistic rows (owned by this sender).
    PendingRowsModel *pending(const QString &conversationId);

    // Accepted message id -> the local file it was sent from.
    const QHash<QString, QString> &localImageUriByMessageId() const { return m_localImageUris; }
    const QHash<QString, QString> &localVoiceUriByMessageId() const { return m_localVoiceUris; }

signals:
    void localFilesChanged();

private:
    struct Conversation;

    // Runs a send of this sender's (counted, so that a retired sender knows when it is done).
    void run(QCoro::Task<> task);
    void taskSettled();
    // A text row kept in a conversation was accepted elsewhere (another chat's sender): it goes.
    void dropAcceptedRows(const QString &conversationId, const QStringList &clientMessageIds);
    // Kept texts went on their way or failed in some sender (this one, or the retired sender of a
    // chat that closed): their rows here show the same.
    void followSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending);
    // Tells the unsent store these text rows are on their way (or failed).
    void announceSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending);

    Conversation &conversation(const QString &conversationId);
    Conversation *existing(const QString &conversationId);
    void keepText(const QString &conversationId, const PendingRow &row, qint64 createdAt);

    void startSingle(const QString &conversationId, const PendingRow &row);
    void startUploadThenSend(const QString &conversationId, const PendingRow &row);
    QCoro::Task<bool> uploadRow(QString conversationId, QString clientMessageId);
    QCoro::Task<> sendAfterUpload(
        QString conversationId, QString clientMessageId, std::shared_ptr<SharedTask<bool>> upload);
    QCoro::Task<> flushQueued(QString conversationId, QList<OutboxItem> items);
    QCoro::Task<> sendBatch(QString conversationId, QList<BatchItem> items);
    // One request of at most MAX_BATCH_ITEMS entries; true when the service accepted it.
    QCoro::Task<bool> sendBatchPart(QString conversationId, QList<BatchItem> items);
    QCoro::Task<> sendSingle(QString conversationId, QString clientMessageId);

    // False (rows failed, "chat_send_endpoint_missing" reported) unless both sender ids are known.
    bool checkIdentity(const QString &conversationId, const QStringList &clientMessageIds, SenderIdentity &identity);
    void markFailed(const QString &conversationId, const QStringList &clientMessageIds);
    // Pairs the accepted messages with their rows by position, removes those rows and hands the
    // messages to the host.
    void settleAccepted(
        const QString &conversationId, const QStringList &clientMessageIds, QList<core::ImMessage> &messages);

    ChatSendHost *m_host; // the chat, or its successor once retired
    std::unique_ptr<ChatSendHost> m_successor;
    bool m_retired = false;
    int m_running = 0; // sends started by run() and not yet settled
    ImApi &m_imApi;
    MessageUploader &m_uploader;
    core::Analytics &m_analytics;
    Clock &m_clock;
    QPointer<UnsentMessageStore> m_unsent;
    std::map<QString, std::unique_ptr<Conversation>> m_conversations;
    QHash<QString, QString> m_localImageUris;
    QHash<QString, QString> m_localVoiceUris;
    MessageRecall m_recall;
    bool m_hadSuccessfulSend = false;
    // Coroutines hold a weak reference and stop touching this object once it is gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace kelo::messaging
