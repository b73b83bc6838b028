#pragma once

#include "chat/costume/OctopusRenderer.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

// The composed octopus of a costume value, drawn once per value and size: kept in memory (least
// recently used first out) and, when a folder is given, as PNG files named by the value's snapshot
// key and the size, so the next run reads instead of drawing. In-memory lookups come first, the
// file second, drawing last. Safe to use from any thread.
namespace kelo::chat {

class OctopusCache {
public:
    struct Stats {
        int compositions = 0; // pictures drawn from the layers
        int memoryHits = 0;
        int fileHits = 0;
    };

    // `folder`: where the PNG files go (created when needed); empty keeps pictures in memory only.
    // `memoryBytes`: the in-memory budget.
    explicit OctopusCache(QString folder = {}, qsizetype memoryBytes = 32 * 1024 * 1024);

    // The picture of `value` at `pixels`; a null image when `value` is not a costume value or the
    // size is empty.
    QImage picture(const QString &value, QSize pixels);
    QImage thumbnail(const QString &partId, int side);

    // The default folder: "octo-snapshots" in the application's cache location.
    static QString defaultFolder();

    Stats stats() const;
    void clearMemory();
    const QString &folder() const { return m_folder; }
    OctopusRenderer &renderer() { return m_renderer; }

private:
    QString filePath(const QString &key, QSize pixels) const;

    QString m_folder;
    OctopusRenderer m_renderer;
    mutable QMutex m_mutex;
    QCache<QString, QImage> m_memory;
    Stats m_stats;
};

} // namespace kelo::chat
