/*
 * Ties one ChatController to the chat screen. It owns the ChatRowsModel, feeds it from the
 * controller's messages, participants, pending rows and local files, and forwards the screen's
 * send, voice, retry, typing and recall actions to the controller. Change signals from the
 * controller, its messages model and its pending model go through scheduleSync, which coalesces
 * them into one queued sync. sync rebuilds the row input, refreshes the mention lists, and closes
 * the action menu or updates the selected quote when their message changed. send, sendVoice and a
 * successful sendComposed attach the selected quote and then clear it.
 */
#include "chat/screen/ChatScreenSession.h"

#include "chat/screen/ChatRows.h"
#include "chat/screen/ComposerImages.h"
#include "chat/screen/MentionRules.h"
#include "chat/screen/MessageActions.h"
#include "core/analytics/Reporters.h"
#include "core/i18n/I18n.h"
#include "messaging/MessageContent.h"
#include "messaging/chat/ChatController.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/send/ChatSender.h"
#include "shell/Async.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace kelo::chat {
namespace {

// A linear scan that returns the first match; the pointer points into `messages` and stays valid
// only while that list is unchanged.
const core::ImMessage *findMessage(const messaging::MessageList &messages, const QString &messageId)
{
    for (const auto &message : messages) {
        if (message.messageId == messageId) {
            return &message;
        }
    }
    return nullptr;
}

// Without an id there is no participant, and the list is not scanned.
const core::ImParticipantItem *findSessionParticipant(
    const QList<core::ImParticipantItem> &participants, const std::optional<QString> &participantId)
{
    if (!participantId) {
        return nullptr;
    }
    for (const auto &participant : participants) {
        if (participant.participantId == *participantId) {
            return &participant;
        }
    }
    return nullptr;
}

} // namespace

// The rows model has no QObject parent; the session owns it through the unique_ptr.
ChatScreenSession::ChatScreenSession(QObject *parent)
    : QObject(parent)
    , m_rows(std::make_unique<ChatRowsModel>())
{
}

ChatScreenSession::~ChatScreenSession() = default;

void ChatScreenSession::setController(messaging::ChatController *controller)
{
    if (m_controller == controller) {
        return;
    }
    // Drops every connection from the old controller and its messages model to this session, so
    // their signals stop scheduling syncs.
    if (m_controller) {
        m_controller->disconnect(this);
        m_controller->messages()->disconnect(this);
    }
    m_controller = controller;
    if (m_controller) {
        auto *messages = m_controller->messages();
        // Every kind of change to the messages model schedules a sync, and scheduleSync folds
        // bursts into one.
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            connect(messages, signal, this, &ChatScreenSession::scheduleSync);
        }
        connect(messages, &QAbstractItemModel::dataChanged, this, &ChatScreenSession::scheduleSync);
        connect(messages, &QAbstractItemModel::modelReset, this, &ChatScreenSession::scheduleSync);
        connect(messages, &QAbstractItemModel::rowsMoved, this, &ChatScreenSession::scheduleSync);
        connect(m_controller, &messaging::ChatController::participantsChanged, this, &ChatScreenSession::scheduleSync);
        // The typing flag goes straight to the rows model without a full sync.
        connect(m_controller, &messaging::ChatController::agentTypingChanged, this,
            [this] { m_rows->setAgentTyping(m_controller->agentTyping()); });
        // A new conversation drops the quote and the open menu, which belong to the old one.
        connect(m_controller, &messaging::ChatController::conversationIdChanged, this, [this] {
            setSelectedQuote({});
            closeActionTarget();
            scheduleSync();
        });
        connect(m_controller, &messaging::ChatController::pendingChanged, this, &ChatScreenSession::scheduleSync);
        connect(m_controller, &messaging::ChatController::localFilesChanged, this, &ChatScreenSession::scheduleSync);
        connect(m_controller, &messaging::ChatController::recallFinished, this,
            [this](const QString &, const QString &outcome) { emit recallFinished(outcome); });
        m_rows->setAgentTyping(m_controller->agentTyping());
    }
    emit controllerChanged();
    // Also runs when the controller is cleared, so sync hands the rows model an empty input.
    scheduleSync();
}

void ChatScreenSession::setI18n(QObject *i18n)
{
    if (m_i18nObject == i18n) {
        return;
    }
    m_i18nObject = i18n;
    // An object that is not an I18n casts to null, which leaves the rows model without
    // dictionaries.
    m_rows->setI18n(qobject_cast<const i18n::I18n *>(i18n));
    emit i18nChanged();
}

