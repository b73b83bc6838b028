/*
 * Turns a recall request into one of the RECALL_ outcome texts, refusing at once when either id is
 * empty or the same message id is already being recalled. The set of recalls in flight is shared
 * with the running coroutine, so each request marks its id before it waits and clears it after.
 */
#include "messaging/send/MessageRecall.h"

#include "core/Errors.h"
#include "messaging/ImApi.h"

namespace kelo::messaging {

MessageRecall::MessageRecall(ImApi &imApi)
    : m_imApi(imApi)
{
}

QCoro::Task<MessageRecall::Result> MessageRecall::recall(QString messageId, QString operatorEndpointId)
{
    // A local copy of the shared set, taken before the first suspension, keeps the insert and
    // remove working on a live set even if this object is gone when the answer arrives.
    const std::shared_ptr<QSet<QString>> inFlight = m_inFlight;
    if (messageId.isEmpty() || operatorEndpointId.isEmpty() || inFlight->contains(messageId)) {
        co_return Result {QString::fromLatin1(RECALL_REJECTED), std::nullopt};
    }
    inFlight->insert(messageId);
    Result result;
    try {
        core::ImMessage recalled = co_await m_imApi.recallMessage(messageId, operatorEndpointId);
        result.message = std::move(recalled);
        result.outcome = QString::fromLatin1(RECALL_OK);
    } catch (const core::ApiResponseError &error) {
        // An API error with RECALL_WINDOW_PASSED_CODE becomes "expired"; any other coded refusal
        // becomes "rejected".
        result.outcome
            = QString::fromLatin1(error.apiCode() == RECALL_WINDOW_PASSED_CODE ? RECALL_EXPIRED : RECALL_REJECTED);
    } catch (...) {
        result.outcome = QString::fromLatin1(RECALL_NETWORK); // no answer, or one that is not a message
    }
    inFlight->remove(messageId);
    co_return result;
}

} // namespace kelo::messaging
