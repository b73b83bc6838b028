/*
 * Backs the developer tools screen. DebugToolsServices holds the environment holder, the analytics
 * object, the address getters and the navigation callback it was built with, and relays
 * environment changes as contextChanged. DebugToolsController binds to those services through its
 * services property, turns them into lists and labels QML can read, and runs the screen's actions.
 * Besides the ping counter, its only lasting state is the health probe: m_probe holds the running
 * reply, probeHealth replaces it and finishProbe clears it, while healthText moves from empty to
 * "checking..." to a result line. Without services, every getter returns an empty value and every
 * action does nothing.
 */
#include "DebugTools.h"

#include "core/Environment.h"
#include "core/analytics/Analytics.h"
#include "shell/QmlSingleton.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kelo::debugtools {

namespace {

// The dash shown for any tracking value that is missing, blank, or of a type shown cannot print.
const QString kAbsent = QStringLiteral("—");

// Turns a JSON context value into display text. Strings are trimmed, so "  x " gives "x" and "  "
// gives the dash. Numbers go through QString::number, so 2.5 gives "2.5". Bools read "true" or
// "false". Null, arrays and objects give the dash.
QString shown(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? kAbsent : text;
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return kAbsent;
}

// One {key, value} entry of the tracking table that QML lists.
QVariantMap row(const QString &key, const QString &value)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

} // namespace

QString environmentLabel(const QString &name)
{
    if (name == u"dev") {
        return QStringLiteral("测试环境");
    }
    if (name == u"prod") {
        return QStringLiteral("线上环境");
    }
    return name;
}

// Any positive status counts as an answer, 4xx and 5xx included, so 503 gives "HTTP 503". A status
// of 0 means no HTTP response arrived and gives "error: " followed by the failure text.
QString healthLine(int httpStatus, const QString &failure)
{
    if (httpStatus > 0) {
        return QStringLiteral("HTTP %1").arg(httpStatus);
    }
    return QStringLiteral("error: ") + failure;
}

DebugToolsServices::DebugToolsServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Q_ASSERT checks only in debug builds.
    Q_ASSERT(
        m_options.environment && m_options.analytics && m_options.apiBaseUrl && m_options.wsUrl && m_options.navigate);
    // Queued: the analytics context follows the environment in a listener of its own, which may run
    // after this one.
    connect(m_options.environment, &core::EnvironmentHolder::currentEnvironmentChanged, this,
        &DebugToolsServices::contextChanged, Qt::QueuedConnection);
}

DebugToolsServices *DebugToolsServices::create(QQmlEngine *, QJSEngine *engine)
{
    return qmlSingletonFrom<DebugToolsServices>(engine);
}

DebugToolsController::DebugToolsController(QObject *parent)
    : QObject(parent)
{
}

DebugToolsController::~DebugToolsController()
{
    // Disconnecting first keeps the finished signal that abort can emit from calling finishProbe
    // on a controller that is being destroyed.
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
    }
}

void DebugToolsController::setServices(DebugToolsServices *services)
{
    if (m_services == services) {
        return;
    }
    // Drops the relay from the old services, so only the current ones can trigger contextChanged
    // here. Both signals fire even when services becomes null, so bound properties fall back to
    // their empty values.
    disconnect(m_contextConnection);
    m_services = services;
    if (m_services) {
        m_contextConnection
            = connect(m_services, &DebugToolsServices::contextChanged, this, &DebugToolsController::contextChanged);
    }
    emit servicesChanged();
    emit contextChanged();
}

QVariantList DebugToolsController::environments() const
{
    QVariantList out;
    if (!m_services) {
        return out;
    }
    const QString current = m_services->options().environment->getCurrentEnvironment();
    // Entries follow the order of core::APP_ENVIRONMENTS. An entry is marked current when its name
    // equals the holder's current name.
    for (const QString &name : core::APP_ENVIRONMENTS) {
        out.append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("label"), environmentLabel(name)},
            {QStringLiteral("current"), name == current}});
    }
    return out;
}

QString DebugToolsController::currentLabel() const
{
    return m_services ? environmentLabel(m_services->options().environment->getCurrentEnvironment()) : QString();
}

QString DebugToolsController::apiBaseUrl() const
{
    return m_services ? m_services->options().apiBaseUrl() : QString();
}

