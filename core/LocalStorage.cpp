/*
 * Keeps a flat JSON object of string values in one file, loaded lazily and rewritten whole on each
 * change. The first call to get, keys, set or remove runs ensureLoaded, which fills m_values once;
 * later calls work from memory. set and remove build a changed copy, pass it to write, and adopt
 * it into m_values only after the file was committed, so memory keeps matching the file when a
 * write fails. A missing, oversized or unreadable file yields an empty store, not an error.
 */
#include "core/LocalStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcStorage, "kelo.core.storage")

namespace kelo::core {

namespace {
// Far more than the handful of small values kept here; a bigger file is not ours.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
} // namespace

QString LocalStorage::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/local-storage.json");
}

LocalStorage::LocalStorage(QString filePath)
    : m_filePath(std::move(filePath))
{
}

// Runs its body at most once per object: m_loaded is set before any check, so a failed read is
// never retried and the store simply starts empty. Both members are mutable so that const readers
// can fill this cache.
void LocalStorage::ensureLoaded() const
{
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    // Files over 8 MiB are refused before any read, as are files that cannot be opened; either way
    // nothing is loaded and the file stays where it is.
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStorage) << "cannot read" << m_filePath << "- starting empty";
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error and a top-level array or scalar both count as unreadable.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Keep the unreadable file beside the new one instead of overwriting it later.
        const QString aside = m_filePath + QStringLiteral(".unreadable");
        // An earlier .unreadable copy is deleted first because QFile::rename does not overwrite an
        // existing target.
        QFile::remove(aside);
        file.close();
        QFile::rename(m_filePath, aside);
        qCWarning(lcStorage) << "unreadable storage file moved to" << aside;
        return;
    }
    const QJsonObject stored = document.object();
    // Only string values are kept; numbers, booleans, arrays and nested objects are dropped here,
    // so the next write leaves them out of the file.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().isString()) {
            m_values.insert(it.key(), it.value());
        }
    }
}

std::optional<QString> LocalStorage::get(const QString &key) const
{
    ensureLoaded();
    // A missing key yields an undefined QJsonValue, which fails isString and becomes nullopt.
    const QJsonValue value = m_values.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

QStringList LocalStorage::keys() const
{
    ensureLoaded();
    return m_values.keys();
}

bool LocalStorage::set(const QString &key, const QString &value)
{
    ensureLoaded();
    // Working on a copy means a failed write leaves m_values untouched; an existing key gets its
    // value replaced.
    QJsonObject next = m_values;
    next.insert(key, value);
    if (!write(next)) {
        return false;
    }
    m_values = next;
    return true;
}

bool LocalStorage::remove(const QString &key)
{
    ensureLoaded();
    // Removing an absent key succeeds without touching the file.
    if (!m_values.contains(key)) {
        return true;
    }
    QJsonObject next = m_values;
    next.remove(key);
    if (!write(next)) {
        return false;
    }
    m_values = next;
    return true;
}

bool LocalStorage::write(const QJsonObject &values)
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcStorage) << "cannot create" << info.absolutePath();
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The whole object is written each time in compact form; QSaveFile remembers a failed write
    // and makes commit return false.
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // The target is replaced only when commit succeeds; otherwise the previous file stays as it
    // was.
    if (!file.commit()) {
        qCWarning(lcStorage) << "cannot save" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

} // namespace kelo::core
