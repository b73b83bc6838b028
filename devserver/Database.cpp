#include "devserver/Database.h"

#include "devserver/ShellsSchema.h"

#include <QSqlError>
#include <QUuid>
#include <stdexcept>

namespace kelo::devserver {

namespace {

// Each entry moves the schema one version up. Never edit an entry that has shipped; append.
const char *const kMigrations[] = {
    R"sql(
CREATE TABLE users (
  user_no TEXT PRIMARY KEY,
  phone TEXT NOT NULL UNIQUE,
  nickname TEXT,
  avatar TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE user_counter (id INTEGER PRIMARY KEY CHECK (id = 1), next_no INTEGER NOT NULL);
INSERT INTO user_counter (id, next_no) VALUES (1, 10000001);
CREATE TABLE otp_requests (
  phone TEXT PRIMARY KEY,
  sent_at INTEGER NOT NULL,
  failed_attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  user_no TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX refresh_tokens_user ON refresh_tokens (user_no);
CREATE TABLE spaces (
  space_no TEXT PRIMARY KEY,
  status TEXT NOT NULL,
  invite_code TEXT,
  inviter_user_no TEXT NOT NULL,
  partner_nickname TEXT,
  partner_avatar TEXT,
  group_conversation_id TEXT,
  agent_name TEXT NOT NULL,
  agent_avatar TEXT,
  created_at INTEGER NOT NULL,
  matched_at INTEGER
);
CREATE UNIQUE INDEX spaces_pending_code ON spaces (invite_code) WHERE status = 'PENDING';
CREATE TABLE space_counter (id INTEGER PRIMARY KEY CHECK (id = 1), next_no INTEGER NOT NULL);
INSERT INTO space_counter (id, next_no) VALUES (1, 50000001);
CREATE TABLE space_members (
  space_no TEXT NOT NULL,
  user_no TEXT NOT NULL,
  nickname TEXT,
  avatar_id TEXT,
  joined_at INTEGER NOT NULL,
  direct_ai_conversation_id TEXT,
  PRIMARY KEY (space_no, user_no)
);
CREATE INDEX space_members_user ON space_members (user_no);
CREATE TABLE conversations (
  conversation_id TEXT PRIMARY KEY,
  type TEXT NOT NULL,
  space_no TEXT,
  title TEXT,
  last_seq INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE participants (
  participant_id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL,
  participant_type TEXT NOT NULL,
  user_no TEXT,
  display_name TEXT,
  avatar TEXT,
  role TEXT,
  read_seq INTEGER NOT NULL DEFAULT 0,
  joined_at INTEGER NOT NULL
);
CREATE INDEX participants_conversation ON participants (conversation_id);
CREATE INDEX participants_user ON participants (user_no);
CREATE TABLE messages (
  message_id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  sender_participant_id TEXT,
  sender_endpoint_id TEXT,
  client_message_id TEXT,
  message_type TEXT NOT NULL,
  payload_schema TEXT,
  payload TEXT NOT NULL,
  preview TEXT NOT NULL,
  status TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  received_at INTEGER NOT NULL,
  edited_at INTEGER,
  recalled_at INTEGER,
  quoted_message_id TEXT,
  UNIQUE (conversation_id, seq)
);
CREATE UNIQUE INDEX messages_client_id ON messages (conversation_id, sender_participant_id, client_message_id)
  WHERE client_message_id IS NOT NULL;
CREATE TABLE endpoints (
  endpoint_id TEXT PRIMARY KEY,
  user_no TEXT NOT NULL,
  install_id TEXT NOT NULL,
  client_type TEXT,
  device_fingerprint TEXT,
  updated_at INTEGER NOT NULL,
  UNIQUE (user_no, install_id)
);
CREATE TABLE feedback (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_no TEXT,
  content TEXT NOT NULL,
  category TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE objects (
  object_key TEXT PRIMARY KEY,
  user_no TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE group_invites (
  code TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL UNIQUE,
  created_by TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql",
    kShellsMigration,
    R"sql(
CREATE TABLE reminders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  conversation_id TEXT NOT NULL,
  creator_user_no TEXT NOT NULL,
  creator_name TEXT,
  title TEXT NOT NULL,
  schedule_type TEXT NOT NULL,
  time_of_day TEXT,
  days_of_week TEXT,
  run_at INTEGER,
  interval_minutes INTEGER,
  timezone TEXT NOT NULL,
  status TEXT NOT NULL,
  intensity TEXT NOT NULL DEFAULT 'LOW',
  next_run_at INTEGER,
  last_run_at INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX reminders_conversation ON reminders (conversation_id);
CREATE INDEX reminders_due ON reminders (status, next_run_at);
)sql",
};

// Splits a migration script on every ';' and drops blank pieces, so a migration must not contain a
// semicolon inside a statement, such as in a string literal or a trigger body.
QStringList splitStatements(const QString &script)
{
    QStringList out;
    for (const QString &part : script.split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

} // namespace

// A random UUID in the connection name keeps several Database objects, such as those in tests,
// from sharing one entry in Qt's global connection registry.
Database::Database(const QString &path)
    : m_connectionName(QStringLiteral("kelo-devserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open())
        throw std::runtime_error("cannot open the database: " + m_db.lastError().text().toStdString());
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    // An in-memory database skips the WAL and synchronous settings, which only concern a file on
    // disk.
    if (path != QLatin1String(":memory:")) {
        run(QStringLiteral("PRAGMA journal_mode = WAL"));
        run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    // Migration runs last, after foreign keys are switched on, so every script runs with the same
    // settings as later requests.
    migrate();
}

Database::~Database()
{
    m_db.close();
    // The handle is released before removeDatabase, since Qt expects no QSqlDatabase to still
    // refer to a connection when it is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        throw std::runtime_error("statement failed to prepare: " + query.lastError().text().toStdString());
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error("statement failed: " + query.lastError().text().toStdString());
    return query;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = run(sql, binds);
    // No row gives nullopt. A row whose first column is NULL gives a QVariant holding null, so a
    // caller that tests only the optional treats it as present.
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

void Database::begin()
{
    // Depth example: the outer begin goes from 0 to 1 and opens the transaction, and an inner
    // begin goes from 1 to 2. The inner commit goes back to 1 and does nothing; only the outer
    // commit, reaching 0, commits.
    if (m_transactionDepth++ == 0 && !m_db.transaction())
        throw std::runtime_error("cannot begin a transaction");
}

void Database::commit()
{
    if (--m_transactionDepth == 0 && !m_db.commit())
        throw std::runtime_error("cannot commit");
}

void Database::rollback()
{
    // An inner rollback only lowers the depth and leaves the outcome to the outermost level.
    if (--m_transactionDepth == 0)
        m_db.rollback();
}

int Database::schemaVersion()
{
    // A fresh file reports 0, so every migration runs on it.
    return scalar(QStringLiteral("PRAGMA user_version")).value_or(0).toInt();
}

void Database::migrate()
{
    const int target = static_cast<int>(std::size(kMigrations));
    // Starts at the stored version, so a database at version 2 with three entries runs only the
    // third script. Each step sets user_version inside its own transaction, so a failing script
    // leaves the version where it was.
    for (int version = schemaVersion(); version < target; ++version) {
        Transaction tx(*this);
        for (const QString &statement : splitStatements(QString::fromUtf8(kMigrations[version])))
            run(statement);
        run(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        tx.commit();
    }
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    // A guard destroyed without commit, for instance while an exception unwinds, rolls back its
    // level.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace kelo::devserver