QString DebugToolsController::wsUrl() const
{
    return m_services ? m_services->options().wsUrl() : QString();
}

QVariantList DebugToolsController::trackingRows() const
{
    if (!m_services) {
        return {};
    }
    core::Analytics &analytics = *m_services->options().analytics;
    const QJsonObject context = analytics.getCommonContextForTracking();
    const std::optional<QString> deviceId = analytics.getDeviceId();
    // A missing or empty device id shows the dash. The user_id row reads the context's
    // acting_user_id field.
    return {row(QStringLiteral("device_id"), deviceId && !deviceId->isEmpty() ? *deviceId : kAbsent),
        row(QStringLiteral("user_id"), shown(context.value(u"acting_user_id"))),
        row(QStringLiteral("space_no"), shown(context.value(u"space_no"))),
        row(QStringLiteral("auth_status"), shown(context.value(u"auth_status"))),
        row(QStringLiteral("funnel_role"), shown(context.value(u"funnel_role"))),
        row(QStringLiteral("app_env"), shown(context.value(u"app_env")))};
}

QString DebugToolsController::pingLabel() const
{
    const QString label = QStringLiteral("发测试埋点");
    // With zero presses the bare label is shown. After three presses, 3 is filled into the
    // appended suffix.
    return m_pingCount == 0 ? label : label + QStringLiteral(" 已发（%1）").arg(m_pingCount);
}

void DebugToolsController::selectEnvironment(const QString &name)
{
    if (m_services) {
        m_services->options().environment->select(name);
    }
}

void DebugToolsController::probeHealth()
{
    if (!m_services) {
        return;
    }
    // Disconnecting before abort keeps the old reply's finished signal from reaching finishProbe
    // and overwriting the new probe's state. deleteLater frees the reply once control returns to
    // the event loop.
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe->deleteLater();
    }
    const QUrl url(m_services->options().apiBaseUrl() + QStringLiteral("/health"));
    // A getter that returns an empty origin yields just "/health", which has no scheme or host.
    // That case reports "error: invalid address /health" without sending anything, and clearing
    // m_probe makes probing read false.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        m_probe = nullptr;
        setHealthText(healthLine(0, QStringLiteral("invalid address %1").arg(url.toString())));
        return;
    }
    QNetworkRequest request(url);
    // The transfer timeout aborts the reply when no data moves for healthTimeoutMs, which is 10000
    // by default.
    request.setTransferTimeout(m_services->options().healthTimeoutMs);
    // Redirects are not followed, so a 301 from the origin is reported as "HTTP 301" rather than
    // as the status of its target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_probe = m_services->network().get(request);
    connect(m_probe, &QNetworkReply::finished, this, &DebugToolsController::finishProbe);
    // This is set after m_probe is assigned, so probing already reads true when healthTextChanged
    // fires.
    setHealthText(QStringLiteral("checking..."));
}

void DebugToolsController::finishProbe()
{
    QNetworkReply *reply = m_probe;
    // m_probe is cleared before the text is set, so probing is already false when
    // healthTextChanged fires. A null reply here means the probe was already replaced or released.
    m_probe = nullptr;
    if (reply == nullptr) {
        return;
    }
    reply->deleteLater();
    // When no HTTP response came back, for example on a timeout or a refused connection, the
    // status attribute is absent and toInt gives 0. That selects the error line with the reply's
    // errorString.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    setHealthText(healthLine(status, reply->errorString()));
}

void DebugToolsController::setHealthText(const QString &text)
{
    m_healthText = text;
    emit healthTextChanged();
}

void DebugToolsController::sendPing()
{
    if (!m_services) {
        return;
    }
    // The count goes up before tracking, so the first press sends n = 1.
    ++m_pingCount;
    m_services->options().analytics->safeTrack(QStringLiteral("debug_ping"), {{QStringLiteral("n"), m_pingCount}});
    emit pingCountChanged();
}

void DebugToolsController::openInviteReveal()
{
    if (m_services) {
        m_services->options().navigate(QStringLiteral("/onboarding/invite?step=reveal"));
    }
}

void DebugToolsController::openOnboardingFlow()
{
    if (m_services) {
        m_services->options().navigate(QStringLiteral("/onboarding/role"));
    }
}

} // namespace kelo::debugtools
