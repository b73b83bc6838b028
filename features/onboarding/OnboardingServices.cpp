/*
 * Keeps the injected Options and wraps each call so that an unset function falls back to a
 * default: no tracking, the key itself as text, the system clock as time, and no known island
 * count. The role screen's display and choice and the route out of onboarding are built on these
 * wrappers. Two free helpers turn a captured exception into the text a screen shows.
 */
#include "features/onboarding/OnboardingServices.h"

#include "core/Errors.h"
#include "features/onboarding/OnboardingRules.h"
#include "shell/QmlSingleton.h"

#include <QDateTime>

namespace kelo::onboarding {

OnboardingServices::OnboardingServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

OnboardingServices *OnboardingServices::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<OnboardingServices>(js);
}

std::optional<int> OnboardingServices::groupCount() const
{
    return m_options.groupCount ? m_options.groupCount() : std::nullopt;
}

bool OnboardingServices::atLimit() const
{
    return atIslandLimit(groupCount());
}

void OnboardingServices::track(const QString &name, const QJsonObject &props) const
{
    if (m_options.track) {
        m_options.track(name, props);
    }
}

QString OnboardingServices::text(const QString &key, const QVariantMap &values) const
{
    // Without a dictionary, the key itself is shown, so a screen still displays something.
    return m_options.text ? m_options.text(key, values) : key;
}

qint64 OnboardingServices::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentMSecsSinceEpoch();
}

void OnboardingServices::roleShown()
{
    track(QStringLiteral("onboarding_role_show"),
        {{QStringLiteral("group_count"), groupCount().value_or(0)}, {QStringLiteral("at_limit"), atLimit()}});
}

void OnboardingServices::chooseRole(const QString &role)
{
    const bool inviter = role == QLatin1String("inviter");
    // A role other than the two known ones, or any choice at the limit, returns before the funnel
    // role, tracking or navigation run.
    if (atLimit() || (!inviter && role != QLatin1String("joiner"))) {
        return;
    }
    if (m_options.setFunnelRole) {
        m_options.setFunnelRole(role);
    }
    track(QStringLiteral("onboarding_role_select"), {{QStringLiteral("role"), role}});
    if (m_options.navigation.push) {
        m_options.navigation.push(inviter ? QStringLiteral("/onboarding/invite") : QStringLiteral("/onboarding/join"));
    }
}

bool OnboardingServices::canGoBack() const
{
    return m_options.navigation.canGoBack && m_options.navigation.canGoBack();
}

void OnboardingServices::leave()
{
    if (canGoBack()) {
        if (m_options.navigation.back) {
            m_options.navigation.back();
        }
        return;
    }
    if (m_options.navigation.replace) {
        // With no screen to return to, a user with at least one island goes to "/"; an unknown
        // count reads as 0 and goes to the role screen.
        m_options.navigation.replace(
            groupCount().value_or(0) > 0 ? QStringLiteral("/") : QStringLiteral("/onboarding/role"));
    }
}

QString businessMessage(const std::exception_ptr &error)
{
    // Rethrowing is how the stored exception's type is inspected; a null pointer skips it and ends
    // with the empty result.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const core::ApiResponseError &e) {
        return e.message().trimmed();
    } catch (...) {
    }
    return {};
}

QString failureText(const std::exception_ptr &error, const QString &fallback)
{
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const core::Error &e) {
        // A core::Error whose message is blank after trimming falls through to the fallback, as do
        // other exception types and a null pointer.
        if (!e.message().trimmed().isEmpty()) {
            return e.message().trimmed();
        }
    } catch (...) {
    }
    return fallback;
}

} // namespace kelo::onboarding
