#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace kelo::devserver {

// The service's idea of now. Token expiry, the one-time-code resend window and the recall window all read
// it, so tests can move time instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

// A clock that starts at the real time and moves only when told to.
class ManualClock final : public Clock {
public:
    ManualClock()
        : m_now(QDateTime::currentMSecsSinceEpoch())
    {
    }
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }
    void set(qint64 ms) { m_now = ms; }

private:
    qint64 m_now;
};

// The real time plus an offset that only grows; the clock of a server started with test clock control.
class OffsetClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch() + m_offset; }
    void advance(qint64 ms) { m_offset += ms; }

private:
    qint64 m_offset = 0;
};

inline QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace kelo::devserver
