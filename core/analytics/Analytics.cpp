/*
 * Builds analytics events by layering a common context, a network snapshot and per-event
 * properties, then hands each to an AnalyticsSink. The context in m_context follows
 * setAnalyticsUser, setFunnelRole, applySession and an environment subscription made in
 * initAnalyticsCommonContext. The snapshot in m_network follows QNetworkInformation signals
 * between startNetworkStatusTracking and stopNetworkStatusTracking. Free helpers turn user texts
 * and exceptions into event properties. Calls into the sink are wrapped so that their exceptions
 * are logged or dropped before reaching the caller.
 */
#include "core/analytics/Analytics.h"

#include "core/Environment.h"
#include "core/Errors.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <cmath>

Q_LOGGING_CATEGORY(lcAnalytics, "kelo.core.analytics")

namespace kelo::core {

namespace {

// Only the exact name "prod" maps to "release"; every other environment name reports "dev".
QString appEnvFor(const QString &environment)
{
    return environment == QLatin1String("prod") ? QStringLiteral("release") : QStringLiteral("dev");
}

// Empty text becomes JSON null, so events carry null rather than an empty string for a missing
// value.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Turns a code of either JSON kind into text. A whole number under 1e15 in magnitude prints
// without a decimal point (42001.0 gives "42001"); other finite numbers use 17 significant digits
// (1.5 gives "1.5"). A blank string, NaN, infinity, undefined or any other kind gives null.
QJsonValue codeText(const QJsonValue &code)
{
    if (code.isString()) {
        return textOrNull(code.toString().trimmed());
    }
    if (code.isDouble() && std::isfinite(code.toDouble())) {
        const double value = code.toDouble();
        return value == std::trunc(value) && std::fabs(value) < 1e15 ? QString::number(static_cast<qint64>(value))
                                                                     : QString::number(value, 'g', 17);
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject NetworkSnapshot::toProps() const
{
    return {{QStringLiteral("network_type"), type},
        {QStringLiteral("network_subtype"), subtype ? QJsonValue(*subtype) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("is_internet_reachable"), reachable}};
}

// Disconnected returns at once with type "none", skipping the medium; Local and Site count as
// unreachable but still report a medium; Unknown keeps "unknown". Example: Online with WiFi gives
// type "wifi", reachable "true", subtype null.
NetworkSnapshot networkSnapshotFrom(int reachability, int transportMedium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    NetworkSnapshot snapshot;
    switch (static_cast<R>(reachability)) {
    case R::Online:
        snapshot.reachable = QStringLiteral("true");
        break;
    case R::Disconnected:
        snapshot.reachable = QStringLiteral("false");
        snapshot.type = QStringLiteral("none");
        return snapshot;
    case R::Local:
    case R::Site:
        snapshot.reachable = QStringLiteral("false");
        break;
    case R::Unknown:
        break;
    }
    switch (static_cast<M>(transportMedium)) {
    case M::Ethernet:
        snapshot.type = QStringLiteral("ethernet");
        break;
    case M::Cellular:
        snapshot.type = QStringLiteral("cellular");
        snapshot.subtype = QStringLiteral("unknown"); // the platform does not say which generation
        break;
    case M::WiFi:
        snapshot.type = QStringLiteral("wifi");
        break;
    case M::Bluetooth:
        snapshot.type = QStringLiteral("bluetooth");
        break;
    case M::Unknown:
        break;
    }
    return snapshot;
}

QString truncateCodePoints(const QString &text, int max)
{
    int points = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A valid surrogate pair counts as one code point and a lone surrogate as one, and the cut
        // falls between points, so a pair is never split. Example: max 1 on an emoji followed by
        // "a" returns just the two-unit emoji.
        if (points == max) {
            return text.left(i);
        }
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        ++points;
    }
    return text;
}

QJsonObject truncateAnalyticsText(const QString &text)
{
    // Counted in code points like truncateCodePoints, so text_length reports the full original
    // length even when the text is cut.
    const qsizetype length = text.toUcs4().size();
    const bool truncated = length > ANALYTICS_TEXT_MAX_CHARS;
    return {{QStringLiteral("text"), truncated ? truncateCodePoints(text, ANALYTICS_TEXT_MAX_CHARS) : text},
        {QStringLiteral("text_length"), length}, {QStringLiteral("text_truncated"), truncated}};
}

QJsonObject resolveErrorProps(const std::exception &error)
{
    QString message;
    QJsonValue code(QJsonValue::Undefined);
    // The project's own Error supplies a separate code and message; any other std::exception has
    // only what(), read as UTF-8, and its undefined code becomes null through codeText.
    if (const auto *ours = dynamic_cast<const Error *>(&error)) {
        message = ours->message();
        code = ours->code();
    } else {
        message = QString::fromUtf8(error.what());
    }
    return {{QStringLiteral("error_code"), codeText(code)},
        {QStringLiteral("error_message"), textOrNull(message.trimmed())}};
}

QJsonObject resolveErrorProps(const std::exception_ptr &error)
{
    if (error) {
        try {
            // Rethrowing is the way to inspect an exception_ptr; a null pointer or anything not
            // derived from std::exception ends in the all-null result.
            std::rethrow_exception(error);
        } catch (const std::exception &known) {
            return resolveErrorProps(known);
        } catch (...) {
        }
    }
    return {{QStringLiteral("error_code"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error_message"), QJsonValue(QJsonValue::Null)}};
}

Analytics::Analytics(std::shared_ptr<AnalyticsSink> sink, QObject *parent)
    : QObject(parent)
    , m_sink(sink ? std::move(sink) : std::make_shared<DroppingSink>())
{
    // The context starts as signed out and "loading", with app_env from the default environment
    // until initAnalyticsCommonContext reads the current one.
    m_context = {{QStringLiteral("acting_user_id"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("space_no"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("auth_status"), QStringLiteral("loading")},
        {QStringLiteral("funnel_role"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("app_env"), appEnvFor(QString::fromLatin1(DEFAULT_ENVIRONMENT))}};
}

Analytics::~Analytics()
{
    // Ends the environment subscription, whose callback captures this, when the object goes away.
    if (m_unsubscribeEnvironment) {
        m_unsubscribeEnvironment();
    }
}

TrackedEvent Analytics::track(const QString &name, const QJsonObject &props)
{
    TrackedEvent event;
    event.name = name;
    // Each later insert overwrites an earlier key, so an event property named like a context or
    // network key wins.
    event.props = m_context;
    const QJsonObject network = m_network.toProps();
    for (auto it = network.begin(); it != network.end(); ++it) {
        event.props.insert(it.key(), it.value());
    }
    for (auto it = props.begin(); it != props.end(); ++it) {
        event.props.insert(it.key(), it.value());
    }
    event.timestamp = QDateTime::currentMSecsSinceEpoch();
    // Sink exceptions are logged and the assembled event is still returned.
    try {
        m_sink->record(event.name, event.props);
    } catch (const std::exception &error) {
        qCWarning(lcAnalytics) << "[AppLog] event" << name << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcAnalytics) << "[AppLog] event" << name << "failed";
    }
    return event;
}

std::optional<TrackedEvent> Analytics::safeTrack(const QString &name, const QJsonObject &props) noexcept
{
    try {
        return track(name, props);
    } catch (...) {
        return std::nullopt;
    }
}

void Analytics::initAnalyticsCommonContext(EnvironmentHolder &environment)
{
    m_context.insert(QStringLiteral("app_env"), appEnvFor(environment.getCurrentEnvironment()));
    // Subscribes only on the first call; later calls just refresh app_env from the holder given.
    if (!m_unsubscribeEnvironment) {
        m_unsubscribeEnvironment = environment.subscribeEnvironmentChange(
            [this](const QString &name) { m_context.insert(QStringLiteral("app_env"), appEnvFor(name)); });
    }
}

void Analytics::setAnalyticsUser(const std::optional<QString> &userNo, const QString &authStatus)
{
    m_context.insert(QStringLiteral("acting_user_id"), userNo ? QJsonValue(*userNo) : QJsonValue(QJsonValue::Null));
    // Any user change clears space_no to null.
    m_context.insert(QStringLiteral("space_no"), QJsonValue(QJsonValue::Null));
    m_context.insert(QStringLiteral("auth_status"), authStatus);
}

void Analytics::setFunnelRole(const std::optional<QString> &role)
{
    m_context.insert(QStringLiteral("funnel_role"), role ? QJsonValue(*role) : QJsonValue(QJsonValue::Null));
}

void Analytics::startNetworkStatusTracking()
{
    if (m_trackingNetwork) {
        return;
    }
    // The flag is set even when no backend loads, so a failed start is not retried until stop
    // resets it.
    m_trackingNetwork = true;
    if (QNetworkInformation::instance() == nullptr && !QNetworkInformation::loadDefaultBackend()) {
        return; // no backend on this platform: the snapshot stays "unknown"
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    if (info == nullptr) {
        return;
    }
    m_networkConnections.append(
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { refreshNetworkSnapshot(); }));
    m_networkConnections.append(
        connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { refreshNetworkSnapshot(); }));
    // Reads the current state at once instead of waiting for the first change signal.
    refreshNetworkSnapshot();
}

void Analytics::stopNetworkStatusTracking()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_networkConnections)) {
        disconnect(connection);
    }
    m_networkConnections.clear();
    m_trackingNetwork = false;
    // Back to all "unknown", so events after a stop carry no stale network state.
    m_network = NetworkSnapshot {};
}

void Analytics::refreshNetworkSnapshot()
{
    if (const QNetworkInformation *info = QNetworkInformation::instance()) {
        m_network
            = networkSnapshotFrom(static_cast<int>(info->reachability()), static_cast<int>(info->transportMedium()));
    }
}

std::optional<QString> Analytics::getDeviceId() noexcept
{
    try {
        const std::optional<QString> id = m_sink->deviceId();
        // A blank or whitespace-only id counts as none; a returned id is trimmed.
        if (id && !id->trimmed().isEmpty()) {
            return id->trimmed();
        }
    } catch (...) {
        qCWarning(lcAnalytics) << "[AppLog] device id failed";
    }
    return std::nullopt;
}

void Analytics::setAppLogUserId(const std::optional<QString> &userNo) noexcept
{
    try {
        m_sink->setUserUniqueId(userNo);
    } catch (...) {
        qCWarning(lcAnalytics) << "[AppLog] setUserUniqueId failed";
    }
}

void Analytics::applySession(const std::optional<QString> &userNo, const QString &authStatus) noexcept
{
    // A context failure is dropped so the sink still hears about the session.
    try {
        setAnalyticsUser(userNo, authStatus);
    } catch (...) {
    }
    // Any other status, such as "loading", leaves the sink's user id as it was.
    if (authStatus == QLatin1String("authed")) {
        setAppLogUserId(userNo);
    } else if (authStatus == QLatin1String("anon")) {
        setAppLogUserId(std::nullopt);
    }
}

} // namespace kelo::core
