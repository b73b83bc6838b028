/*
 * Turns the user's texts, composed images and voice recordings into pending rows per conversation,
 * sends them through the IM API, and settles the rows once the service accepts them. Unquoted
 * texts wait in each conversation's outbox and leave as batches through flushQueued and sendBatch.
 * Quoted messages, retries and uploaded media go one by one through sendSingle, and quoted ones
 * are chained after the queued texts. Texts are also kept in the unsent store, whose accepted and
 * sendingChanged signals remove rows or re-mark them. Every coroutine holds a weak pointer to
 * m_life and stops touching the sender once it expires, while run counts the tasks in flight so a
 * retired sender can delete itself after the last one.
 */
#include "messaging/send/ChatSender.h"

#include "core/analytics/Reporters.h"
#include "messaging/Composing.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/SharedTask.h"
#include "messaging/send/UnsentMessageStore.h"
#include "shell/Async.h"

#include <algorithm>

namespace kelo::messaging {

namespace {

// Type names for send-result reports: a batch reports "IMAGE" when any item is an image and "TEXT"
// otherwise, while a single send reports through messageTypeOf.
const QString kTextType = QStringLiteral("TEXT");
const QString kImageType = QStringLiteral("IMAGE");
const QString kVoiceType = QStringLiteral("VOICE");

// The failure handler given to startDetached; the wrapper in run already catches whatever the work
// throws, so this does nothing.
void ignoreFailure(std::exception_ptr)
{
}

// An already finished task, returned by the flush and attempt lambdas once m_life has expired, so
// the caller still gets a task without reaching into a destroyed sender.
QCoro::Task<> nothing()
{
    co_return;
}

// A quote the user picked, as the row and the request carry it; a quote without an id is none.
void applyQuote(PendingRow &row, const std::optional<core::ImQuotedMessage> &quote)
{
    // A quote with an empty message id leaves the row unquoted, and hasQuote then tests only
    // quotedMessageId.
    if (quote && !quote->messageId.isEmpty()) {
        row.quotedMessageId = quote->messageId;
        row.quotedMessage = quote;
    }
}

bool hasQuote(const PendingRow &row)
{
    return row.quotedMessageId.has_value();
}

// The service may answer without the quote's record (or id): the row's own quote stands in.
void attachLocalQuote(core::ImMessage &message, const PendingRow &row)
{
    // Fills in only when the row was quoted and the service's message has no quoted record; a
    // quotedMessageId the service did send is kept even when the record comes from the row.
    if (!hasQuote(row) || message.quotedMessage) {
        return;
    }
    message.quotedMessage = row.quotedMessage;
    if (!message.quotedMessageId) {
        message.quotedMessageId = row.quotedMessageId;
    }
}

QString messageTypeOf(const PendingRow &row)
{
    // Image is tested before voice, and every other row counts as text.
    return row.isImage() ? kImageType : row.isVoice() ? kVoiceType : kTextType;
}

} // namespace

// Per-conversation state, created on first use by conversation() and owned by m_conversations; the
// picked files stay here until their message is accepted, so a failed upload can be retried.
struct ChatSender::Conversation {
    QString id;
    std::unique_ptr<Outbox> outbox;
    PendingRowsModel *rows = nullptr; // a child of the sender
    QHash<QString, PickedImage> imageAssets; // client message id -> the picked file
    QHash<QString, VoiceRecording> recordings; // client message id -> the recording
};

ChatSender::ChatSender(ChatSendHost &host, ImApi &imApi, MessageUploader &uploader, core::Analytics &analytics,
    Clock &clock, UnsentMessageStore &unsent, QObject *parent)
    : QObject(parent)
    , m_host(&host)
    , m_imApi(imApi)
    , m_uploader(uploader)
    , m_analytics(analytics)
    , m_clock(clock)
    , m_unsent(&unsent)
    , m_recall(imApi)
{
    // The store may report acceptance or sending state for ids this sender also shows, for example
    // texts another sender is still finishing.
    connect(&unsent, &UnsentMessageStore::accepted, this, &ChatSender::dropAcceptedRows);
    connect(&unsent, &UnsentMessageStore::sendingChanged, this, &ChatSender::followSending);
}

ChatSender::~ChatSender()
{
    // Texts still queued stay in the unsent store and come back as failed rows next time; a chat
    // showing them now shows them failed.
    m_life.reset();
    for (const auto &entry : m_conversations) {
        QStringList onTheirWay;
        for (const PendingRow &row : entry.second->rows->rows()) {
            // Text rows that are not failed are the ones still on their way; announcing them as no
            // longer sending lets other senders showing them turn them failed through
            // followSending.
            if (row.isText() && !row.failed) {
                onTheirWay.append(row.clientMessageId);
            }
        }
        announceSending(entry.first, onTheirWay, false);
    }
    m_conversations.clear();
}

// Hands a sender over so its pending sends can finish after its chat is gone: the successor
// becomes the host, and the unsent store becomes the Qt parent that keeps it alive.
void ChatSender::retire(std::unique_ptr<ChatSender> sender, std::unique_ptr<ChatSendHost> successor)
{
    ChatSender *self = sender.get();
    if (self == nullptr || !self->m_unsent || !successor) {
        return; // deleted with `sender`: what is unsent stays in the store, if there is one
    }
    self->m_successor = std::move(successor);
    self->m_host = self->m_successor.get();
    self->m_retired = true;
    self->setParent(self->m_unsent.data());
    // From here the sender is owned by its Qt parent and ends through deleteLater, not through the
    // unique pointer.
    sender.release();
    for (const auto &entry : self->m_conversations) {
        // Settles after every send chained before it.
        self->run(entry.second->outbox->flushNow());
    }
    // With no task in flight it goes at once; otherwise taskSettled deletes it once the count
    // reaches zero.
    if (self->m_running == 0) {
        self->deleteLater();
    }
}

void ChatSender::run(QCoro::Task<> task)
{
    // Counted before the task starts, so each taskSettled call always has a matching increment.
    ++m_running;
    kelo::startDetached(
        [](QCoro::Task<> work, std::weak_ptr<int> life, ChatSender *self) -> QCoro::Task<> {
            try {
                co_await std::move(work);
            } catch (...) {
                // Each send marks its own rows failed.
            }
            // Once m_life is gone, self may point to a destroyed sender, so the count is only
            // touched while the weak pointer still holds.
            if (!life.expired()) {
                self->taskSettled();
            }
        }(std::move(task), m_life, this),
        ignoreFailure);
}

void ChatSender::taskSettled()
{
    --m_running;
    if (m_retired && m_running == 0) {
        deleteLater();
    }
}

// Removes only the text rows among the accepted ids; an image or voice row with one of those ids
// is left alone. For example, for ids [a, b] where b is an image row, only a is removed.
void ChatSender::dropAcceptedRows(const QString &conversationId, const QStringList &clientMessageIds)
{
    Conversation *state = existing(conversationId);
    if (!state) {
        return;
    }
    QStringList kept;
    for (const QString &id : clientMessageIds) {
        const PendingRow *row = state->rows->find(id);
        if (row && row->isText()) {
            kept.append(id);
        }
    }
    state->rows->remove(kept);
}

void ChatSender::followSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending)
{
    Conversation *state = existing(conversationId);
    if (!state) {
        return;
    }
    for (const QString &id : clientMessageIds) {
        const PendingRow *row = state->rows->find(id);
        // Only rows whose flag disagrees are updated: sending true with a failed row clears
        // failed, and sending false with a row in flight sets it.
        if (row && row->isText() && row->failed == sending) {
            state->rows->update(id, [sending](PendingRow &r) { r.failed = !sending; });
        }
    }
}

