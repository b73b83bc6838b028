/*
 * Saves, loads and clears the session as JSON text under one storage key, and removes the entry
 * under the older key each time a session is loaded.
 */
#include "core/session/SessionStore.h"

#include "core/StorageKeys.h"

namespace kelo::session {

namespace {
QString currentKey()
{
    return QString::fromLatin1(core::AUTH_SESSION_STORAGE_KEY);
}
QString legacyKey()
{
    return QString::fromLatin1(core::AUTH_SESSION_LEGACY_STORAGE_KEY);
}
} // namespace

SessionStore::SessionStore(SessionStorage &storage)
    : m_storage(storage)
{
}

QCoro::Task<> SessionStore::save(AuthSession session)
{
    co_await m_storage.set(currentKey(), sessionToJsonText(session));
}

QCoro::Task<std::optional<AuthSession>> SessionStore::load()
{
    // Runs on every load, before reading; removing a key that is absent leaves things as they
    // were.
    co_await m_storage.remove(legacyKey());
    const std::optional<QString> stored = co_await m_storage.get(currentKey());
    if (!stored) {
        co_return std::nullopt;
    }
    // Text that fails validation gives nothing, just like no entry.
    co_return sessionFromJsonText(*stored);
}

QCoro::Task<> SessionStore::clear()
{
    co_await m_storage.remove(currentKey());
}

} // namespace kelo::session
