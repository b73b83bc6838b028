#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

// Time as the messaging engine sees it: the current time and timers. Everything that waits (outbox
// idle window, heartbeat, reconnect backoff, refresh debounce, fallback poll) asks a Clock, so a test
// can hand in a manual clock and move time forward by hand.
namespace kelo::messaging {

class Timer {
public:
    virtual ~Timer() = default;
    // (Re)arms the timer: a running one is cancelled first. A repeating timer fires every
    // `intervalMs` from now on; a single-shot timer fires once.
    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
    // A stopped timer that calls `onTimeout` on this thread when it fires. The callback must not
    // outlive what it captures: destroying the timer stops it.
    virtual std::unique_ptr<Timer> createTimer(bool repeating, std::function<void()> onTimeout) = 0;
};

// Wall-clock time and QTimer (precise timers: the backoff and windows are user-visible).
class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    std::unique_ptr<Timer> createTimer(bool repeating, std::function<void()> onTimeout) override;
};

} // namespace kelo::messaging