void ChatSender::announceSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending)
{
    // Does nothing without a store or with no ids.
    if (m_unsent && !clientMessageIds.isEmpty()) {
        m_unsent->setSending(conversationId, clientMessageIds, sending);
    }
}

ChatSender::Conversation *ChatSender::existing(const QString &conversationId)
{
    const auto it = m_conversations.find(conversationId);
    return it == m_conversations.end() ? nullptr : it->second.get();
}

ChatSender::Conversation &ChatSender::conversation(const QString &conversationId)
{
    if (Conversation *found = existing(conversationId)) {
        return *found;
    }
    auto state = std::make_unique<Conversation>();
    state->id = conversationId;
    // Parented to the sender, so the model is freed with it even though the Conversation only
    // holds a raw pointer.
    state->rows = new PendingRowsModel(this);
    OutboxOptions options;
    options.clock = &m_clock;
    // The outbox's flush callback; once the sender is gone it returns an empty task instead of
    // calling flushQueued.
    options.flush = [this, conversationId, life = std::weak_ptr<int>(m_life)](QList<OutboxItem> items) {
        return life.expired() ? nothing() : flushQueued(conversationId, std::move(items));
    };
    state->outbox = std::make_unique<Outbox>(std::move(options));

    // Texts that were never accepted (the app quit, crashed, or a send failed) come back failed, under
    // the client message id they were first sent with, so a retry is deduplicated by the service.
    // Those another sender still has on their way (a closed chat's) show as sending until it settles
    // them.
    if (m_unsent) {
        for (const UnsentText &kept : m_unsent->texts(conversationId)) {
            PendingRow row;
            row.kind = QLatin1String(PENDING_KIND_TEXT);
            row.clientMessageId = kept.clientMessageId;
            row.text = kept.text;
            // A text another sender still has on its way shows as sending; every other kept text
            // shows as failed.
            row.failed = !m_unsent->isSending(kept.clientMessageId);
            row.quotedMessageId = kept.quotedMessageId;
            row.quotedMessage = kept.quotedMessage;
            state->rows->append(std::move(row));
        }
    }
    // The reference is taken before the unique pointer moves into the map; the heap object stays
    // at the same address, so the reference stays valid.
    Conversation &out = *state;
    m_conversations.emplace(conversationId, std::move(state));
    return out;
}

