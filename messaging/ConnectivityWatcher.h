#pragma once

#include "messaging/Clock.h"

#include <QObject>
#include <functional>
#include <memory>

// Notices when a live-looking socket is probably dead: the network came back, or the system
// resumed from sleep. Sleep is seen as a jump of the wall clock between two ticks of a timer (the
// timer's own clock stands still while the system sleeps).
namespace kelo::messaging {

inline constexpr qint64 WAKE_CHECK_INTERVAL_MS = 5000;
inline constexpr qint64 WAKE_JUMP_THRESHOLD_MS = 15000; // lateness of a tick that counts as a sleep

class ConnectivityWatcher : public QObject {
    Q_OBJECT

public:
    struct Options {
        Clock *clock = nullptr; // ticks the wake check; required
        std::function<qint64()> wallClockMs; // defaults to the clock's nowMs
        bool followNetworkInformation = true; // QNetworkInformation, where the platform has a backend
    };

    explicit ConnectivityWatcher(Options options, QObject *parent = nullptr);
    ~ConnectivityWatcher() override;

    // Called by the platform hooks (and tests): reachability is now online / not online.
    void onReachabilityChanged(bool online);

signals:
    // Replace the connection now.
    void reconnectNeeded();

private:
    void tick();

    Options m_options;
    std::unique_ptr<Timer> m_timer;
    qint64 m_lastTick = 0;
    bool m_online = true;
};

} // namespace kelo::messaging
