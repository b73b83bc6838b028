/*
 * Keeps session values in the OS keychain through QtKeychain jobs, one per get, set or remove,
 * each driven to its end by run. run counts success and a missing entry as usable; any other error
 * makes fallBackToMemory switch the object for good to its in-memory map. After that switch every
 * call goes to m_memory. remove always clears the memory copy first, so a value kept there earlier
 * cannot come back. Jobs are children of this object and are deleted with it if still running.
 */
#include "core/session/KeychainSessionStorage.h"

#include <QCoroSignal>
#include <QPointer>
#include <kelo/BuildSettings.h>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSessionKeychain, "kelo.session.keychain")

namespace kelo::session {

namespace {

// OtherError and any value not listed give the generic text.
const char *errorName(int error)
{
    switch (error) {
    case QKeychain::NoError:
        return "no error";
    case QKeychain::EntryNotFound:
        return "entry not found";
    case QKeychain::CouldNotDeleteEntry:
        return "could not delete entry";
    case QKeychain::AccessDeniedByUser:
        return "access denied by user";
    case QKeychain::AccessDenied:
        return "access denied";
    case QKeychain::NoBackendAvailable:
        return "no keychain service available";
    case QKeychain::NotImplemented:
        return "not implemented";
    case QKeychain::OtherError:
        break;
    }
    return "keychain error";
}

} // namespace

KeychainSessionStorage::KeychainSessionStorage(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

KeychainSessionStorage::~KeychainSessionStorage() = default;

QString KeychainSessionStorage::applicationService()
{
    return QString::fromLatin1(build::kAppIdentifier);
}

QCoro::Task<std::optional<QString>> KeychainSessionStorage::get(QString key)
{
    if (m_runOnly) {
        // Once run-only, the keychain is never asked again.
        co_return m_memory.peek(key);
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(key);
    QPointer<KeychainSessionStorage> self(this);
    const bool usable = co_await run(job, "read");
    if (!self) {
        co_return std::nullopt;
    }
    if (!usable) {
        // After a failed read, memory is asked instead; it holds whatever was written since the
        // switch.
        co_return m_memory.peek(key);
    }
    // EntryNotFound counts as usable but still gives nothing, since only NoError yields the stored
    // text.
    co_return job->error() == QKeychain::NoError ? std::optional<QString>(job->textData()) : std::nullopt;
}

QCoro::Task<> KeychainSessionStorage::set(QString key, QString value)
{
    if (m_runOnly) {
        co_await m_memory.set(key, value);
        co_return;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(key);
    job->setTextData(value);
    QPointer<KeychainSessionStorage> self(this);
    const bool usable = co_await run(job, "write");
    // A failed write keeps the value in memory, so reads return it for the rest of the run.
    if (self && !usable) {
        co_await m_memory.set(key, value);
    }
}

QCoro::Task<> KeychainSessionStorage::remove(QString key)
{
    // Memory is cleared in every mode, before any keychain work.
    co_await m_memory.remove(key);
    if (m_runOnly) {
        co_return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(key);
    // The result is not needed: a failed delete switches to run-only inside run.
    co_await run(job, "delete");
}

QCoro::Task<bool> KeychainSessionStorage::run(QKeychain::Job *job, const char *operation)
{
    // The job belongs to this object: if it goes away first, the job goes with it and nothing
    // resumes here.
    job->setAutoDelete(false);
    // Turns off the library's own fallback, so an unusable keychain is reported here instead of
    // stored somewhere else.
    job->setInsecureFallback(false);
    QPointer<QKeychain::Job> guard(job);
    QPointer<KeychainSessionStorage> self(this);
    job->start();
    // Suspends until the job reports that it has finished.
    co_await qCoro(job, &QKeychain::Job::finished);
    if (!self || !guard) {
        co_return false;
    }
    // Deferred deletion keeps the job readable for the rest of this call.
    job->deleteLater();
    const QKeychain::Error error = job->error();
    // A missing entry is a normal answer, not a sign the keychain cannot be used.
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
        co_return true;
    }
    fallBackToMemory(operation, error, job->errorString());
    co_return false;
}

void KeychainSessionStorage::fallBackToMemory(const char *operation, int error, const QString &detail)
{
    // Keeps the warning to one per run.
    if (m_runOnly) {
        return;
    }
    m_runOnly = true;
    // The error text of the backend names no stored value; the values themselves are never logged.
    qCWarning(lcSessionKeychain).nospace()
        << "The OS keychain is not available (" << operation << ": " << errorName(error) << ": " << detail
        << "). The session is kept for this run only: you will need to sign in again next time.";
}

} // namespace kelo::session
