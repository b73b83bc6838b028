/*
 * Keeps the current user's launch configuration. sync() clears it when the user changes, shows the
 * copy cached in local storage under a per-user key, then awaits the injected fetch and, if the
 * user is still the same, caches and shows the answer. QML learns of changes through resultChanged
 * and userIdChanged, and the two setting flags are read from whatever result is held. LaunchSync
 * sits in front, turning session status updates into startSync calls while skipping repeats and
 * the loading state.
 */
#include "LaunchStore.h"

#include "core/StorageKeys.h"
#include "frame/FrameTypes.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QJsonDocument>
#include <exception>

namespace kelo::frame {

QString launchStorageKey(const std::optional<QString> &userNo)
{
    // A signed-out user is passed on as an empty string, so every signed-out session shares one
    // key.
    return core::perUserStorageKey(core::LAUNCH_RESULT_STORAGE_PREFIX, userNo.value_or(QString()));
}

std::optional<core::LaunchConfig> loadCachedLaunch(
    const core::LocalStorage &storage, const std::optional<QString> &userNo)
{
    try {
        const std::optional<QString> text = storage.get(launchStorageKey(userNo));
        if (!text) {
            return std::nullopt;
        }
        // Reads back the compact JSON written by saveCachedLaunch; any std::exception from parsing
        // or checking is caught below and gives nothing.
        return core::launchConfigSchema.parseText(text->toUtf8());
    } catch (const std::exception &) {
        return std::nullopt; // not JSON, or not a launch configuration
    }
}

void saveCachedLaunch(
    core::LocalStorage &storage, const std::optional<QString> &userNo, const core::LaunchConfig &config)
{
    try {
        const QJsonValue json = core::launchConfigSchema.toJson(config);
        storage.set(
            launchStorageKey(userNo), QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &) {
        // a cache that cannot be written is simply not there next time
    }
}

bool launchSettingEnabled(const std::optional<core::LaunchConfig> &config, const QString &settingName)
{
    if (!config || !config->settings) {
        return false;
    }
    // A missing setting or a non-object value becomes an empty object, so `enabled` is undefined
    // and the result false; only a JSON boolean true counts, so {"enabled": "true"} gives false.
    const QJsonValue enabled = config->settings->value(settingName).toObject().value(QStringLiteral("enabled"));
    return enabled.isBool() && enabled.toBool();
}

LaunchStore::LaunchStore(core::LocalStorage &storage, FetchFn fetch, QString appVersion, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_fetch(std::move(fetch))
    , m_appVersion(std::move(appVersion))
{
}

LaunchStore *LaunchStore::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<LaunchStore>(js);
}

bool LaunchStore::aiConsentEnabled() const
{
    return launchSettingEnabled(m_result, QStringLiteral("aiConsentConfig"));
}

bool LaunchStore::islandGuardEnabled() const
{
    return launchSettingEnabled(m_result, QStringLiteral("islandGuardConfig"));
}

QVariant LaunchStore::resultJson() const
{
    if (!m_result) {
        return {};
    }
    return core::launchConfigSchema.toJson(*m_result).toObject().toVariantMap();
}

void LaunchStore::setResult(std::optional<core::LaunchConfig> result)
{
    // Emits only when something was held or is now held: nothing replaced by nothing stays silent,
    // while a value replaced by an equal one still emits.
    const bool had = m_result.has_value();
    m_result = std::move(result);
    if (had || m_result) {
        emit resultChanged();
    }
}

QCoro::Task<> LaunchStore::sync(std::optional<QString> userNo)
{
    // On a user change the old result is dropped first, so one user's configuration is never shown
    // under another user's id.
    if (userNo != m_userId) {
        m_userId = userNo;
        emit userIdChanged();
        setResult(std::nullopt);
    }
    std::optional<core::LaunchConfig> cached = loadCachedLaunch(m_storage, userNo);
    // The cache only fills an empty result; a result already held for this user stays until the
    // fresh answer arrives.
    if (m_userId == userNo && !m_result && cached) {
        setResult(std::move(cached));
    }
    if (!m_fetch) {
        co_return;
    }
    try {
        // While suspended here, sync() may be called again for another user, which is why the user
        // is checked once this returns.
        core::LaunchConfig answer = co_await m_fetch(m_appVersion);
        if (m_userId != userNo) {
            co_return; // another user's turn now
        }
        // Cached before it is shown, so the next start can apply it at once.
        saveCachedLaunch(m_storage, userNo, answer);
        setResult(std::move(answer));
    } catch (const std::exception &) {
        // offline, an error code or a bad record: the cached or empty result stays
    }
}

void LaunchStore::startSync(const std::optional<QString> &userNo)
{
    startDetached(sync(userNo), {}); // sync() reports nothing and catches its own failures
}

void LaunchSync::update(const QString &status, const QString &userNo)
{
    const std::pair<QString, QString> now {status, userNo};
    // Identical repeated updates do nothing, so one session change starts at most one sync.
    if (m_last == now) {
        return;
    }
    m_last = now;
    // The loading pair is still recorded as the last one, so the next settled status always
    // differs from it and triggers a sync.
    if (status == QLatin1String(AUTH_STATUS_LOADING)) {
        return;
    }
    // Authed with an empty user number counts as signed out and syncs with no user.
    const bool signedIn = status == QLatin1String(AUTH_STATUS_AUTHED) && !userNo.isEmpty();
    m_store.startSync(signedIn ? std::optional<QString>(userNo) : std::nullopt);
}

} // namespace kelo::frame
