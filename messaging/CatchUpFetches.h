#pragma once

#include "core/records/MessageRecords.h"
#include "messaging/ImApi.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

// Fetches of what came after a point of a conversation (catch-ups). Every realtime event starts one
// for each cached conversation, and a chat showing the conversation one of its own: a burst of
// events would put the same request on the wire many times at once. Here at most one of them runs
// per conversation. One asked for meanwhile waits for it and then goes, shared by every identical
// one asked for while it waited; so each caller still gets an answer the service gave after the
// caller asked (it sees what the event it follows announced), and a burst costs two requests.
namespace kelo::messaging {

class CatchUpFetches {
public:
    using Fetch = std::function<QCoro::Task<core::ImMessagePage>(QString conversationId, FetchMessagesOptions)>;

    explicit CatchUpFetches(Fetch fetch);
    // Fetches on the wire settle as they will; those still waiting their turn fail without a
    // request (what they would use may be going away too).
    ~CatchUpFetches();
    CatchUpFetches(const CatchUpFetches &) = delete;
    CatchUpFetches &operator=(const CatchUpFetches &) = delete;

    // One page as `fetch` gives it (its failure rethrown), fetched no earlier than this call.
    QCoro::Task<core::ImMessagePage> fetch(QString conversationId, FetchMessagesOptions options);

private:
    struct State;
    struct Entry;
    static QCoro::Task<core::ImMessagePage> run(std::shared_ptr<State> state, QString conversationId,
        std::shared_ptr<Entry> entry, std::shared_ptr<Entry> previous);

    std::shared_ptr<State> m_state;
};

} // namespace kelo::messaging
