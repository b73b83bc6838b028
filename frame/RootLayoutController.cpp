/*
 * Decides what the app shell shows: a phase (consent, loading, ready) and an overlay (none,
 * spinner, error). update() recomputes both whenever consent, fonts, auth status or the island
 * count state changes, and signals fire only on real changes. start() must run once to prepare the
 * environment and hydrate consent. From then on, each change of consent status triggers either the
 * post-consent work or the consent analytics event.
 */
#include "RootLayoutController.h"

#include "frame/ConsentStore.h"
#include "shell/QmlSingleton.h"

namespace kelo::frame {

QString resolveAppShellPhase(const QString &consentStatus, bool fontsLoaded, const QString &authStatus)
{
    // Consent is checked first, so without it the phase is "consent" even while fonts or auth are
    // still loading.
    if (consentStatus != QLatin1String("granted")) {
        return QStringLiteral("consent");
    }
    if (!fontsLoaded || authStatus == QLatin1String(AUTH_STATUS_LOADING)) {
        return QStringLiteral("loading");
    }
    return QStringLiteral("ready");
}

RootLayoutController::RootLayoutController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (m_options.consent != nullptr) {
        connect(m_options.consent, &ConsentStore::statusChanged, this, &RootLayoutController::onConsentStatus);
    }
}

RootLayoutController *RootLayoutController::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<RootLayoutController>(js);
}

QString RootLayoutController::consentStatus() const
{
    // Without a consent store, consent counts as granted.
    return m_options.consent != nullptr ? m_options.consent->status() : QStringLiteral("granted");
}

void RootLayoutController::start()
{
    // Repeated calls are ignored, so environment setup and hydration happen only once.
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_options.ensureEnvironmentReady) {
        m_options.ensureEnvironmentReady();
    }
    if (m_options.consent != nullptr) {
        m_options.consent->hydrate();
    }
    // Handles the status held right after hydration, whether or not a statusChanged signal fired
    // for it.
    onConsentStatus();
}

void RootLayoutController::onConsentStatus()
{
    const QString status = consentStatus();
    // Before start() only the view state updates; afterwards, post-consent work and session
    // bootstrap run each time the status turns to "granted" from another value.
    if (m_started && status != m_lastConsentStatus) {
        m_lastConsentStatus = status;
        if (status == QLatin1String("granted")) {
            if (m_options.postConsent != nullptr) {
                m_options.postConsent->run();
            }
            if (m_options.bootstrapSession) {
                m_options.bootstrapSession();
            }
        } else if (status == QLatin1String("required") && !m_consentShowSent) {
            // The app_consent_show event is sent at most once per controller.
            m_consentShowSent = true;
            if (m_options.track) {
                m_options.track(QStringLiteral("app_consent_show"), {});
            }
        }
    }
    update();
}

void RootLayoutController::setFontsLoaded(bool loaded)
{
    m_fontsLoaded = loaded;
    update();
}

void RootLayoutController::setAuthStatus(const QString &status)
{
    m_authStatus = status;
    update();
}

void RootLayoutController::setIslandCountState(bool known, bool error)
{
    m_countKnown = known;
    m_countError = error;
    update();
}

void RootLayoutController::retryIslandCount()
{
    if (m_options.retryIslandCount) {
        m_options.retryIslandCount();
    }
}

void RootLayoutController::update()
{
    const QString phase = resolveAppShellPhase(consentStatus(), m_fontsLoaded, m_authStatus);
    if (phase != m_phase) {
        m_phase = phase;
        emit phaseChanged(m_phase);
        // app_interactive_ready is tracked only once. Its duration_ms is the clock's now minus
        // startedAt, with now taken as 0 when no clock is given.
        if (m_phase == QLatin1String("ready") && !m_readySent) {
            m_readySent = true;
            if (m_options.track) {
                const qint64 now = m_options.now ? m_options.now() : 0;
                m_options.track(QStringLiteral("app_interactive_ready"),
                    {{QStringLiteral("duration_ms"), now - m_options.startedAt},
                        {QStringLiteral("consent_status"), consentStatus()},
                        {QStringLiteral("auth_status"), m_authStatus}});
            }
        }
    }
    const bool authed = m_authStatus == QLatin1String(AUTH_STATUS_AUTHED);
    QString overlay = QStringLiteral("none");
    // The error overlay beats the spinner. Authed with a count error shows "error" whatever
    // `known` is; authed with an unknown count, or auth still loading, shows the spinner; signed
    // out without loading shows none.
    if (authed && m_countError) {
        overlay = QStringLiteral("error");
    } else if (m_authStatus == QLatin1String(AUTH_STATUS_LOADING) || (authed && !m_countKnown)) {
        overlay = QStringLiteral("spinner");
    }
    if (overlay != m_overlay) {
        m_overlay = overlay;
        emit overlayChanged();
    }
}

} // namespace kelo::frame