void ChatScreenSession::setPrivateChat(bool privateChat)
{
    if (m_private == privateChat) {
        return;
    }
    m_private = privateChat;
    m_rows->setPrivateChat(privateChat);
    emit privateChatChanged();
}

void ChatScreenSession::setSelectedQuote(const QVariant &quote)
{
    // Null and invalid both become an invalid QVariant and anything else becomes a map. The
    // equality check here and the isValid checks in sync and the send methods then see one form.
    const QVariant next = quote.isNull() || !quote.isValid() ? QVariant() : QVariant(quote.toMap());
    if (next == m_selectedQuote) {
        return;
    }
    m_selectedQuote = next;
    emit selectedQuoteChanged();
}

// Called on every sync with a pending model or null; it reconnects only when the object differs
// from the one already watched.
void ChatScreenSession::watchPending(messaging::PendingRowsModel *pending)
{
    if (m_pending == pending) {
        return;
    }
    if (m_pending) {
        m_pending->disconnect(this);
    }
    m_pending = pending;
    if (m_pending) {
        connect(m_pending, &QAbstractItemModel::rowsInserted, this, &ChatScreenSession::scheduleSync);
        connect(m_pending, &QAbstractItemModel::rowsRemoved, this, &ChatScreenSession::scheduleSync);
        connect(m_pending, &QAbstractItemModel::dataChanged, this, &ChatScreenSession::scheduleSync);
        connect(m_pending, &QAbstractItemModel::modelReset, this, &ChatScreenSession::scheduleSync);
    }
}

void ChatScreenSession::scheduleSync()
{
    // While a sync is queued, further calls do nothing. sync clears the flag first, so a later
    // change queues another one.
    if (m_syncQueued) {
        return;
    }
    m_syncQueued = true;
    QMetaObject::invokeMethod(this, &ChatScreenSession::sync, Qt::QueuedConnection);
}

void ChatScreenSession::refreshRows()
{
    // Runs sync at once instead of queuing it; a sync already queued still runs later.
    sync();
}

void ChatScreenSession::sync()
{
    m_syncQueued = false;
    if (!m_controller) {
        m_rows->setInput({});
        return;
    }
    ChatRowsInput input;
    input.messages = m_controller->workingList();
    input.participants = m_controller->participants();
    input.myParticipantId = m_controller->myParticipantId();
    if (auto *pending = m_controller->pending()) {
        watchPending(pending);
        // Copies each pending row. Width and height are set only for images and duration only for
        // voice, so other kinds leave them unset.
        for (const auto &row : pending->rows()) {
            PendingEntry entry;
            entry.kind = row.kind;
            entry.clientMessageId = row.clientMessageId;
            entry.text = row.text;
            entry.failed = row.failed;
            entry.localUri = row.localUri;
            if (row.isImage()) {
                entry.width = row.width;
                entry.height = row.height;
            }
            if (row.isVoice()) {
                entry.durationMs = double(row.durationMs);
            }
            entry.uploadState = row.uploadState;
            entry.quotedMessage = row.quotedMessage;
            input.pending.append(entry);
        }
    } else {
        watchPending(nullptr);
    }
    if (auto *sender = m_controller->sender()) {
        input.localImageUriByMessageId = sender->localImageUriByMessageId();
        input.localVoiceUriByMessageId = sender->localVoiceUriByMessageId();
    }
    const auto *i18n = qobject_cast<const i18n::I18n *>(m_i18nObject.data());
    // Without dictionaries both mention lists stay empty.
    const QStringList labels = i18n ? collectMentionLabels(input.participants, *i18n) : QStringList();
    QVariantList mentionables;
    if (i18n) {
        for (const Mentionable &entry : getMentionables(input.participants, input.myParticipantId, *i18n)) {
            mentionables.append(QVariantMap {{QStringLiteral("participantId"), entry.participantId},
                {QStringLiteral("label"), entry.label}, {QStringLiteral("avatar"), entry.avatar},
                {QStringLiteral("isAi"), entry.isAi}});
        }
    }
    m_rows->setInput(std::move(input));
    // One signal covers a change in either list.
    if (labels != m_mentionLabels || mentionables != m_mentionables) {
        m_mentionLabels = labels;
        m_mentionables = mentionables;
        emit mentionLabelsChanged();
    }

    const auto &messages = m_controller->workingList();
    if (m_actionTarget.isValid()) {
        const auto *target
            = findMessage(messages, m_actionTarget.toMap().value(QStringLiteral("messageId")).toString());
        // The open menu closes when the message count differs from when it opened, when its
        // message is gone, or when that message was recalled.
        if (messages.size() != m_menuMessageCount || !target || target->displayStatus == QLatin1String("RECALLED")) {
            closeActionTarget();
        }
    }
    if (m_selectedQuote.isValid()) {
        QVariantMap quote = m_selectedQuote.toMap();
        const auto *quoted = findMessage(messages, quote.value(QStringLiteral("messageId")).toString());
        // A quote whose message has been recalled is marked RECALLED and loses its preview. The
        // quoteState check keeps this from repeating on every sync.
        if (quoted && quoted->displayStatus == QLatin1String("RECALLED")
            && quote.value(QStringLiteral("quoteState")).toString() != QLatin1String("RECALLED")) {
            quote.insert(QStringLiteral("quoteState"), QStringLiteral("RECALLED"));
            quote.remove(QStringLiteral("contentPreview"));
            setSelectedQuote(quote);
        }
    }
}

