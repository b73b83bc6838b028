#pragma once

#include "messaging/Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// Notices when a live-looking socket is probably dead: the network came back, or the system
// resumed from sleep. Sleep shows as the wall clock running ahead of the steady clock, which stands
// still while the system sleeps.
//
// Where the kernel reports jumps of the wall clock (Linux: a timerfd cancelled when the clock is set,
// which resuming from suspend does), the watcher waits for that report and costs nothing while the
// program is idle. Elsewhere, or when asked to, it compares the two clocks on a timer tick.
namespace kelo::messaging {

inline constexpr qint64 WAKE_CHECK_INTERVAL_MS = 5000;
inline constexpr qint64 WAKE_JUMP_THRESHOLD_MS = 15000; // wall time beyond steady time that counts as a sleep

class ConnectivityWatcher : public QObject {
    Q_OBJECT

public:
    struct Options {
        Clock *clock = nullptr; // ticks the wake check; required
        std::function<qint64()> wallClockMs; // defaults to the clock's nowMs
        bool followNetworkInformation = true; // QNetworkInformation, where the platform has a backend
        // Wait for the kernel's report of wall clock jumps instead of ticking, where there is one.
        bool followClockJumps = false;
    };

    explicit ConnectivityWatcher(Options options, QObject *parent = nullptr);
    ~ConnectivityWatcher() override;

    // Called by the platform hooks (and tests): reachability is now online / not online.
    void onReachabilityChanged(bool online);
    // Between two checks the wall clock moved `wallElapsedMs` and the steady clock `steadyElapsedMs`;
    // a difference past the threshold is a sleep (or a clock set far ahead): replace the connection.
    void onClocksCompared(qint64 wallElapsedMs, qint64 steadyElapsedMs);
    // True when the watcher waits for the kernel's report rather than ticking.
    bool followsClockJumps() const { return m_clockJumpFd >= 0; }

signals:
    // Replace the connection now.
    void reconnectNeeded();

private:
    void tick();
    bool watchClockJumps();
    void onClockJumped();

    Options m_options;
    std::unique_ptr<Timer> m_timer;
    qint64 m_lastTick = 0;
    bool m_online = true;
    // The kernel's report of clock jumps (a timerfd on Linux) and the clocks when it was armed.
    int m_clockJumpFd = -1;
    QSocketNotifier *m_clockJumps = nullptr;
    qint64 m_armedWallMs = 0;
    QElapsedTimer m_armedSteady;
};

} // namespace kelo::messaging
