/*
 * Gives the composed octopus picture of a costume value at a given size, and part thumbnails, from
 * three tiers in order: the in-memory LRU cache, a PNG file in the folder, and drawing through the
 * renderer. A costume value is decoded and re-encoded so that every spelling of the same costume
 * shares one memory entry and one file. Every access to the memory cache and the counters happens
 * with the mutex held, while decoding, file reading and drawing run outside it. When a value has
 * to be drawn, the result is written back to disk for the next run.
 */
#include "chat/costume/OctopusCache.h"

#include "chat/costume/CostumeCodec.h"

#include <QDir>
#include <QImageReader>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace kelo::chat {

namespace {

// The kind prefix ("o" pictures, "t" thumbnails) keeps the two apart even when an id and a value
// spell the same; e.g. ("o", v, 96x112) gives "o/96x112/v".
QString memoryKey(const QString &kind, const QString &id, QSize pixels)
{
    return QStringLiteral("%1/%2x%3/%4").arg(kind).arg(pixels.width()).arg(pixels.height()).arg(id);
}

// QCache evicts by total cost, so a null image (0 bytes) still counts as 1 rather than being free.
qsizetype costOf(const QImage &image)
{
    return std::max<qsizetype>(1, image.sizeInBytes());
}

} // namespace

OctopusCache::OctopusCache(QString folder, qsizetype memoryBytes)
    : m_folder(std::move(folder))
    , m_memory(memoryBytes)
{
}

QString OctopusCache::defaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("octo-snapshots"));
}

QString OctopusCache::filePath(const QString &key, QSize pixels) const
{
    return QDir(m_folder).filePath(QStringLiteral("%1-%2x%3.png").arg(key).arg(pixels.width()).arg(pixels.height()));
}

QImage OctopusCache::picture(const QString &value, QSize pixels)
{
    // Sizes above 2048 on either side are refused, as are empty ones, so a request cannot allocate
    // an arbitrarily large picture.
    if (pixels.isEmpty() || pixels.width() > 2048 || pixels.height() > 2048)
        return {};
    // The text as given first: a list showing the same values again parses nothing.
    const QString givenKey = memoryKey(QStringLiteral("o"), value, pixels);
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *hit = m_memory.object(givenKey)) {
            ++m_stats.memoryHits;
            return *hit;
        }
    }
    // A text that is not a costume value gives a null image and is neither drawn nor cached.
    const auto costume = decodeCostume(value);
    if (!costume)
        return {};
    const QString canonical = encodeCostume(*costume);
    const QString key = memoryKey(QStringLiteral("o"), canonical, pixels);
    // Stores under the canonical key and, when the given text differs, under the given text too;
    // QCache owns the heap copies and may evict others. Each call site holds the mutex.
    const auto remember = [&](const QImage &image) {
        m_memory.insert(key, new QImage(image), costOf(image));
        if (givenKey != key)
            m_memory.insert(givenKey, new QImage(image), costOf(image));
    };
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *hit = m_memory.object(key)) {
            ++m_stats.memoryHits;
            const QImage found = *hit;
            remember(found);
            return found;
        }
    }
    // The file name comes from the canonical value's snapshot key plus the size, so each size of a
    // costume has its own file.
    const QString file = m_folder.isEmpty() ? QString() : filePath(costumeSnapshotKey(canonical), pixels);
    if (!file.isEmpty() && QFile::exists(file)) {
        QImageReader reader(file, "png");
        QImage stored = reader.read();
        // A file of another size or a damaged one is drawn again and replaced.
        if (!stored.isNull() && stored.size() == pixels) {
            // Brings the file's pixels to the format compose() produces, so memory holds one
            // format whatever the source.
            stored.convertTo(QImage::Format_ARGB32_Premultiplied);
            QMutexLocker lock(&m_mutex);
            ++m_stats.fileHits;
            remember(stored);
            return stored;
        }
    }
    // Drawing runs without the cache lock, so other lookups proceed meanwhile.
    const QImage drawn = m_renderer.compose(costume->layers(), pixels);
    {
        QMutexLocker lock(&m_mutex);
        ++m_stats.compositions;
        remember(drawn);
    }
    if (!file.isEmpty() && QDir().mkpath(m_folder)) {
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so no
        // half-written PNG is left under the final name.
        QSaveFile out(file);
        // A failed write only costs a drawing next run.
        if (out.open(QIODevice::WriteOnly) && drawn.save(&out, "png"))
            out.commit();
    }
    return drawn;
}

QImage OctopusCache::thumbnail(const QString &partId, int side)
{
    if (side <= 0 || side > 1024)
        return {};
    // Thumbnails exist only in memory; they are never written to the folder.
    const QString key = memoryKey(QStringLiteral("t"), partId, QSize(side, side));
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *hit = m_memory.object(key))
            return *hit;
    }
    const QImage drawn = m_renderer.thumbnail(partId, side);
    QMutexLocker lock(&m_mutex);
    m_memory.insert(key, new QImage(drawn), costOf(drawn));
    return drawn;
}

OctopusCache::Stats OctopusCache::stats() const
{
    QMutexLocker lock(&m_mutex);
    return m_stats;
}

void OctopusCache::clearMemory()
{
    QMutexLocker lock(&m_mutex);
    // Only the in-memory tier is emptied; PNG files in the folder stay and are read on the next
    // request.
    m_memory.clear();
}

} // namespace kelo::chat
