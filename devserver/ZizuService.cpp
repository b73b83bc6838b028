/*
 * Serves an island's personality reading and stores gameplay events, both in SQLite tables it
 * creates when it is constructed. start checks that every screenshot URL names a storage object
 * uploaded by a member of the island. It then upserts one row per island, holding a seed built
 * from the island number and the URLs, plus the start time. reading reports GENERATING until
 * GenerationMs has passed on the injected clock, then returns what readingFor derives from that
 * seed. Every public call first checks membership through space_members, and recordEvent inserts
 * each event once per user and client event id.
 */
#include "devserver/ZizuService.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace kelo::devserver {

namespace {

// One table entry: raw UTF-8 texts that readingFor copies into the reading's zizu_type,
// zizu_description, reasoning, roast_execution and octopus_alias fields.
struct ReadingType {
    const char *type;
    const char *description;
    const char *reasoning;
    const char *roast;
    const char *alias;
};

// The readings this service gives, picked by the island and its screenshots.
constexpr ReadingType kTypes[] = {
    {"Slow Burn", "You two warm up quietly and then never cool down.",
        "Long gaps, then long threads: you save the good stuff for each other.",
        "One of you types three paragraphs; the other answers with a sticker. It works.", "Ember"},
    {"Twin Flames", "Same jokes, same timing, same late-night snacks.",
        "You finish each other's sentences, sometimes before the first one is sent.",
        "Your chat is 40% inside jokes nobody else will ever decode.", "Spark"},
    {"Anchor & Kite", "One keeps you grounded, the other keeps you flying.",
        "Plans come from one side, wild ideas from the other, and both land somewhere good.",
        "One of you has a spreadsheet for the weekend. The other has vibes.", "Harbor"},
    {"Night Owls", "Your best talks happen after midnight.",
        "Most of your messages are sent when everyone else is asleep.",
        "Good morning texts at 2 pm. Good night texts at 4 am.", "Moonbeam"},
};

// zizu_readings keeps one row per island, so a new start replaces the previous reading.
// gameplay_events is keyed by island, user and client event id, which lets recordEvent's INSERT OR
// IGNORE drop repeats.
void ensureTables(Database &db)
{
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS zizu_readings (space_no TEXT PRIMARY KEY, started_by TEXT NOT "
                          "NULL, seed TEXT NOT NULL, started_at INTEGER NOT NULL)"));
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS gameplay_events (space_no TEXT NOT NULL, user_no TEXT NOT NULL, "
                          "client_event_id TEXT NOT NULL, conversation_id TEXT NOT NULL, gameplay_type TEXT NOT NULL, "
                          "action TEXT NOT NULL, result TEXT, created_at INTEGER NOT NULL, PRIMARY KEY (space_no, "
                          "user_no, client_event_id))"));
}

// Returns the string field unchanged, not trimmed. It rejects a missing or non-string value, one
// that is only whitespace, and one longer than maxChars UTF-16 units, measured before trimming.
QString requiredField(const QJsonObject &event, const QString &name, int maxChars)
{
    const QJsonValue value = event.value(name);
    if (!value.isString() || value.toString().trimmed().isEmpty() || value.toString().size() > maxChars) {
        throw ApiError::badRequest(name + QStringLiteral(" is required (at most %1 characters)").arg(maxChars));
    }
    return value.toString();
}

} // namespace

ZizuService::ZizuService(Database &db, const Clock &clock, QString storageOrigin)
    : m_db(db)
    , m_clock(clock)
    , m_storagePrefix(std::move(storageOrigin) + QStringLiteral("/storage/"))
{
    // The tables are created here, so a service built on a fresh database can answer its first
    // request.
    ensureTables(m_db);
}

void ZizuService::requireMembership(const QString &userNo, const QString &spaceNo)
{
    // A non-member and an unknown island get the same not-found answer.
    if (!m_db.scalar(
            QStringLiteral("SELECT 1 FROM space_members WHERE space_no = ? AND user_no = ?"), {spaceNo, userNo})) {
        throw ApiError::notFound(QStringLiteral("No such island"));
    }
}

QJsonObject ZizuService::readingFor(const QString &seed)
{
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    // The first digest byte, read as unsigned 0 to 255, picks the entry modulo the table size: a
    // byte of 6 gives 6 % 4 = 2, the third entry. The cast keeps a byte of 128 or more from
    // becoming a negative index.
    const ReadingType &t = kTypes[static_cast<unsigned char>(digest.at(0)) % std::size(kTypes)];
    // octopus_declaration is always an empty string and image_url always null.
    return {{QStringLiteral("zizu_type"), QString::fromUtf8(t.type)},
        {QStringLiteral("reasoning"), QString::fromUtf8(t.reasoning)},
        {QStringLiteral("zizu_description"), QString::fromUtf8(t.description)},
        {QStringLiteral("roast_execution"), QString::fromUtf8(t.roast)},
        {QStringLiteral("octopus_alias"), QString::fromUtf8(t.alias)},
        {QStringLiteral("octopus_declaration"), QString()}, {QStringLiteral("image_url"), QJsonValue::Null}};
}

