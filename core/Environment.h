#pragma once

#include "core/LocalStorage.h"
#include "core/StorageKeys.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <functional>
#include <optional>

// The service environments ("dev" and "prod"), fixed when the program is built, and the holder of
// the current one. Every address is read from the current environment at each use, so a switch in
// the debug tools takes effect for the next request or connection.
namespace kelo::core {

struct EnvironmentConfig {
    QString apiBaseUrl; // the API origin, no trailing slash
    QString wsUrl; // the same host, scheme ws/wss, path "/ws"
};

// The environment table, keyed by name.
extern const QHash<QString, EnvironmentConfig> ENVIRONMENTS;
// The order in which a picker offers them: "dev", "prod".
extern const QStringList APP_ENVIRONMENTS;
inline constexpr char DEFAULT_ENVIRONMENT[] = "prod";

// The persisted choice: "dev" or "prod", or nothing (any other text, or a storage failure).
std::optional<QString> loadPersistedEnvironment(const LocalStorage &storage);
void persistEnvironment(LocalStorage &storage, const QString &name);

// Where the holder reads and writes the persisted choice. Tests give their own functions.
struct EnvironmentPersistence {
    std::function<QCoro::Task<std::optional<QString>>()> load;
    std::function<QCoro::Task<>(QString name)> save;

    // Backed by the application's storage, which must outlive the holder.
    static EnvironmentPersistence inStorage(LocalStorage &storage);
};

// The current environment: "prod" from start until ensureEnvironmentReady() settles it, then
// changed only by applyEnvironmentSelection(). Exposed to QML as the singleton `Environment`.
class EnvironmentHolder : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Environment)
    QML_SINGLETON
    Q_PROPERTY(QString current READ getCurrentEnvironment NOTIFY currentEnvironmentChanged)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    using Listener = std::function<void(const QString &name)>;

    explicit EnvironmentHolder(EnvironmentPersistence persistence, QObject *parent = nullptr);
    static EnvironmentHolder *create(QQmlEngine *qml, QJSEngine *js);

    QString getCurrentEnvironment() const { return m_current; }
    // Does nothing for the current name or a name outside the table; otherwise switches and tells
    // every listener (a listener may unsubscribe while being called).
    void setCurrentEnvironment(const QString &name);
    // Returns the function that removes the listener.
    std::function<void()> subscribeEnvironmentChange(Listener listener);

    QString resolveApiBaseUrl() const;
    QString resolveWsUrl() const;

    // Settles the start-up environment once per run: the persisted choice, else "prod". Concurrent
    // callers share one settling; an explicit selection made meanwhile wins.
    QCoro::Task<> ensureEnvironmentReady();
    // Switches, marks the environment settled, then persists the choice (failures ignored).
    QCoro::Task<> applyEnvironmentSelection(QString name);
    // For QML (the debug tools): the same, run without waiting.
    Q_INVOKABLE void select(const QString &name);

    bool isSettled() const { return m_settled; }
    QStringList names() const { return APP_ENVIRONMENTS; }

signals:
    void currentEnvironmentChanged(const QString &name);
    void settlingFinished();

private:
    EnvironmentPersistence m_persistence;
    QString m_current = QString::fromLatin1(DEFAULT_ENVIRONMENT);
    QMap<quint64, Listener> m_listeners;
    quint64 m_nextListenerId = 0;
    bool m_settled = false;
    bool m_settling = false;
    bool m_selectionApplied = false;
};

} // namespace kelo::core
