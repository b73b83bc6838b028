/*
 * Backs the Clock interface with the system wall clock and QTimer: each timer made here wraps its
 * own precise QTimer, single-shot unless asked to repeat, that calls the callback on timeout.
 */
#include "messaging/Clock.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace kelo::messaging {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(bool repeating, std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        // With the QTimer as the connection's context, destroying the wrapper disconnects the
        // callback.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTimeout));
    }

    void start(qint64 intervalMs) override
    {
        // QTimer takes int milliseconds: a negative interval becomes 0 and anything larger is
        // capped, so 3000000000 becomes 2147483647.
        m_timer.start(static_cast<int>(std::clamp<qint64>(intervalMs, 0, std::numeric_limits<int>::max())));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::unique_ptr<Timer> SystemClock::createTimer(bool repeating, std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(repeating, std::move(onTimeout));
}

} // namespace kelo::messaging
