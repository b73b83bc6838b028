#pragma once

#include "core/LocalStorage.h"
#include "core/records/LaunchRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <optional>

namespace kelo::frame {

// The cache key of a user's launch configuration ("anon" when signed out).
QString launchStorageKey(const std::optional<QString> &userNo);
// The cached configuration when it is there, is JSON and passes the record's checks; else nothing.
std::optional<core::LaunchConfig> loadCachedLaunch(
    const core::LocalStorage &storage, const std::optional<QString> &userNo);
// Writes the configuration's JSON; failures are ignored.
void saveCachedLaunch(
    core::LocalStorage &storage, const std::optional<QString> &userNo, const core::LaunchConfig &config);

// Whether `enabled` of the named object in the configuration's settings is exactly true.
bool launchSettingEnabled(const std::optional<core::LaunchConfig> &config, const QString &settingName);

// The launch configuration of the current user, fetched at start-up and after every change of user
// and cached per user so its settings apply at once on the next start. Exposed to QML as the
// singleton `LaunchStore`.
class LaunchStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariant result READ resultJson NOTIFY resultChanged)
    Q_PROPERTY(QVariant userId READ userIdValue NOTIFY userIdChanged)
    // useAiConsentEnabled / useIslandGuardEnabled
    Q_PROPERTY(bool aiConsentEnabled READ aiConsentEnabled NOTIFY resultChanged)
    Q_PROPERTY(bool islandGuardEnabled READ islandGuardEnabled NOTIFY resultChanged)

public:
    // Asks the service for the configuration (callLaunch) with the given app version.
    using FetchFn = std::function<QCoro::Task<core::LaunchConfig>(QString appVersion)>;

    LaunchStore(core::LocalStorage &storage, FetchFn fetch, QString appVersion, QObject *parent = nullptr);
    static LaunchStore *create(QQmlEngine *qml, QJSEngine *js);

    const std::optional<core::LaunchConfig> &result() const { return m_result; }
    const std::optional<QString> &userId() const { return m_userId; }
    bool aiConsentEnabled() const;
    bool islandGuardEnabled() const;

    // Shows the cached configuration for `userNo` at once, then the service's answer. An answer that
    // arrives after the user changed is dropped; a failed call leaves what is shown. Never throws.
    QCoro::Task<> sync(std::optional<QString> userNo);
    // The same, without waiting.
    void startSync(const std::optional<QString> &userNo);

signals:
    void resultChanged();
    void userIdChanged();

private:
    QVariant resultJson() const;
    QVariant userIdValue() const { return m_userId ? QVariant(*m_userId) : QVariant(); }
    void setResult(std::optional<core::LaunchConfig> result);

    core::LocalStorage &m_storage;
    FetchFn m_fetch;
    QString m_appVersion;
    std::optional<core::LaunchConfig> m_result;
    std::optional<QString> m_userId;
};

// useLaunchSync: syncs the launch store whenever the session status or user number changes, except
// while the session is still loading.
class LaunchSync {
public:
    explicit LaunchSync(LaunchStore &store)
        : m_store(store)
    {
    }
    void update(const QString &status, const QString &userNo);

private:
    LaunchStore &m_store;
    std::optional<std::pair<QString, QString>> m_last;
};

} // namespace kelo::frame