PendingRowsModel *ChatSender::pending(const QString &conversationId)
{
    return conversation(conversationId).rows;
}

void ChatSender::keepText(const QString &conversationId, const PendingRow &row, qint64 createdAt)
{
    if (m_unsent) {
        // Stored before it is announced as sending, so the store already knows the text when its
        // sending state changes.
        m_unsent->add(
            conversationId, {row.clientMessageId, row.text, row.quotedMessageId, row.quotedMessage, createdAt});
    }
    announceSending(conversationId, {row.clientMessageId}, true);
}

// ---- sending -------------------------------------------------------------------------------------

void ChatSender::send(const QString &text, const std::optional<core::ImQuotedMessage> &quote)
{
    const QString conversationId = m_host->currentConversationId();
    const QString trimmed = text.trimmed();
    // No current conversation, or a text that is only whitespace, sends nothing; "  hi " goes out
    // as "hi".
    if (conversationId.isEmpty() || trimmed.isEmpty()) {
        return;
    }
    const QString clientMessageId = newClientMessageId();
    core::reportChatSendClick(m_analytics, {conversationId, clientMessageId, trimmed});

    Conversation &state = conversation(conversationId);
    PendingRow row;
    row.kind = QLatin1String(PENDING_KIND_TEXT);
    row.clientMessageId = clientMessageId;
    row.text = trimmed;
    applyQuote(row, quote);
    state.rows->append(row);
    // One timestamp is used for both the stored text and the outbox item.
    const qint64 now = m_clock.nowMs();
    keepText(conversationId, row, now);

    // A quoted text skips the outbox and goes alone through sendSingle; an unquoted one is batched
    // later by flushQueued.
    if (hasQuote(row)) {
        startSingle(conversationId, row); // after the queued texts
    } else {
        state.outbox->enqueue({clientMessageId, trimmed, now});
    }
}

