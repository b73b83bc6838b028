#pragma once

#include "messaging/Latch.h"
#include "shell/Async.h"

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

// One asynchronous result that any number of callers can await (a QCoro::Task can be awaited only
// once). The work starts when the SharedTask is made.
namespace kelo::messaging {

template <typename T> class SharedTask {
public:
    explicit SharedTask(QCoro::Task<T> work)
        : m_state(std::make_shared<State>())
    {
        kelo::startDetached(run(std::move(work), m_state), [](std::exception_ptr) {});
    }

    bool isDone() const { return m_state->done->isOpen(); }

    // The result, or the work's failure rethrown.
    QCoro::Task<T> result() const { return await(m_state); }

private:
    struct State {
        std::shared_ptr<Latch> done = std::make_shared<Latch>();
        std::optional<T> value;
        std::exception_ptr error;
    };

    static QCoro::Task<> run(QCoro::Task<T> work, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(work));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done->open();
    }

    static QCoro::Task<T> await(std::shared_ptr<State> state)
    {
        if (!state->done->isOpen()) {
            co_await Latch::wait(state->done);
        }
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        co_return T(*state->value); // a copy: this QCoro moves out of a plain lvalue
    }

    std::shared_ptr<State> m_state;
};

} // namespace kelo::messaging
