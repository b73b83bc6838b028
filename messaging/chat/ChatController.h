#pragma once

#include "core/records/ConversationRecords.h"
#include "messaging/ChatSendHost.h"
#include "messaging/chat/ChatMessageModel.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/send/ChatSender.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The controller behind one open chat (a group or a private chat with Rova). Given a conversation
// id it registers this device as a sending endpoint, learns the participants, shows the cached
// messages at once and fetches what is missing; then it keeps the list current from realtime
// events, resyncs and a 4 s poll while the socket is not ready, pages older history on demand,
// marks what the user has seen as read and drives Rova's typing indicator. The conversation id may
// change while it lives: every switch runs the open for the new conversation.
//
// Creating one:
// - In C++: `ChatController chat(deps); chat.setConversationId(id);`
// - In QML: `ChatController { conversationId: root.conversationId }`. Its dependencies come from
//   the ChatSessionContext the composition root handed to the engine (provideQmlSingleton); the
//   open starts when the component completes.
//
// Every asynchronous step checks, after each await, that the controller still shows the same
// conversation for the same open (an OpenGuard: conversation id, open generation and the cache's
// epoch) before it touches the controller's state. Cache writes are keyed by conversation id and may
// land after a switch, but never after the signed-in user changed.
namespace kelo::messaging {

inline constexpr int PAGE_SIZE = 100;
inline constexpr qint64 CHAT_POLL_INTERVAL_MS = 4000;

inline constexpr char CHAT_PHASE_LOADING[] = "loading";
inline constexpr char CHAT_PHASE_READY[] = "ready";
inline constexpr char CHAT_PHASE_ERROR[] = "error";

class Timer;

class ChatController : public QObject, public QQmlParserStatus, public ChatSendHost {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString conversationId READ currentConversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QVariant errorText READ errorTextForQml NOTIFY phaseChanged) // text or null
    Q_PROPERTY(QString wsStatus READ wsStatus NOTIFY wsStatusChanged)
    Q_PROPERTY(bool agentTyping READ agentTyping NOTIFY agentTypingChanged)
    Q_PROPERTY(bool hasMoreOlder READ hasMoreOlder NOTIFY olderStateChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY olderStateChanged)
    Q_PROPERTY(QVariantList participants READ participantsForQml NOTIFY participantsChanged)
    Q_PROPERTY(QVariant myParticipantId READ myParticipantIdForQml NOTIFY participantsChanged) // text or null
    Q_PROPERTY(kelo::messaging::ChatMessageModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The optimistic rows of the conversation shown (null when this controller cannot send).
    Q_PROPERTY(QAbstractListModel *pending READ pendingModel NOTIFY pendingChanged)
    Q_PROPERTY(QVariantMap localImageUriByMessageId READ localImageUriByMessageId NOTIFY localFilesChanged)
    Q_PROPERTY(QVariantMap localVoiceUriByMessageId READ localVoiceUriByMessageId NOTIFY localFilesChanged)
    // Whether someone can see the chat now: its screen on top, in the active window. Read marks are
    // sent only while it is; what arrived meanwhile is marked read once it is again (so a chat left
    // open in a window in the background still notifies and counts towards the badge).
    Q_PROPERTY(bool attended READ attended WRITE setAttended NOTIFY attendedChanged)

public:
    // For QML: the dependencies are taken from the engine's ChatSessionContext on completion.
    explicit ChatController(QObject *parent = nullptr);
    explicit ChatController(const ChatSessionDeps &deps, QObject *parent = nullptr);
    ~ChatController() override;

    void classBegin() override { }
    void componentComplete() override;

    void setConversationId(const QString &conversationId);
    QString phase() const { return m_phase; }
    std::optional<QString> errorText() const { return m_errorText; }
    QString wsStatus() const { return m_wsStatus; }
    bool agentTyping() const;
    bool hasMoreOlder() const { return m_hasMoreOlder; }
    bool loadingOlder() const { return m_loadingOlder; }
    const QList<core::ImParticipantItem> &participants() const { return m_participants; }
    QString myParticipantId() const { return m_myParticipantId; }
    QSet<QString> agentParticipantIds() const { return m_agentIds; }
    ChatMessageModel *messages() { return &m_messages; }
    // The working list: what the chat shows, ascending by sequence number.
    const MessageList &workingList() const { return m_messages.messages(); }
    QString draft() const;
    void setDraft(const QString &text);
    bool attended() const { return m_attended; }
    void setAttended(bool attended);

    // Fetches the page before the oldest shown message; true unless the fetch failed.
    QCoro::Task<bool> loadOlderAsync();
    // loadOlderAsync for QML; a failure is announced by olderLoadFailed.
    Q_INVOKABLE void loadOlder();
    // Runs the open again (the Retry button of the error state).
    Q_INVOKABLE void reload();

    // The sending side (null when the dependencies give no uploader or no unsent-text store).
    ChatSender *sender() { return m_sender.get(); }
    // What this controller was built from (null before a QML-created one completes).
    const ChatSessionDeps *sessionDeps() const { return m_deps ? &*m_deps : nullptr; }
    PendingRowsModel *pending();
    QVariantMap localImageUriByMessageId() const;
    QVariantMap localVoiceUriByMessageId() const;
    // Sending into the conversation shown. A quote names a message of the shown list.
    Q_INVOKABLE void send(const QString &text, const QString &quotedMessageId = {});
    void sendComposed(const QString &text, const QList<ComposerImage> &images, const QString &quotedMessageId = {});
    Q_INVOKABLE void sendVoice(const QString &fileUri, qint64 durationMs, const QString &quotedMessageId = {});
    Q_INVOKABLE void retry(const QString &clientMessageId);
    Q_INVOKABLE void notifyTyping();
    // Something was done here that the agent answers in this chat (a gift): its typing shows.
    Q_INVOKABLE void expectAgentAnswer();
    // "ok", "expired", "rejected" or "network".
    QCoro::Task<QString> recallAsync(const QString &messageId);
    // recallAsync for QML; the outcome is announced by recallFinished.
    Q_INVOKABLE void recall(const QString &messageId);
    // The quote record of a shown message, as the sending side carries it.
    std::optional<core::ImQuotedMessage> quoteOf(const QString &messageId) const;

    // ChatSendHost
    SenderIdentity senderIdentity(const QString &conversationId) const override;
    void startAgentTyping(const QString &conversationId) override;
    void stopAgentTyping(const QString &conversationId) override;
    void acceptMessages(const QString &conversationId, const MessageList &messages) override;
    void applyRecall(const QString &conversationId, const core::ImMessage &message) override;
    QString currentConversationId() const override { return m_conversationId; }

signals:
    void conversationIdChanged();
    void phaseChanged();
    void wsStatusChanged();
    void agentTypingChanged();
    void olderStateChanged();
    void participantsChanged();
    void draftChanged();
    // An older page could not be loaded ("Couldn't load more. Please try again.").
    void olderLoadFailed();
    // The open of `conversationId` has run its course (`ok` false when it failed).
    void openSettled(const QString &conversationId, bool ok);
    void pendingChanged();
    void localFilesChanged();
    void recallFinished(const QString &messageId, const QString &outcome);
    void attendedChanged();

private:
    struct OpenGuard {
        QString conversationId;
        quint64 generation = 0;
        quint64 cacheEpoch = 0;
    };

    void init();
    void flushSender(const QString &conversationId);
    OpenGuard guard() const;
    // Still the same open of the same conversation, for the same user.
    bool isCurrentOpen(const OpenGuard &guard) const;
    // Still showing the same conversation for the same user (any open of it).
    bool showsConversation(const OpenGuard &guard) const;
    // The cache still belongs to the user the work started for.
    bool cacheUnchanged(const OpenGuard &guard) const;

    void open();
    // Tells the cache which conversation this chat shows (empty: none).
    void showInCache(const QString &conversationId);
    void setPhase(const QString &phase, const std::optional<QString> &errorText);
    void setOlderState(bool hasMoreOlder, bool loadingOlder);
    void applyParticipants(const QString &conversationId, const core::ImParticipantList &list);
    void showCachedParticipants();
    void syncFromCache();
    void updatePolling();
    void updateAgentTyping();
    void startCatchUp(const QString &trigger);
    void aiReplyCheck(const QString &conversationId);
    void onOutboxEvent(const core::ImOutboxEvent &event);
    void onWsStatus(const QString &status);
    QVariant errorTextForQml() const;
    QVariantList participantsForQml() const;
    QVariant myParticipantIdForQml() const;
    QAbstractListModel *pendingModel() { return pending(); }

    static QCoro::Task<> runOpen(QPointer<ChatController> self, OpenGuard guard, bool warm, qint64 startedAt);
    static QCoro::Task<> runCatchUp(QPointer<ChatController> self, OpenGuard guard, QString trigger);
    static QCoro::Task<bool> runLoadOlder(QPointer<ChatController> self, OpenGuard guard);
    static QCoro::Task<> runMarkRead(QPointer<ChatController> self, OpenGuard guard, double readSeq);
    static QCoro::Task<> runRefreshParticipants(QPointer<ChatController> self, OpenGuard guard);

    std::optional<ChatSessionDeps> m_deps;
    bool m_complete = false; // QML: the open waits for componentComplete
    QString m_conversationId;
    QString m_shownInCache; // held in the cache as shown
    quint64 m_generation = 0;
    QString m_phase = QString::fromLatin1(CHAT_PHASE_LOADING);
    std::optional<QString> m_errorText;
    QString m_wsStatus;
    bool m_hasMoreOlder = false;
    bool m_loadingOlder = false;
    QList<core::ImParticipantItem> m_participants;
    QString m_myParticipantId;
    QSet<QString> m_agentIds;
    // The sender identity per conversation shown since this controller was created.
    QHash<QString, SenderIdentity> m_identities;
    ChatMessageModel m_messages;
    std::unique_ptr<Timer> m_poll;
    bool m_agentTyping = false;
    std::unique_ptr<ChatSender> m_sender;
    // A catch-up asked for while the open had not made the chat ready yet.
    bool m_catchUpPending = false;
    QString m_pendingTrigger;
    bool m_attended = true;
    // The highest sequence number a read mark was held back for while not attended (0: none).
    double m_unmarkedSeq = 0;
};

} // namespace kelo::messaging
