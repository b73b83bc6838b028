#pragma once

#include "core/session/SessionStorage.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

namespace QKeychain {
class Job;
}

Q_DECLARE_LOGGING_CATEGORY(lcSessionKeychain)

// The session's storage in the OS keychain (Secret Service on Linux, Keychain on macOS, Credential
// Manager on Windows): one entry per key, under the application identifier as the service. Nothing
// is ever written to a plain file.
//
// When the keychain cannot be used (no keychain service, access refused), the storage keeps its
// values in memory for the rest of the run and says so once, with a warning that names no value.
// Keychain operations run one after another, in the order they were asked for.
namespace kelo::session {

class KeychainSessionStorage : public QObject, public SessionStorage {
    Q_OBJECT

public:
    // `service` names the keychain entries' owner: the application identifier (applicationService())
    // in the program, a test identifier in tests.
    explicit KeychainSessionStorage(QString service, QObject *parent = nullptr);
    ~KeychainSessionStorage() override;

    QCoro::Task<std::optional<QString>> get(QString key) override;
    QCoro::Task<> set(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The application identifier, the service the program's entries are kept under.
    static QString applicationService();

    // True once the keychain failed and values live in memory for this run only.
    bool isRunOnly() const { return m_runOnly; }
    const QString &service() const { return m_service; }

private:
    // Runs the job to its end; false when the keychain could not be used (then run-only applies).
    QCoro::Task<bool> run(QKeychain::Job *job, const char *operation);
    void fallBackToMemory(const char *operation, int error, const QString &detail);

    QString m_service;
    bool m_runOnly = false;
    MemorySessionStorage m_memory;
};

} // namespace kelo::session
