/*
 * Emits reconnectNeeded when reachability goes from offline to online, or when the wall clock has
 * run more than WAKE_JUMP_THRESHOLD_MS ahead of the steady clock. The constructor picks one wake
 * check: the Linux timerfd report, when followClockJumps is set and arming it succeeds, or else a
 * repeating tick every WAKE_CHECK_INTERVAL_MS. After each report the timerfd is armed again; if
 * that fails, the watcher switches to ticking for the rest of its life.
 */
#include "messaging/ConnectivityWatcher.h"

#include <QDateTime>
#include <QNetworkInformation>
#include <QSocketNotifier>
#include <limits>
#include <stdexcept>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace kelo::messaging {

ConnectivityWatcher::ConnectivityWatcher(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.clock) {
        throw std::invalid_argument("ConnectivityWatcher needs a clock");
    }
    if (!m_options.wallClockMs) {
        Clock *clock = m_options.clock;
        // The default captures the raw clock pointer, so the clock must outlive the watcher.
        m_options.wallClockMs = [clock] { return clock->nowMs(); };
    }
    // watchClockJumps is only tried when followClockJumps is set; when it is not set or arming
    // fails, the tick takes over.
    if (!m_options.followClockJumps || !watchClockJumps()) {
        m_lastTick = m_options.wallClockMs();
        m_timer = m_options.clock->createTimer(true, [this] { tick(); });
        m_timer->start(WAKE_CHECK_INTERVAL_MS);
    }

    if (m_options.followNetworkInformation
        && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *info = QNetworkInformation::instance();
        // Unknown counts as online at the start, so a later change from Unknown to Online raises
        // no signal.
        m_online = info->reachability() == QNetworkInformation::Reachability::Online
            || info->reachability() == QNetworkInformation::Reachability::Unknown;
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Each change is reduced to Online or not, so Unknown reported later counts as
                // offline and a following Online does emit.
                onReachabilityChanged(reachability == QNetworkInformation::Reachability::Online);
            });
    }
}

ConnectivityWatcher::~ConnectivityWatcher()
{
    // The notifier is created without a parent, so it is deleted here.
    delete m_clockJumps;
#if defined(Q_OS_LINUX)
    if (m_clockJumpFd >= 0) {
        ::close(m_clockJumpFd);
    }
#endif
}

void ConnectivityWatcher::onReachabilityChanged(bool online)
{
    // Only the offline-to-online edge emits; repeated online reports do nothing.
    const bool cameBack = online && !m_online;
    m_online = online;
    if (cameBack) {
        emit reconnectNeeded();
    }
}

void ConnectivityWatcher::onClocksCompared(qint64 wallElapsedMs, qint64 steadyElapsedMs)
{
    // Strictly greater: on a tick that expects 5000 ms, wall time of 21000 ms is 16000 over and
    // emits, while 20000 ms is exactly 15000 over and does not.
    if (wallElapsedMs - steadyElapsedMs > WAKE_JUMP_THRESHOLD_MS) {
        emit reconnectNeeded();
    }
}

void ConnectivityWatcher::tick()
{
    const qint64 now = m_options.wallClockMs();
    const qint64 elapsed = now - m_lastTick;
    m_lastTick = now;
    // The tick takes the nominal interval as steady time, so any delay in the timer's firing shows
    // up only in the wall time.
    onClocksCompared(elapsed, WAKE_CHECK_INTERVAL_MS);
}

// Arms a timer on the wall clock, far in the future, that the kernel cancels when the clock is set
// (resuming from suspend counts as setting it). False where that is not available.
bool ConnectivityWatcher::watchClockJumps()
{
#if defined(Q_OS_LINUX)
    if (m_clockJumpFd < 0) {
        m_clockJumpFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_clockJumpFd < 0) {
            return false;
        }
    }
    itimerspec never {};
    // An absolute expiry so far off that the timer never fires on its own; only a clock set can
    // end it.
    never.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    // If arming fails the descriptor is closed and set to -1, so followsClockJumps reports false
    // from then on.
    if (::timerfd_settime(m_clockJumpFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) != 0) {
        ::close(m_clockJumpFd);
        m_clockJumpFd = -1;
        return false;
    }
    // Baselines for the comparison made when the next report arrives.
    m_armedWallMs = QDateTime::currentMSecsSinceEpoch();
    m_armedSteady.start();
    // The notifier is created once and reused each time the timerfd is armed again.
    if (m_clockJumps == nullptr) {
        m_clockJumps = new QSocketNotifier(qintptr(m_clockJumpFd), QSocketNotifier::Read);
        QObject::connect(m_clockJumps, &QSocketNotifier::activated, this, &ConnectivityWatcher::onClockJumped);
    }
    return true;
#else
    return false;
#endif
}

void ConnectivityWatcher::onClockJumped()
{
#if defined(Q_OS_LINUX)
    std::uint64_t expirations = 0;
    // A cancelled timer reads ECANCELED; reading clears the report.
    while (::read(m_clockJumpFd, &expirations, sizeof expirations) < 0 && errno == EINTR) { }
    // Both elapsed times are read before watchClockJumps runs, since it overwrites the baselines.
    const qint64 wallElapsed = QDateTime::currentMSecsSinceEpoch() - m_armedWallMs;
    const qint64 steadyElapsed = m_armedSteady.elapsed();
    if (!watchClockJumps()) {
        // The report is gone for good: compare the clocks on a tick from now on.
        m_clockJumps->setEnabled(false);
        m_lastTick = m_options.wallClockMs();
        m_timer = m_options.clock->createTimer(true, [this] { tick(); });
        m_timer->start(WAKE_CHECK_INTERVAL_MS);
    }
    onClocksCompared(wallElapsed, steadyElapsed);
#endif
}

} // namespace kelo::messaging