void ChatSender::sendComposed(
    const QString &text, const QList<ComposerImage> &images, const std::optional<core::ImQuotedMessage> &quote)
{
    const QString conversationId = m_host->currentConversationId();
    const QString trimmed = text.trimmed();
    if (conversationId.isEmpty() || (trimmed.isEmpty() && images.isEmpty())) {
        return;
    }
    Conversation &state = conversation(conversationId);
    // The same test as applyQuote, so the batch item and the row agree on whether a quote is
    // present.
    const bool quoting = quote && !quote->messageId.isEmpty();

    // Unquoted, the queued texts travel in this batch, ahead of the images; quoted, they leave first
    // in a batch of their own.
    const QList<OutboxItem> drained = quoting ? QList<OutboxItem>() : state.outbox->drainItems();
    // An empty text gets no id and no row.
    const QString textId = trimmed.isEmpty() ? QString() : newClientMessageId();
    QList<ComposerImage> picks = images;
    QList<ComposedImage> composed;
    for (ComposerImage &pick : picks) {
        // An image keeps the client id the composer already gave it; the others get a new one.
        if (pick.clientMessageId.isEmpty()) {
            pick.clientMessageId = newClientMessageId();
        }
        composed.append({pick.clientMessageId, pick.remote});
    }
    QList<BatchItem> items = buildComposedBatchItems(drained, composed, trimmed, textId);
    if (quoting) {
        // The text item is the last one when there is a text; else the quote goes on the last image.
        items.last().quotedMessageId = quote->messageId;
    }

    for (qsizetype i = 0; i < picks.size(); ++i) {
        const ComposerImage &pick = picks.at(i);
        // The picked file is kept under its client id, so retry can upload it again after a failed
        // upload.
        state.imageAssets.insert(pick.clientMessageId, pick.asset);
        PendingRow row;
        row.kind = QLatin1String(PENDING_KIND_IMAGE);
        row.clientMessageId = pick.clientMessageId;
        row.localUri = pick.localUri;
        row.width = pick.width;
        row.height = pick.height;
        row.uploadState = QLatin1String(UPLOAD_STATE_SENDING);
        row.remoteImage = pick.remote;
        // The row with the quote matches the batch item that carries it: the last image, and only
        // when there is no text.
        if (quoting && textId.isEmpty() && i == picks.size() - 1) {
            applyQuote(row, quote);
        }
        state.rows->append(std::move(row));
    }
    if (!textId.isEmpty()) {
        PendingRow row;
        row.kind = QLatin1String(PENDING_KIND_TEXT);
        row.clientMessageId = textId;
        row.text = trimmed;
        if (quoting) {
            applyQuote(row, quote);
        }
        state.rows->append(row);
        // Only the text goes into the unsent store; images live only in this sender's rows and
        // assets.
        keepText(conversationId, row, m_clock.nowMs());
        core::reportChatSendClick(m_analytics, {conversationId, textId, trimmed});
    }

    QStringList ids;
    for (const BatchItem &item : items) {
        ids.append(item.clientMessageId);
    }
    SenderIdentity identity;
    // checkIdentity has already marked every item failed, drained texts included. When quoting,
    // the queued texts were not drained, so they are flushed on their own.
    if (!checkIdentity(conversationId, ids, identity)) {
        if (quoting) {
            run(state.outbox->flushNow());
        }
        return;
    }
    // The items are copied into the lambda, so the batch can run after this call returns.
    std::function<QCoro::Task<>()> batch = [this, conversationId, items, life = std::weak_ptr<int>(m_life)]() {
        return life.expired() ? nothing() : sendBatch(conversationId, items);
    };
    run(state.outbox->runAfterFlush(std::move(batch)));
}

void ChatSender::sendVoice(const VoiceRecording &recording, const std::optional<core::ImQuotedMessage> &quote)
{
    const QString conversationId = m_host->currentConversationId();
    // No current conversation or no recorded file sends nothing.
    if (conversationId.isEmpty() || recording.fileUri.isEmpty()) {
        return;
    }
    Conversation &state = conversation(conversationId);
    PendingRow row;
    row.kind = QLatin1String(PENDING_KIND_VOICE);
    row.clientMessageId = newClientMessageId();
    row.localUri = recording.fileUri;
    row.durationMs = recording.durationMs;
    row.uploadState = QLatin1String(UPLOAD_STATE_UPLOADING);
    applyQuote(row, quote);
    // The recording is kept, so a failed upload can be retried from it.
    state.recordings.insert(row.clientMessageId, recording);
    state.rows->append(row);
    startUploadThenSend(conversationId, row);
}

