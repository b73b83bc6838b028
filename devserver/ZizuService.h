#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kelo::devserver {

class Clock;
class Database;

// The island's personality reading: started from at least three chat screenshots that members
// uploaded to this service's storage, "GENERATING" for a few seconds (on the service's clock), then a
// reading picked deterministically from a small table by the island and the screenshots. Members only.
// Also records the gameplay events a client reports, once per client event id.
class ZizuService {
public:
    static constexpr int MinScreenshots = 3;
    static constexpr int MaxScreenshots = 30;
    static constexpr qint64 GenerationMs = 4000;

    // `storageOrigin` is this service's address; screenshots must be objects under its /storage/.
    ZizuService(Database &db, const Clock &clock, QString storageOrigin);

    // {status, zizu, error}: "NONE" before any reading.
    QJsonObject reading(const QString &userNo, const QString &spaceNo);
    QJsonObject start(const QString &userNo, const QString &spaceNo, const QStringList &screenshotUrls);
    // Records one event; a repeated client event id is accepted and changes nothing.
    void recordEvent(const QString &userNo, const QString &spaceNo, const QJsonObject &event);

    // The reading for `seed` (the same seed, the same reading).
    static QJsonObject readingFor(const QString &seed);

private:
    QString objectKeyOf(const QString &url) const;
    void requireMembership(const QString &userNo, const QString &spaceNo);

    Database &m_db;
    const Clock &m_clock;
    QString m_storagePrefix;
};

} // namespace kelo::devserver
