#include "messaging/ConnectivityWatcher.h"

#include <QNetworkInformation>
#include <stdexcept>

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
        m_options.wallClockMs = [clock] { return clock->nowMs(); };
    }
    m_lastTick = m_options.wallClockMs();
    m_timer = m_options.clock->createTimer(true, [this] { tick(); });
    m_timer->start(WAKE_CHECK_INTERVAL_MS);

    if (m_options.followNetworkInformation
        && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *info = QNetworkInformation::instance();
        m_online = info->reachability() == QNetworkInformation::Reachability::Online
            || info->reachability() == QNetworkInformation::Reachability::Unknown;
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                onReachabilityChanged(reachability == QNetworkInformation::Reachability::Online);
            });
    }
}

ConnectivityWatcher::~ConnectivityWatcher() = default;

void ConnectivityWatcher::onReachabilityChanged(bool online)
{
    const bool cameBack = online && !m_online;
    m_online = online;
    if (cameBack) {
        emit reconnectNeeded();
    }
}

void ConnectivityWatcher::tick()
{
    const qint64 now = m_options.wallClockMs();
    const qint64 late = now - m_lastTick - WAKE_CHECK_INTERVAL_MS;
    m_lastTick = now;
    if (late > WAKE_JUMP_THRESHOLD_MS) {
        emit reconnectNeeded();
    }
}

} // namespace kelo::messaging