void ChatSender::retry(const QString &clientMessageId)
{
    const QString conversationId = m_host->currentConversationId();
    if (conversationId.isEmpty()) {
        return;
    }
    Conversation &state = conversation(conversationId);
    const PendingRow *found = state.rows->find(clientMessageId);
    // Only a failed row of the current conversation is retried; an unknown id or a row in flight
    // is ignored.
    if (!found || !found->isFailed()) {
        return;
    }
    const PendingRow row = *found;
    if (row.isText()) {
        // The reported length counts code points: an emoji outside the basic plane counts as one,
        // not two.
        core::reportChatSendRetry(m_analytics, {conversationId, clientMessageId, qint64(row.text.toUcs4().size())});
        state.rows->update(clientMessageId, [](PendingRow &r) { r.failed = false; });
        announceSending(conversationId, {clientMessageId}, true);
        // The same client message id is sent again; a quoted text still waits behind the queued
        // texts.
        startSingle(conversationId, row);
        return;
    }
    core::reportChatSendRetry(m_analytics, {conversationId, clientMessageId, 0});
    // Media already uploaded is only sent again; otherwise it is uploaded again if its file is
    // still kept, and left failed if not.
    const bool uploaded = row.isImage() ? row.remoteImage.has_value() : row.remoteVoice.has_value();
    if (uploaded) {
        state.rows->update(clientMessageId, [](PendingRow &r) { r.uploadState = QLatin1String(UPLOAD_STATE_SENDING); });
        startSingle(conversationId, row);
        return;
    }
    const bool fileKept
        = row.isImage() ? state.imageAssets.contains(clientMessageId) : state.recordings.contains(clientMessageId);
    if (!fileKept) {
        return;
    }
    state.rows->update(clientMessageId, [](PendingRow &r) { r.uploadState = QLatin1String(UPLOAD_STATE_UPLOADING); });
    startUploadThenSend(conversationId, row);
}

void ChatSender::notifyTyping()
{
    // Typing only postpones an outbox that already exists; it never creates conversation state.
    if (Conversation *state = existing(m_host->currentConversationId())) {
        state->outbox->postponeOnTyping();
    }
}

// Awaits the outbox flush for a known conversation and swallows its failure; an unknown
// conversation returns at once.
QCoro::Task<> ChatSender::flushConversation(QString conversationId)
{
    Conversation *state = existing(conversationId);
    if (!state) {
        co_return;
    }
    try {
        co_await state->outbox->flushNow();
    } catch (...) {
        // The flush marks its own rows failed.
    }
}

// ---- attempts ------------------------------------------------------------------------------------

void ChatSender::startSingle(const QString &conversationId, const PendingRow &row)
{
    const QString clientMessageId = row.clientMessageId;
    std::function<QCoro::Task<>()> attempt
        = [this, conversationId, clientMessageId, life = std::weak_ptr<int>(m_life)]() {
              return life.expired() ? nothing() : sendSingle(conversationId, clientMessageId);
          };
    // An unquoted message is attempted at once; a quoted one is chained after the flush.
    if (hasQuote(row)) {
        // A quoted message goes after every text queued before it.
        run(conversation(conversationId).outbox->runAfterFlush(std::move(attempt)));
    } else {
        run(attempt());
    }
}

void ChatSender::startUploadThenSend(const QString &conversationId, const PendingRow &row)
{
    // The upload starts at once; a quoted message is sent after the queued texts, an unquoted one as
    // soon as its upload ends.
    auto upload = std::make_shared<SharedTask<bool>>(uploadRow(conversationId, row.clientMessageId));
    const QString clientMessageId = row.clientMessageId;
    std::function<QCoro::Task<>()> then
        = [this, conversationId, clientMessageId, upload, life = std::weak_ptr<int>(m_life)]() {
              return life.expired() ? nothing() : sendAfterUpload(conversationId, clientMessageId, upload);
          };
    if (hasQuote(row)) {
        run(conversation(conversationId).outbox->runAfterFlush(std::move(then)));
    } else {
        run(then());
    }
}

