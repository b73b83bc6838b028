#include "messaging/CatchUpFetches.h"

#include "messaging/SharedTask.h"

#include <QHash>
#include <QList>
#include <stdexcept>

namespace kelo::messaging {

namespace {

bool sameRequest(const FetchMessagesOptions &a, const FetchMessagesOptions &b)
{
    return a.afterSeq == b.afterSeq && a.beforeSeq == b.beforeSeq && a.limit == b.limit && a.endpointId == b.endpointId;
}

} // namespace

struct CatchUpFetches::Entry {
    FetchMessagesOptions options;
    std::shared_ptr<SharedTask<core::ImMessagePage>> page;
};

struct CatchUpFetches::State {
    // Per conversation: the fetches not started yet (each waits for the one before it), and the
    // last one asked for (running or waiting), which the next one waits for.
    struct Line {
        QList<std::shared_ptr<Entry>> waiting;
        std::shared_ptr<Entry> last;
    };

    Fetch fetch;
    QHash<QString, Line> lines;
    bool closed = false;

    void forgetIfIdle(const QString &conversationId)
    {
        const auto it = lines.constFind(conversationId);
        if (it != lines.cend() && it->waiting.isEmpty() && (!it->last || !it->last->page || it->last->page->isDone())) {
            lines.remove(conversationId);
        }
    }
};

CatchUpFetches::CatchUpFetches(Fetch fetch)
    : m_state(std::make_shared<State>())
{
    m_state->fetch = std::move(fetch);
}

CatchUpFetches::~CatchUpFetches()
{
    m_state->closed = true;
}

QCoro::Task<core::ImMessagePage> CatchUpFetches::fetch(QString conversationId, FetchMessagesOptions options)
{
    State::Line &line = m_state->lines[conversationId];
    for (const auto &waiting : std::as_const(line.waiting)) {
        if (sameRequest(waiting->options, options) && waiting->page) {
            return waiting->page->result();
        }
    }
    auto entry = std::make_shared<Entry>();
    entry->options = std::move(options);
    std::shared_ptr<Entry> previous = std::exchange(line.last, entry);
    line.waiting.append(entry);
    // The work starts here and may get as far as the request (or its end) before this returns.
    auto page = std::make_shared<SharedTask<core::ImMessagePage>>(run(m_state, conversationId, entry, previous));
    entry->page = page;
    m_state->forgetIfIdle(conversationId);
    return page->result();
}

QCoro::Task<core::ImMessagePage> CatchUpFetches::run(
    std::shared_ptr<State> state, QString conversationId, std::shared_ptr<Entry> entry, std::shared_ptr<Entry> previous)
{
    if (previous && previous->page && !previous->page->isDone()) {
        try {
            co_await previous->page->result();
        } catch (...) {
            // Its own callers hear of its failure; this one goes all the same.
        }
    }
    previous.reset();
    auto line = state->lines.find(conversationId);
    if (line != state->lines.end()) {
        line->waiting.removeOne(entry);
    }
    std::exception_ptr failure;
    core::ImMessagePage page;
    try {
        if (state->closed) {
            throw std::runtime_error("catch-up fetches closed");
        }
        page = co_await state->fetch(conversationId, entry->options);
    } catch (...) {
        failure = std::current_exception();
    }
    line = state->lines.find(conversationId);
    if (line != state->lines.end() && line->last == entry) {
        line->last.reset(); // nothing waits for this one any more
        state->forgetIfIdle(conversationId);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return page;
}

} // namespace kelo::messaging
