// The asynchronous steps of a chat: open, catch-up, older pages, read marks and participant
// refreshes. Each runs detached with a guarded pointer to its controller and checks, after every
// await, that the controller is alive and still on the conversation (and open) it started for.
#include "core/Errors.h"
#include "core/analytics/Reporters.h"
#include "messaging/Clock.h"
#include "messaging/ConversationsStore.h"
#include "messaging/Identity.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatController.h"
#include "messaging/chat/ChatSessionApi.h"
#include "messaging/chat/MessageCacheStore.h"

namespace kelo::messaging {

namespace {

// Rethrows the stored exception to recover its text: a core::Error gives its own message, another
// std::exception its what() read as UTF-8, and anything else a fixed fallback. The cold open's
// error phase shows this text.
QString failureMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

// Registers this device's endpoint, loads the participants, then either catches up from the cached
// list (warm) or fetches the newest page and seeds the cache (cold). Records bound for the shared
// cache are applied whenever the cache is unchanged, even if the open was superseded meanwhile.
// The phase, the older-page state and read marks need the open to still be current.
QCoro::Task<> ChatController::runOpen(QPointer<ChatController> self, OpenGuard guard, bool warm, qint64 startedAt)
{
    // The dependencies are copied into the coroutine frame, so later steps reach the stores
    // through this copy rather than through the controller.
    const ChatSessionDeps d = *self->m_deps;
    const QString id = guard.conversationId;
    std::exception_ptr failure;
    try {
        // Arguments of awaited calls are named: g++ 12 may destroy temporaries of a co_await twice.
        EndpointDeviceInfo device = endpointDeviceInfo(d.installId());
        const core::ImEndpointUpsertResponse endpoint = co_await d.api.upsertEndpoint(std::move(device));
        if (!self || !self->isCurrentOpen(guard)) {
            co_return;
        }
        // The endpoint id joins this conversation's sender identity, which read marks and sends
        // take from senderIdentity().
        self->m_identities[id].senderEndpointId = endpoint.endpointId;

        const core::ImParticipantList participants = co_await d.api.listParticipants(id);
        if (!self || !self->cacheUnchanged(guard)) {
            co_return;
        }
        self->applyParticipants(id, participants);
        if (!self->isCurrentOpen(guard)) {
            co_return;
        }

        // Warm means the cache already holds the conversation, so only messages after its highest
        // sequence number are fetched.
        if (warm) {
            QString trigger = QStringLiteral("enter");
            co_await runCatchUp(self, guard, std::move(trigger));
            if (!self || !self->isCurrentOpen(guard)) {
                co_return;
            }
            // Read after the catch-up, so the read mark covers whatever it merged; nothing is
            // marked while the participant is unknown or the list is empty (top 0).
            const double top = maxSeq(self->workingList());
            if (!self->m_myParticipantId.isEmpty() && top > 0) {
                co_await runMarkRead(self, guard, top);
            }
        } else {
            FetchMessagesOptions latest;
            latest.limit = PAGE_SIZE;
            // Cold open: the newest PAGE_SIZE messages; older ones come later through
            // runLoadOlder.
            const core::ImMessagePage page = co_await d.api.fetchMessages(id, latest);
            if (!self || !self->cacheUnchanged(guard)) {
                co_return;
            }
            const bool hasMore = page.hasMore.value_or(false);
            // Replaces the conversation's cache entry even if another open is now current, because
            // the page belongs to the shared cache.
            d.cache.seed(id, page.items, hasMore);
            if (!self->isCurrentOpen(guard)) {
                co_return;
            }
            // Only the has-more flag comes from the page; an older-page load already running keeps
            // its loading flag.
            self->setOlderState(hasMore, self->m_loadingOlder);
            self->aiReplyCheck(id);
            const double top = maxSeq(page.items);
            if (!self->m_myParticipantId.isEmpty() && top > 0) {
                co_await runMarkRead(self, guard, top);
                if (!self || !self->isCurrentOpen(guard)) {
                    co_return;
                }
            }
            self->setPhase(QString::fromLatin1(CHAT_PHASE_READY), std::nullopt);
            core::reportChatConversationOpen(
                d.analytics, {id, false, qint64(page.items.size()), d.clock.nowMs() - startedAt});
        }
    } catch (...) {
        // Any failure is kept rather than handled here, so the settle code below runs exactly once
        // for both outcomes.
        failure = std::current_exception();
    }
    // A destroyed or superseded open reports nothing, not even openSettled.
    if (!self || !self->isCurrentOpen(guard)) {
        co_return;
    }
    if (failure && !warm) {
        // A warm chat keeps its cached list; sends fail for want of an identity until a later open.
        self->setPhase(QString::fromLatin1(CHAT_PHASE_ERROR), failureMessage(failure));
    }
    // Emitted for warm and cold opens alike; a warm failure settles as false without changing the
    // phase.
    emit self->openSettled(id, !failure);
}

// Pages forward from the highest known sequence number and merges each page into the cache. It
// stops on an empty page, a page not marked as having more, or a page that does not advance.
// Example: base 40, a page of 41..90 with hasMore true moves the cursor to 90; then a page of
// 91..95 with hasMore false ends the loop.
QCoro::Task<> ChatController::runCatchUp(QPointer<ChatController> self, OpenGuard guard, QString trigger)
{
    if (!self) {
        co_return;
    }
    const ChatSessionDeps d = *self->m_deps;
    const QString id = guard.conversationId;
    const double base = maxSeq(self->workingList());
    double cursor = base;
    MessageList received;
    try {
        for (;;) {
            FetchMessagesOptions after;
            after.afterSeq = cursor;
            after.limit = PAGE_SIZE;
            const core::ImMessagePage page = co_await d.api.fetchMessages(id, after);
            if (!self || !self->cacheUnchanged(guard)) {
                co_return;
            }
            if (page.items.isEmpty()) {
                break;
            }
            d.cache.mergeDelta(id, page.items);
            received += page.items;
            const double top = maxSeq(page.items);
            // A page that does not move the cursor forward would be asked for again and again.
            if (page.hasMore != true || top <= cursor) {
                break;
            }
            cursor = top;
        }
        // The pages are already in the cache; the report and the read mark are only for a
        // controller still showing this conversation.
        if (!self->showsConversation(guard)) {
            co_return;
        }
        // Empty while the participant is unknown; hasMe then stays false and no read mark is sent.
        const QString me = self->m_identities.value(id).senderParticipantId;
        if (!received.isEmpty()) {
            core::ChatMessagesReceivedReport report {id, qint64(received.size()), false, false, false, trigger};
            for (const auto &message : std::as_const(received)) {
                const QString sender = message.senderParticipantId.value_or(QString());
                const bool agent = self->m_agentIds.contains(sender);
                report.hasAi = report.hasAi || agent;
                report.hasMe = report.hasMe || (!me.isEmpty() && sender == me);
                // A sender is counted as them only if it is known, is not an agent and is not the
                // viewer; a message without a sender sets neither flag.
                report.hasThem = report.hasThem || (!agent && !sender.isEmpty() && sender != me);
            }
            core::reportChatMessagesReceived(d.analytics, report);
        }
        self->aiReplyCheck(id);
        const double top = maxSeq(self->workingList());
        // Marks read only when the catch-up raised the highest sequence number; for example, base
        // 40 and top 45 marks 45, while top 40 sends nothing.
        if (!me.isEmpty() && top > base) {
            co_await runMarkRead(self, guard, top);
        }
    } catch (...) {
        if (self) {
            core::reportChatSyncFail(d.analytics, {id, base, trigger, std::current_exception()});
        }
    }
}

// Returns false only when the fetch throws; nothing to do (already loading, no more pages, no
// positive cursor) and success both return true.
QCoro::Task<bool> ChatController::runLoadOlder(QPointer<ChatController> self, OpenGuard guard)
{
    if (!self || self->m_loadingOlder || !self->m_hasMoreOlder) {
        co_return true;
    }
    const MessageList &list = self->workingList();
    // The list is ascending, so the first row holds the lowest sequence number, which becomes the
    // beforeSeq cursor.
    const double cursor = list.isEmpty() ? 0 : list.first().conversationSeq;
    if (cursor <= 0) {
        co_return true;
    }
    const ChatSessionDeps d = *self->m_deps;
    const QString id = guard.conversationId;
    const qint64 startedAt = d.clock.nowMs();
    // The loading flag is set before the await, so a second call returns early at the top instead
    // of fetching the same page.
    self->setOlderState(self->m_hasMoreOlder, true);
    bool ok = true;
    try {
        FetchMessagesOptions before;
        before.beforeSeq = cursor;
        before.limit = PAGE_SIZE;
        const core::ImMessagePage page = co_await d.api.fetchMessages(id, before);
        if (!self) {
            co_return true;
        }
        const bool hasMore = page.hasMore.value_or(false);
        // As with opens, the page goes into the cache whenever the cache is unchanged, but the
        // visible state is updated only for the current open.
        if (self->cacheUnchanged(guard)) {
            d.cache.appendOlder(id, page.items);
        }
        if (self->isCurrentOpen(guard)) {
            self->setOlderState(hasMore, true);
        }
        core::reportChatHistoryLoad(d.analytics,
            {id, cursor, QStringLiteral("success"), qint64(page.items.size()), hasMore, d.clock.nowMs() - startedAt,
                nullptr});
    } catch (...) {
        ok = false;
        if (self) {
            core::reportChatHistoryLoad(d.analytics,
                {id, cursor, QStringLiteral("fail"), std::nullopt, std::nullopt, d.clock.nowMs() - startedAt,
                    std::current_exception()});
        }
    }
    // Cleared after success and failure alike, keeping whatever has-more value was last set.
    if (self && self->isCurrentOpen(guard)) {
        self->setOlderState(self->m_hasMoreOlder, false);
    }
    co_return ok;
}

// Sends a read mark up to readSeq for the viewer's participant (and endpoint when known), then
// clears the conversation's notification counts.
QCoro::Task<> ChatController::runMarkRead(QPointer<ChatController> self, OpenGuard guard, double readSeq)
{
    if (!self) {
        co_return;
    }
    if (!self->m_attended) {
        // Nobody is looking: the messages stay unread (and notify) until the chat is attended.
        self->m_unmarkedSeq = std::max(self->m_unmarkedSeq, readSeq);
        co_return;
    }
    const ChatSessionDeps d = *self->m_deps;
    const QString id = guard.conversationId;
    const SenderIdentity identity = self->senderIdentity(id);
    MarkReadBody body;
    body.participantId = identity.senderParticipantId;
    // With no endpoint registered yet, the body carries only the participant.
    if (!identity.senderEndpointId.isEmpty()) {
        body.endpointId = identity.senderEndpointId;
    }
    body.readSeq = readSeq;
    try {
        co_await d.api.markRead(id, body);
    } catch (...) {
        // The local count is zeroed anyway; the next read mark carries the position.
    }
    if (!self || !self->cacheUnchanged(guard)) {
        co_return;
    }
    clearConversationNotifications(d.groupCount, d.conversations, id);
}

// Re-fetches the participant list and applies it only while the cache is unchanged since the guard
// was taken.
QCoro::Task<> ChatController::runRefreshParticipants(QPointer<ChatController> self, OpenGuard guard)
{
    if (!self) {
        co_return;
    }
    const ChatSessionDeps d = *self->m_deps;
    try {
        const core::ImParticipantList participants = co_await d.api.listParticipants(guard.conversationId);
        if (self && self->cacheUnchanged(guard)) {
            self->applyParticipants(guard.conversationId, participants);
        }
    } catch (...) {
        // Participant refreshes are background work: the next event tries again.
    }
}

} // namespace kelo::messaging