QCoro::Task<bool> ChatSender::uploadRow(QString conversationId, QString clientMessageId)
{
    // The row pointer is read only before the await; the asset and recording are copied out first
    // and moved into the uploader.
    const std::weak_ptr<int> life = m_life;
    Conversation &state = conversation(conversationId);
    const PendingRow *row = state.rows->find(clientMessageId);
    if (!row) {
        co_return false;
    }
    const UploadContext context {conversationId, clientMessageId};
    std::optional<UploadedImage> image;
    std::optional<UploadedVoice> voice;
    const bool isImage = row->isImage();
    PickedImage asset = state.imageAssets.value(clientMessageId);
    VoiceRecording recording = state.recordings.value(clientMessageId);
    try {
        if (isImage) {
            image = co_await m_uploader.uploadMessageImage(std::move(asset), context);
        } else {
            voice = co_await m_uploader.uploadMessageVoice(std::move(recording), context);
        }
    } catch (...) {
        // The upload reports its own failure; the row waits for a retry.
    }
    // A sender destroyed during the upload yields false, so sendAfterUpload sends nothing.
    if (life.expired()) {
        co_return false;
    }
    // Conversations are only removed by the destructor, so while m_life holds, existing() finds
    // the entry again. The uploaded reference is stored on the row, so a later retry can send
    // without uploading.
    const bool ok = image || voice;
    existing(conversationId)->rows->update(clientMessageId, [&](PendingRow &r) {
        r.uploadState = QLatin1String(ok ? UPLOAD_STATE_SENDING : UPLOAD_STATE_FAILED);
        if (image) {
            r.remoteImage = image;
        }
        if (voice) {
            r.remoteVoice = voice;
        }
    });
    co_return ok;
}

QCoro::Task<> ChatSender::sendAfterUpload(
    QString conversationId, QString clientMessageId, std::shared_ptr<SharedTask<bool>> upload)
{
    const std::weak_ptr<int> life = m_life;
    // Waits for the shared upload; only a successful upload of a sender that still exists is sent.
    const bool uploaded = co_await upload->result();
    if (uploaded && !life.expired()) {
        co_await sendSingle(conversationId, clientMessageId);
    }
}

// Turns queued outbox items into text batch items; quotes never appear here, because quoted texts
// never enter the outbox.
QCoro::Task<> ChatSender::flushQueued(QString conversationId, QList<OutboxItem> items)
{
    QList<BatchItem> batch;
    for (const OutboxItem &item : items) {
        BatchItem entry;
        entry.kind = QLatin1String(BATCH_ITEM_TEXT);
        entry.clientMessageId = item.clientMessageId;
        entry.text = item.text;
        batch.append(std::move(entry));
    }
    co_await sendBatch(conversationId, std::move(batch));
}

bool ChatSender::checkIdentity(
    const QString &conversationId, const QStringList &clientMessageIds, SenderIdentity &identity)
{
    // The identity is filled in even when the check fails; success needs both a participant id and
    // an endpoint id.
    identity = m_host->senderIdentity(conversationId);
    identity.conversationId = conversationId;
    const bool hasMe = !identity.senderParticipantId.isEmpty();
    const bool hasEndpoint = !identity.senderEndpointId.isEmpty();
    if (hasMe && hasEndpoint) {
        return true;
    }
    core::reportChatEndpointMissing(m_analytics, {conversationId, hasMe, hasEndpoint, qint64(clientMessageIds.size())});
    // Every given id is marked failed, so no caller needs to mark them again after a false result.
    markFailed(conversationId, clientMessageIds);
    return false;
}

// Text rows set failed and media rows set their upload state to failed; only the texts are
// announced as no longer sending.
void ChatSender::markFailed(const QString &conversationId, const QStringList &clientMessageIds)
{
    Conversation *state = existing(conversationId);
    if (!state) {
        return;
    }
    QStringList texts;
    for (const QString &id : clientMessageIds) {
        state->rows->update(id, [&texts](PendingRow &row) {
            if (row.isText()) {
                row.failed = true;
                texts.append(row.clientMessageId);
            } else {
                row.uploadState = QLatin1String(UPLOAD_STATE_FAILED);
            }
        });
    }
    announceSending(conversationId, texts, false);
}

// Pairs messages with client ids by position. With 3 ids and 2 messages, only the first two count
// as accepted, and the third is left for the caller.
void ChatSender::settleAccepted(
    const QString &conversationId, const QStringList &clientMessageIds, QList<core::ImMessage> &messages)
{
    Conversation *state = existing(conversationId);
    bool filesChanged = false;
    for (qsizetype i = 0; i < messages.size() && i < clientMessageIds.size(); ++i) {
        const PendingRow *row = state ? state->rows->find(clientMessageIds.at(i)) : nullptr;
        if (!row) {
            continue;
        }
        attachLocalQuote(messages[i], *row);
        if (row->isImage() && !row->localUri.isEmpty()) {
            // Keeps the local file under the accepted message id, so the shown message can use the
            // file already on the device.
            m_localImageUris.insert(messages.at(i).messageId, row->localUri);
            filesChanged = true;
        } else if (row->isVoice() && !row->localUri.isEmpty()) {
            m_localVoiceUris.insert(messages.at(i).messageId, row->localUri);
            filesChanged = true;
        }
    }
    // The accepted prefix, with length min(messages, ids); its rows, kept files and unsent entries
    // are all dropped.
    const QStringList accepted = clientMessageIds.mid(0, std::min(messages.size(), clientMessageIds.size()));
    if (state) {
        state->rows->remove(accepted);
        for (const QString &id : accepted) {
            state->imageAssets.remove(id);
            state->recordings.remove(id);
        }
    }
    if (m_unsent) {
        m_unsent->remove(conversationId, accepted);
    }
    if (filesChanged) {
        emit localFilesChanged();
    }
    // The host gets every returned message, even those whose row was already gone.
    m_host->acceptMessages(conversationId, messages);
}

