#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

// Where the session is kept between runs: a small secret key-value storage. Implementations never
// throw: a failed read counts as nothing stored, a failed write or removal leaves things as they were.
namespace kelo::session {

class SessionStorage {
public:
    virtual ~SessionStorage() = default;

    virtual QCoro::Task<std::optional<QString>> get(QString key) = 0;
    virtual QCoro::Task<> set(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Kept in memory for the life of the object: for tests, and for runs without a keychain.
class MemorySessionStorage : public SessionStorage {
public:
    QCoro::Task<std::optional<QString>> get(QString key) override;
    QCoro::Task<> set(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // What is stored now, read without a coroutine.
    std::optional<QString> peek(const QString &key) const;
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

} // namespace kelo::session
