/*
 * Stores the privacy consent answer under one device-wide key and reports accept and decline
 * through the optional track callback. PostConsentBootstrap runs the consent-gated start-up steps
 * a single time.
 */
#include "ConsentStore.h"

#include "core/StorageKeys.h"
#include "shell/QmlSingleton.h"

namespace kelo::frame {

namespace {
const QString kGranted = QStringLiteral("granted");
}

bool hasGrantedConsent(const core::LocalStorage &storage)
{
    return storage.get(QString::fromLatin1(core::PRIVACY_CONSENT_STORAGE_KEY)) == kGranted;
}

bool persistGrantedConsent(core::LocalStorage &storage)
{
    return storage.set(QString::fromLatin1(core::PRIVACY_CONSENT_STORAGE_KEY), kGranted);
}

void clearConsent(core::LocalStorage &storage)
{
    storage.remove(QString::fromLatin1(core::PRIVACY_CONSENT_STORAGE_KEY));
}

ConsentStore::ConsentStore(core::LocalStorage &storage, Options options, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_options(std::move(options))
{
}

ConsentStore *ConsentStore::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<ConsentStore>(js);
}

void ConsentStore::setStatus(const QString &status)
{
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

void ConsentStore::hydrate()
{
    // The stored answer is not read: hydrate always reports granted.
    setStatus(kGranted);
}

void ConsentStore::accept()
{
    const bool persisted = persistGrantedConsent(m_storage);
    // The tracked persisted flag is the write's own result, so a failed write shows as status
    // required and persisted false.
    setStatus(persisted ? kGranted : QStringLiteral("required"));
    if (m_options.track) {
        m_options.track(QStringLiteral("app_consent_result"),
            {{QStringLiteral("action"), QStringLiteral("accept")}, {QStringLiteral("persisted"), persisted}});
    }
}

void ConsentStore::decline()
{
    if (m_options.track) {
        m_options.track(QStringLiteral("app_consent_result"),
            {{QStringLiteral("action"), QStringLiteral("decline")}, {QStringLiteral("persisted"), false}});
    }
    // decline leaves the status unchanged. Besides tracking, the exit, when given, is its only
    // effect.
    if (m_options.forceExitApp) {
        m_options.forceExitApp();
    }
}

void PostConsentBootstrap::run()
{
    if (m_ran) {
        return;
    }
    // m_ran is set before the steps run, so a step that calls run again returns at once. Empty
    // steps are skipped, and the rest run in the listed order.
    m_ran = true;
    for (const auto &step : {m_steps.startNetworkStatusTracking, m_steps.initAnalyticsCommonContext,
             m_steps.installGlobalErrorHandler, m_steps.startDeviceIdInCommonQuery}) {
        if (step) {
            step();
        }
    }
}

} // namespace kelo::frame