QCoro::Task<> ChatSender::sendBatch(QString conversationId, QList<BatchItem> items)
{
    // A run of queued texts longer than the service takes goes as consecutive batches, in order.
    // Once one fails, the rest fail with it unsent: a later batch never overtakes a failed one.
    const std::weak_ptr<int> life = m_life;
    while (!items.isEmpty()) {
        // Each pass takes up to MAX_BATCH_ITEMS items from the front, keeping the queue order.
        QList<BatchItem> part = items.mid(0, MAX_BATCH_ITEMS);
        items.remove(0, part.size());
        const bool accepted = co_await sendBatchPart(conversationId, std::move(part));
        if (life.expired()) {
            co_return; // what was not sent stays in the unsent store
        }
        // sendBatchPart already marked its own part failed; here the parts still waiting are
        // marked too.
        if (!accepted) {
            QStringList rest;
            for (const BatchItem &item : std::as_const(items)) {
                rest.append(item.clientMessageId);
            }
            markFailed(conversationId, rest);
            co_return;
        }
    }
}

QCoro::Task<bool> ChatSender::sendBatchPart(QString conversationId, QList<BatchItem> items)
{
    const std::weak_ptr<int> life = m_life;
    // Held as a QPointer because the store is used after the await and may be gone by then.
    const QPointer<UnsentMessageStore> unsent = m_unsent;
    QStringList ids;
    bool hasImage = false;
    for (const BatchItem &item : items) {
        ids.append(item.clientMessageId);
        hasImage = hasImage || item.kind == QLatin1String(BATCH_ITEM_IMAGE);
    }
    // An empty part counts as accepted, with no request and no report.
    if (items.isEmpty()) {
        co_return true;
    }
    SenderIdentity identity;
    if (!checkIdentity(conversationId, ids, identity)) {
        co_return false;
    }
    // Agent typing starts for every request; this function stops it only on failure.
    m_host->startAgentTyping(conversationId);
    const qint64 started = m_clock.nowMs();
    const qsizetype batchSize = items.size();
    QList<core::ImMessage> accepted;
    std::exception_ptr failure;
    // A named input: g++ 12 destroys a braced temporary inside co_await twice.
    SendBatchInput input {identity, std::move(items)};
    try {
        accepted = co_await m_imApi.sendBatchMessages(std::move(input));
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) {
        // The chat is gone; what was accepted is no longer unsent.
        if (!failure && unsent) {
            unsent->remove(conversationId, ids.mid(0, std::min(accepted.size(), ids.size())));
        }
        // True only when every item got a message, so sendBatch goes on to the next part.
        co_return !failure && accepted.size() >= ids.size();
    }
    core::ChatSendResultReport report;
    report.conversationId = conversationId;
    report.batchSize = batchSize;
    report.durationMs = m_clock.nowMs() - started;
    report.messageType = hasImage ? kImageType : kTextType;
    if (failure) {
        markFailed(conversationId, ids);
        m_host->stopAgentTyping(conversationId);
        report.outcome = QStringLiteral("fail");
        report.error = failure;
        report.isFirstMessage = false;
        core::reportChatSendResult(m_analytics, report);
        co_return false;
    }
    settleAccepted(conversationId, ids, accepted);
    if (accepted.size() < ids.size()) {
        // A short answer: what has no message of its own waits for a (deduplicated) retry.
        markFailed(conversationId, ids.mid(accepted.size()));
    }
    report.outcome = QStringLiteral("success");
    if (!accepted.isEmpty()) {
        report.messageId = accepted.constLast().messageId;
        report.conversationSeq = accepted.constLast().conversationSeq;
    }
    // True only for this sender's first successful send, batch or single.
    report.isFirstMessage = !m_hadSuccessfulSend;
    m_hadSuccessfulSend = true;
    core::reportChatSendResult(m_analytics, report);
    co_return accepted.size() >= ids.size();
}