QJsonObject ZizuService::reading(const QString &userNo, const QString &spaceNo)
{
    requireMembership(userNo, spaceNo);
    QSqlQuery row
        = m_db.run(QStringLiteral("SELECT seed, started_at FROM zizu_readings WHERE space_no = ?"), {spaceNo});
    if (!row.next()) {
        return {{QStringLiteral("status"), QStringLiteral("NONE")}, {QStringLiteral("zizu"), QJsonValue::Null},
            {QStringLiteral("error"), QJsonValue::Null}};
    }
    // Example: a start at 10000 ms is GENERATING at 13999 and SUCCESS from 14000 on. Elapsed time
    // is measured on m_clock, so a test clock can move it.
    const bool done = m_clock.nowMs() - row.value(1).toLongLong() >= GenerationMs;
    return {{QStringLiteral("status"), done ? QStringLiteral("SUCCESS") : QStringLiteral("GENERATING")},
        {QStringLiteral("zizu"), done ? QJsonValue(readingFor(row.value(0).toString())) : QJsonValue::Null},
        {QStringLiteral("error"), QJsonValue::Null}};
}

// Returns the object key after the storage prefix. It returns an empty string when the URL lies
// outside the prefix, the key is empty or the key contains "..", and start treats that as an
// unknown object.
QString ZizuService::objectKeyOf(const QString &url) const
{
    if (!url.startsWith(m_storagePrefix)) {
        return {};
    }
    const QString key = url.mid(m_storagePrefix.size());
    return key.contains(QLatin1String("..")) || key.isEmpty() ? QString() : key;
}

QJsonObject ZizuService::start(const QString &userNo, const QString &spaceNo, const QStringList &screenshotUrls)
{
    requireMembership(userNo, spaceNo);
    // The count includes repeats: the same URL given three times passes the minimum, and each copy
    // is checked below.
    if (screenshotUrls.size() < MinScreenshots || screenshotUrls.size() > MaxScreenshots) {
        throw ApiError::badRequest(
            QStringLiteral("screenshotUrls needs %1 to %2 screenshots").arg(MinScreenshots).arg(MaxScreenshots));
    }
    // Each screenshot is an object in this service's storage, uploaded by a member of the island.
    for (const QString &url : screenshotUrls) {
        const QString key = objectKeyOf(url);
        // An owner is found only when the key is in objects and its uploader is a member of this
        // island. Any URL failing that rejects the whole start before anything is written.
        const auto owner = key.isEmpty()
            ? std::nullopt
            : m_db.scalar(
                QStringLiteral("SELECT o.user_no FROM objects o JOIN space_members m ON m.user_no = o.user_no "
                               "WHERE o.object_key = ? AND m.space_no = ?"),
                {key, spaceNo});
        if (!owner) {
            throw ApiError::badRequest(QStringLiteral("screenshotUrls has a picture this island did not upload"));
        }
    }
    // The URLs are joined in the order given, so the same screenshots in another order make
    // another seed and may give another reading.
    const QString seed = spaceNo + QLatin1Char('|') + screenshotUrls.join(QLatin1Char('|'));
    // The upsert replaces the island's reading and restarts its timer, so calling start again puts
    // the island back into GENERATING.
    m_db.run(QStringLiteral("INSERT INTO zizu_readings (space_no, started_by, seed, started_at) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (space_no) DO UPDATE SET started_by = excluded.started_by, seed = "
                            "excluded.seed, started_at = excluded.started_at"),
        {spaceNo, userNo, seed, m_clock.nowMs()});
    // Right after the write the elapsed time is normally 0, so this answer is GENERATING.
    return reading(userNo, spaceNo);
}

void ZizuService::recordEvent(const QString &userNo, const QString &spaceNo, const QJsonObject &event)
{
    requireMembership(userNo, spaceNo);
    const QString conversationId = requiredField(event, QStringLiteral("conversationId"), 100);
    const QString type = requiredField(event, QStringLiteral("gameplayType"), 40);
    const QString action = requiredField(event, QStringLiteral("action"), 40);
    const QString clientEventId = requiredField(event, QStringLiteral("clientEventId"), 100);
    // result may be missing, null or an object; anything else is rejected.
    const QJsonValue result = event.value(QStringLiteral("result"));
    if (!result.isUndefined() && !result.isNull() && !result.isObject()) {
        throw ApiError::badRequest(QStringLiteral("result must be an object"));
    }
    // A missing or null result serializes as an empty object here. That passes the size check, but
    // the value stored below is SQL NULL.
    const QByteArray resultText = QJsonDocument(result.toObject()).toJson(QJsonDocument::Compact);
    // The limit is 16384 bytes of compact UTF-8 JSON.
    if (resultText.size() > 16 * 1024) {
        throw ApiError::badRequest(QStringLiteral("result is too large"));
    }
    // A row with the same island, user and client event id is ignored even when its other fields
    // differ, so a client can resend an event without creating a second row.
    m_db.run(
        QStringLiteral("INSERT OR IGNORE INTO gameplay_events (space_no, user_no, client_event_id, "
                       "conversation_id, gameplay_type, action, result, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {spaceNo, userNo, clientEventId, conversationId, type, action,
            result.isObject() ? QVariant(QString::fromUtf8(resultText)) : QVariant(), m_clock.nowMs()});
}

} // namespace kelo::devserver