// Builds the menu's target map for a message in the working list; returns false when there is no
// controller or no such message.
bool ChatScreenSession::openActionTarget(const QString &messageId, const QVariant &anchor)
{
    if (!m_controller) {
        return false;
    }
    const auto &messages = m_controller->workingList();
    const auto *message = findMessage(messages, messageId);
    if (!message) {
        return false;
    }
    const auto *i18n = qobject_cast<const i18n::I18n *>(m_i18nObject.data());
    const auto translate = [i18n](const char *key) { return i18n ? i18n->t(QLatin1String(key)) : QString(); };

    const QString state = quoteStateForDisplayStatus(message->displayStatus);
    const auto *sender = findSessionParticipant(m_controller->participants(), message->senderParticipantId);
    QString senderName;
    // The sender name stays empty unless the participant is found and dictionaries are set.
    if (sender && i18n) {
        senderName = participantDisplayName(*sender, *i18n);
    }
    QVariant preview;
    // Only available messages get a preview. An empty preview text falls back to a label for
    // image, voice and card messages, and without dictionaries that label is empty.
    if (state == QLatin1String("AVAILABLE")) {
        QString text = message->displayTextPreview.value_or(QString());
        if (text.isEmpty()) {
            if (message->messageType == QLatin1String(core::IM_IMAGE_MESSAGE_TYPE)) {
                text = translate("chat.quotePreviewImage");
            } else if (message->messageType == QLatin1String(core::IM_VOICE_MESSAGE_TYPE)) {
                text = translate("chat.quotePreviewVoice");
            } else if (message->messageType == QLatin1String(core::IM_CARD_MESSAGE_TYPE)) {
                text = translate("chat.quotePreviewCard");
            }
        }
        preview = text;
    }
    const QVariantMap quote {{QStringLiteral("messageId"), message->messageId},
        {QStringLiteral("senderDisplayName"), senderName}, {QStringLiteral("messageType"), message->messageType},
        {QStringLiteral("quoteState"), state}, {QStringLiteral("contentPreview"), preview}};

    const std::optional<QString> shown = messaging::messageText(*message);
    const auto copy = resolveMessageCopyText(message->messageType, shown, message->displayTextPreview);
    // Whether recall is allowed is judged against the current time.
    const bool canRecall = canRecallMessage({message->senderParticipantId, m_controller->myParticipantId(),
        message->messageType, message->displayStatus, message->serverReceivedAt, QDateTime::currentMSecsSinceEpoch()});

    // Recorded so sync can close the menu once the list gains or loses messages.
    m_menuMessageCount = messages.size();
    m_actionTarget = QVariantMap {{QStringLiteral("messageId"), message->messageId},
        {QStringLiteral("text"), copy ? QVariant(*copy) : QVariant()}, {QStringLiteral("quote"), quote},
        {QStringLiteral("canQuote"), state == QLatin1String("AVAILABLE")}, {QStringLiteral("canRecall"), canRecall},
        {QStringLiteral("anchor"), anchor}};
    emit actionTargetChanged();
    return true;
}

void ChatScreenSession::closeActionTarget()
{
    if (!m_actionTarget.isValid()) {
        return;
    }
    m_actionTarget = QVariant();
    emit actionTargetChanged();
}

