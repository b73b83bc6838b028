#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Small key-value texts kept between runs: one JSON file in the user's data directory. Every write
// replaces the file atomically (QSaveFile), so a crash leaves either the old or the new contents.
// Nothing here throws: a failed read counts as nothing stored, a failed write returns false and
// leaves the stored value as it was. Not for secrets: tokens belong in the OS keychain.
//
// Keys are those of StorageKeys.h. All use is on the GUI thread.
namespace kelo::core {

class LocalStorage {
public:
    // The file the application uses: <AppDataLocation>/local-storage.json.
    static QString defaultFilePath();

    explicit LocalStorage(QString filePath = defaultFilePath());

    std::optional<QString> get(const QString &key) const;
    bool set(const QString &key, const QString &value);
    bool remove(const QString &key);
    // Every stored key, in no particular order.
    QStringList keys() const;

    const QString &filePath() const { return m_filePath; }

private:
    void ensureLoaded() const;
    bool write(const QJsonObject &values);

    QString m_filePath;
    mutable bool m_loaded = false;
    mutable QJsonObject m_values;
};

} // namespace kelo::core
