#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace kelo::devserver {

// The service's SQLite store: one connection, opened and migrated at start. Every statement goes
// through `run` with bound parameters; a failed statement throws (the request answers 500 and the
// surrounding transaction rolls back, so nothing is half-written).
class Database {
public:
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QSqlQuery run(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row, or nothing.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &binds = {});

    void begin();
    void commit();
    void rollback();

    int schemaVersion();

private:
    void migrate();

    QString m_connectionName;
    QSqlDatabase m_db;
    int m_transactionDepth = 0;
};

// Runs the enclosing block in one transaction; rolls back unless commit() was reached. Nested guards
// join the outer transaction.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace kelo::devserver