void ChatScreenSession::copyText(const QString &text) const
{
    // Nothing is copied when no clipboard is returned.
    if (auto *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

void ChatScreenSession::send(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_controller) {
        return;
    }
    // With no quote selected the map is empty, so the quoted id is an empty string.
    const QString quoted = m_selectedQuote.toMap().value(QStringLiteral("messageId")).toString();
    m_controller->send(trimmed, quoted);
    setSelectedQuote({});
}

void ChatScreenSession::setComposedSendRunning(bool running)
{
    if (m_composedSendRunning != running) {
        m_composedSendRunning = running;
        emit composedSendRunningChanged();
    }
}

void ChatScreenSession::sendComposed(const QString &text, ComposerImages *images)
{
    // Returns without sending when a composed send is already running, the controller or images
    // are missing, or the text is blank and there are no images.
    if (!m_controller || !images || m_composedSendRunning) {
        return;
    }
    if (text.trimmed().isEmpty() && images->count() == 0) {
        return;
    }
    setComposedSendRunning(true);
    // The handler takes an exception_ptr, clears the running flag and reports a failed send. It
    // checks the QPointer first because the session may be gone by then.
    startDetached(runComposedSend(this, text.trimmed(), images), [self = QPointer(this)](std::exception_ptr) {
        if (self) {
            self->setComposedSendRunning(false);
            emit self->composedSendFinished(false);
        }
    });
}

QCoro::Task<> ChatScreenSession::runComposedSend(
    QPointer<ChatScreenSession> self, QString text, QPointer<ComposerImages> images)
{
    // Captured before uploading so a send started in one conversation is not delivered to another.
    const QString conversationId = self->m_controller->currentConversationId();
    const auto uploaded = co_await images->ensureAllUploaded();
    // The session may have been destroyed while the uploads ran.
    if (!self) {
        co_return;
    }
    self->setComposedSendRunning(false);
    // Nothing is sent when uploading failed, the images object or the controller went away, or the
    // conversation changed in the meantime.
    if (!uploaded || !images || !self->m_controller || self->m_controller->currentConversationId() != conversationId) {
        emit self->composedSendFinished(false);
        co_return;
    }
    const QString quoted = self->m_selectedQuote.toMap().value(QStringLiteral("messageId")).toString();
    self->m_controller->sendComposed(text, *uploaded, quoted);
    // Images and quote are cleared only after the send has been handed to the controller.
    images->clear();
    self->setSelectedQuote({});
    emit self->composedSendFinished(true);
}

void ChatScreenSession::sendVoice(const QString &fileUri, qint64 durationMs)
{
    if (!m_controller) {
        return;
    }
    const QString quoted = m_selectedQuote.toMap().value(QStringLiteral("messageId")).toString();
    m_controller->sendVoice(fileUri, durationMs, quoted);
    setSelectedQuote({});
}

void ChatScreenSession::reportVoiceRecord(const QString &outcome, qint64 durationMs, const QString &error)
{
    const auto *deps = m_controller ? m_controller->sessionDeps() : nullptr;
    if (!deps) {
        return;
    }
    core::ChatVoiceRecordReport report;
    report.conversationId = m_controller->currentConversationId();
    report.outcome = outcome;
    // Zero or negative durations and an empty error are left out of the report.
    if (durationMs > 0) {
        report.durationMs = durationMs;
    }
    if (!error.isEmpty()) {
        report.error = std::make_exception_ptr(core::Error(error));
    }
    core::reportChatVoiceRecord(deps->analytics, report);
}

// Sends without the selected quote and leaves the quote selected.
void ChatScreenSession::say(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (m_controller && !trimmed.isEmpty()) {
        m_controller->send(trimmed);
    }
}

void ChatScreenSession::retry(const QString &clientMessageId)
{
    if (m_controller) {
        m_controller->retry(clientMessageId);
    }
}

void ChatScreenSession::notifyTyping()
{
    if (m_controller) {
        m_controller->notifyTyping();
    }
}

void ChatScreenSession::recall(const QString &messageId)
{
    // Without a controller the rejection is reported at once; otherwise the outcome arrives
    // through the controller's recallFinished, relayed in setController.
    if (!m_controller) {
        emit recallFinished(QString::fromLatin1(messaging::RECALL_REJECTED));
        return;
    }
    m_controller->recall(messageId);
}

} // namespace kelo::chat
