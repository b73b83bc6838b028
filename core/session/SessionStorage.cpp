/*
 * Backs MemorySessionStorage with a QHash; the coroutine methods finish without suspending, and
 * peek gives the same answer synchronously.
 */
#include "core/session/SessionStorage.h"

namespace kelo::session {

QCoro::Task<std::optional<QString>> MemorySessionStorage::get(QString key)
{
    co_return peek(key);
}

QCoro::Task<> MemorySessionStorage::set(QString key, QString value)
{
    // An existing key is overwritten.
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySessionStorage::remove(QString key)
{
    // Removing a key that is not there changes nothing.
    m_values.remove(key);
    co_return;
}

std::optional<QString> MemorySessionStorage::peek(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace kelo::session
