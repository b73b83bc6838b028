#pragma once

#include "messaging/Clock.h"

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A clock that only moves when the test says so. advanceBy/advanceTo fire every timer that falls
// due on the way, in order of due time (earlier armed first on ties), with nowMs() set to each
// timer's due time while its callback runs.
namespace test_support {

class ManualClock final : public kelo::messaging::Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000)
        : m_now(startMs)
    {
    }

    qint64 nowMs() const override { return m_now; }

    std::unique_ptr<kelo::messaging::Timer> createTimer(bool repeating, std::function<void()> onTimeout) override
    {
        auto state = std::make_shared<State>();
        state->repeating = repeating;
        state->onTimeout = std::move(onTimeout);
        m_timers.push_back(state);
        return std::make_unique<ManualTimer>(this, state);
    }

    void advanceBy(qint64 ms) { advanceTo(m_now + ms); }

    void advanceTo(qint64 target)
    {
        for (;;) {
            std::shared_ptr<State> next;
            for (const auto &weak : m_timers) {
                auto timer = weak.lock();
                if (!timer || !timer->active || timer->due > target) {
                    continue;
                }
                if (!next || timer->due < next->due || (timer->due == next->due && timer->armedAt < next->armedAt)) {
                    next = timer;
                }
            }
            if (!next) {
                break;
            }
            m_now = std::max(m_now, next->due);
            if (next->repeating && next->interval > 0) {
                next->due += next->interval;
                next->armedAt = ++m_armCounter;
            } else {
                next->active = false;
            }
            auto callback = next->onTimeout; // the timer may be destroyed by its own callback
            callback();
        }
        m_now = std::max(m_now, target);
        std::erase_if(m_timers, [](const auto &weak) { return weak.expired(); });
    }

    // Timers armed and not yet fired or stopped.
    int activeTimers() const
    {
        int count = 0;
        for (const auto &weak : m_timers) {
            if (auto timer = weak.lock(); timer && timer->active) {
                ++count;
            }
        }
        return count;
    }

    // Timers that still exist (armed or not): what the code under test holds on to.
    int liveTimers() const
    {
        return int(std::count_if(m_timers.cbegin(), m_timers.cend(), [](const auto &weak) { return !weak.expired(); }));
    }

private:
    struct State {
        bool repeating = false;
        bool active = false;
        qint64 interval = 0;
        qint64 due = 0;
        quint64 armedAt = 0;
        std::function<void()> onTimeout;
    };

    class ManualTimer final : public kelo::messaging::Timer {
    public:
        ManualTimer(ManualClock *clock, std::shared_ptr<State> state)
            : m_clock(clock)
            , m_state(std::move(state))
        {
        }
        ~ManualTimer() override { m_state->active = false; }
        void start(qint64 intervalMs) override
        {
            m_state->interval = std::max<qint64>(0, intervalMs);
            m_state->due = m_clock->m_now + m_state->interval;
            m_state->armedAt = ++m_clock->m_armCounter;
            m_state->active = true;
        }
        void stop() override { m_state->active = false; }
        bool isActive() const override { return m_state->active; }

    private:
        ManualClock *m_clock;
        std::shared_ptr<State> m_state;
    };

    qint64 m_now;
    quint64 m_armCounter = 0;
    std::vector<std::weak_ptr<State>> m_timers;
};

} // namespace test_support
