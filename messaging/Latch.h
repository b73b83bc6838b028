#pragma once

#include <coroutine>
#include <memory>
#include <vector>

// A one-shot signal that coroutines can await: `co_await latch->wait()` returns at once when the
// latch is open, else when open() is called. Waiters are resumed in the order they started waiting.
// Hold it by shared_ptr when waiters may outlive the code that opens it.
namespace kelo::messaging {

class Latch {
public:
    bool isOpen() const { return m_open; }

    void open()
    {
        if (m_open) {
            return;
        }
        m_open = true;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    struct Awaiter {
        std::shared_ptr<Latch> latch;
        bool await_ready() const noexcept { return latch->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { latch->m_waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    // The awaiter keeps the latch alive while a coroutine waits on it.
    static Awaiter wait(std::shared_ptr<Latch> latch) { return Awaiter {std::move(latch)}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace kelo::messaging
