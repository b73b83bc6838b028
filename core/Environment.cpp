/*
 * Holds the build-time environment table and the current environment, and loads and saves the
 * chosen name through injected functions. setCurrentEnvironment is the one place that changes
 * m_current and notifies subscribers and QML. ensureEnvironmentReady settles the start-up choice
 * once, and applyEnvironmentSelection records an explicit choice. The two share m_settled and
 * m_selectionApplied, so a selection made while the stored value is still loading is not
 * overwritten by it.
 */
#include "core/Environment.h"

#include "shell/QmlSingleton.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <kelo/BuildSettings.h>

Q_LOGGING_CATEGORY(lcEnvironment, "kelo.core.environment")

namespace kelo::core {

namespace {

QString withoutTrailingSlash(const char *origin)
{
    QString text = QString::fromUtf8(origin).trimmed();
    // Every trailing slash is removed, not just one, so "origin//" becomes "origin" and request
    // paths can start with "/".
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

} // namespace

const QHash<QString, EnvironmentConfig> ENVIRONMENTS = {
    {QStringLiteral("dev"), {withoutTrailingSlash(build::kApiOriginDev), QString::fromUtf8(build::kWsUrlDev)}},
    {QStringLiteral("prod"), {withoutTrailingSlash(build::kApiOriginProd), QString::fromUtf8(build::kWsUrlProd)}},
};

const QStringList APP_ENVIRONMENTS = {QStringLiteral("dev"), QStringLiteral("prod")};

std::optional<QString> loadPersistedEnvironment(const LocalStorage &storage)
{
    const std::optional<QString> stored = storage.get(QString::fromLatin1(ENVIRONMENT_STORAGE_KEY));
    // A stored name that is not in the table counts as no choice, so start-up falls back to the
    // default.
    if (stored && ENVIRONMENTS.contains(*stored)) {
        return stored;
    }
    return std::nullopt;
}

void persistEnvironment(LocalStorage &storage, const QString &name)
{
    storage.set(QString::fromLatin1(ENVIRONMENT_STORAGE_KEY), name);
}

EnvironmentPersistence EnvironmentPersistence::inStorage(LocalStorage &storage)
{
    // The lambdas keep a raw pointer, so the storage must outlive the returned functions.
    LocalStorage *target = &storage;
    return {
        [target]() -> QCoro::Task<std::optional<QString>> { co_return loadPersistedEnvironment(*target); },
        [target](QString name) -> QCoro::Task<> {
            persistEnvironment(*target, name);
            co_return;
        },
    };
}

EnvironmentHolder::EnvironmentHolder(EnvironmentPersistence persistence, QObject *parent)
    : QObject(parent)
    , m_persistence(std::move(persistence))
{
}

EnvironmentHolder *EnvironmentHolder::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<EnvironmentHolder>(js);
}

void EnvironmentHolder::setCurrentEnvironment(const QString &name)
{
    // An unchanged name returns early, so listeners and QML are not told about a switch that did
    // not happen.
    if (name == m_current) {
        return;
    }
    if (!ENVIRONMENTS.contains(name)) {
        qCWarning(lcEnvironment) << "ignoring unknown environment" << name;
        return;
    }
    m_current = name;
    // A copy, so that a listener may unsubscribe (itself or another) during the call.
    const QMap<quint64, Listener> listeners = m_listeners;
    for (const Listener &listener : listeners) {
        listener(name);
    }
    emit currentEnvironmentChanged(name);
}

std::function<void()> EnvironmentHolder::subscribeEnvironmentChange(Listener listener)
{
    // Ids only increase and are never reused, so an old unsubscribe function cannot remove a newer
    // listener.
    const quint64 id = m_nextListenerId++;
    m_listeners.insert(id, std::move(listener));
    QPointer<EnvironmentHolder> self(this);
    // The QPointer turns a call made after the holder is destroyed into a no-op.
    return [self, id] {
        if (self) {
            self->m_listeners.remove(id);
        }
    };
}

QString EnvironmentHolder::resolveApiBaseUrl() const
{
    // m_current only ever holds a name from the table, so this lookup always finds an entry.
    return ENVIRONMENTS.value(m_current).apiBaseUrl;
}

QString EnvironmentHolder::resolveWsUrl() const
{
    return ENVIRONMENTS.value(m_current).wsUrl;
}

QCoro::Task<> EnvironmentHolder::ensureEnvironmentReady()
{
    if (m_settled) {
        co_return;
    }
    // A second caller waits for the first caller's settlingFinished signal instead of loading the
    // stored value again.
    if (m_settling) {
        co_await qCoro(this, &EnvironmentHolder::settlingFinished);
        co_return;
    }
    m_settling = true;
    QPointer<EnvironmentHolder> self(this);
    std::optional<QString> stored;
    try {
        if (m_persistence.load) {
            stored = co_await m_persistence.load();
        }
    } catch (...) {
        stored.reset(); // a storage failure counts as no choice
    }
    if (!self) {
        co_return;
    }
    // If applyEnvironmentSelection ran while the load was awaited, that choice stands and
    // m_settled is already true.
    if (!m_selectionApplied) {
        setCurrentEnvironment(
            stored && ENVIRONMENTS.contains(*stored) ? *stored : QString::fromLatin1(DEFAULT_ENVIRONMENT));
        m_settled = true;
    }
    m_settling = false;
    // The signal is emitted even when a selection won, so every caller waiting above resumes.
    emit settlingFinished();
}

QCoro::Task<> EnvironmentHolder::applyEnvironmentSelection(QString name)
{
    if (!ENVIRONMENTS.contains(name)) {
        qCWarning(lcEnvironment) << "ignoring unknown environment" << name;
        co_return;
    }
    setCurrentEnvironment(name);
    // These flags are set before awaiting the save, so a settling still in progress sees the
    // selection and keeps it.
    m_selectionApplied = true;
    m_settled = true;
    try {
        if (m_persistence.save) {
            co_await m_persistence.save(name);
        }
    } catch (...) {
        // The in-memory choice stands; it is simply not remembered.
    }
}

void EnvironmentHolder::select(const QString &name)
{
    applyEnvironmentSelection(name); // runs to its end by itself; it never throws
}

} // namespace kelo::core