QCoro::Task<> ChatSender::sendSingle(QString conversationId, QString clientMessageId)
{
    const std::weak_ptr<int> life = m_life;
    const QPointer<UnsentMessageStore> unsent = m_unsent;
    Conversation *state = existing(conversationId);
    const PendingRow *found = state ? state->rows->find(clientMessageId) : nullptr;
    if (!found) {
        co_return;
    }
    // The row is copied before any await; the model's pointer is not used after suspension.
    const PendingRow row = *found;
    SenderIdentity identity;
    // checkIdentity has already marked the row failed.
    if (!checkIdentity(conversationId, {clientMessageId}, identity)) {
        co_return;
    }
    SendMessageInput input;
    input.sender = identity;
    input.clientMessageId = clientMessageId;
    input.quotedMessageId = row.quotedMessageId;
    if (row.isImage()) {
        input.image = row.remoteImage;
    } else if (row.isVoice()) {
        input.audio = row.remoteVoice;
    } else {
        input.text = row.text;
    }
    // A media row with nothing uploaded fails without a request.
    if ((row.isImage() && !input.image) || (row.isVoice() && !input.audio)) {
        markFailed(conversationId, {clientMessageId}); // nothing uploaded to send
        co_return;
    }
    m_host->startAgentTyping(conversationId);
    const qint64 started = m_clock.nowMs();
    QList<core::ImMessage> accepted;
    std::exception_ptr failure;
    try {
        core::ImMessage message;
        if (row.isImage()) {
            message = co_await m_imApi.sendImageMessage(std::move(input));
        } else if (row.isVoice()) {
            message = co_await m_imApi.sendVoiceMessage(std::move(input));
        } else {
            message = co_await m_imApi.sendTextMessage(std::move(input));
        }
        accepted.append(std::move(message));
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) {
        // Even with the sender gone, an accepted text leaves the unsent store, so it does not come
        // back as a failed row.
        if (!failure && unsent) {
            unsent->remove(conversationId, {clientMessageId});
        }
        co_return;
    }
    core::ChatSendResultReport report;
    report.conversationId = conversationId;
    report.batchSize = 1;
    report.durationMs = m_clock.nowMs() - started;
    report.messageType = messageTypeOf(row);
    report.clientMessageId = clientMessageId;
    if (failure) {
        markFailed(conversationId, {clientMessageId});
        m_host->stopAgentTyping(conversationId);
        report.outcome = QStringLiteral("fail");
        report.error = failure;
        report.isFirstMessage = false;
        core::reportChatSendResult(m_analytics, report);
        co_return;
    }
    settleAccepted(conversationId, {clientMessageId}, accepted);
    const core::ImMessage &message = accepted.constFirst();
    report.outcome = QStringLiteral("success");
    report.messageId = message.messageId;
    report.conversationSeq = message.conversationSeq;
    // Tells the report whether the service treated this send as a repeat of one it already had.
    report.deduplicated = message.deduplicated.value_or(false);
    report.isFirstMessage = !m_hadSuccessfulSend;
    m_hadSuccessfulSend = true;
    core::reportChatSendResult(m_analytics, report);
}

// ---- recall --------------------------------------------------------------------------------------

QCoro::Task<QString> ChatSender::recall(QString messageId)
{
    // The endpoint id is read before the await; the host applies the recalled message only when
    // one came back and the sender still exists, and the outcome is returned either way.
    const std::weak_ptr<int> life = m_life;
    const QString conversationId = m_host->currentConversationId();
    const QString endpointId = m_host->senderIdentity(conversationId).senderEndpointId;
    const MessageRecall::Result result = co_await m_recall.recall(messageId, endpointId);
    if (result.message && !life.expired()) {
        m_host->applyRecall(conversationId, *result.message);
    }
    co_return result.outcome;
}

} // namespace kelo::messaging
