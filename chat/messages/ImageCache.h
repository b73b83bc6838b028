#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kelo::chat {

// Decoded pictures of the image bubbles, kept in memory and (for remote pictures) on disk.
//
// A picture is keyed by its cache key when it has one (the object key, so that a re-signed address
// still hits) and by its address otherwise. Remote pictures are fetched only over http and https,
// through a disk cache in the user's cache folder; file: and qrc: addresses are local pictures
// (one being uploaded) and are read directly. Decoding runs off the GUI thread.
class ImageCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        QString diskCacheDir; // empty: no disk cache
        qint64 diskCacheBytes = 64LL * 1024 * 1024;
        int memoryKiB = 64 * 1024; // decoded pictures, counted by their size in memory
        qint64 maxDownloadBytes = 16LL * 1024 * 1024; // larger pictures are refused
        int maxSide = 2048; // decoded pictures are scaled down to fit this square
    };
    using Callback = std::function<void(const QImage &image)>; // a null image: it failed

    explicit ImageCache(Options options, QObject *parent = nullptr);
    // The one the composition root provides, or else one with its disk cache under the user's
    // cache folder, owned by the engine.
    static ImageCache *create(QQmlEngine *qml, QJSEngine *js);
    // The disk cache folder the default instance uses.
    static QString defaultDiskCacheDir();

    // The cache key of a picture: the trimmed key when not empty, else the address.
    static QString keyFor(const QUrl &source, const QString &cacheKey);
    // Whether an address may be loaded at all (http, https with a host; file; qrc).
    static bool acceptsSource(const QUrl &source);

    // The picture if it is decoded already.
    QImage cached(const QString &key) const;
    // Calls `done` (once, later, on this thread) with the picture, unless `context` is gone by then.
    void request(const QUrl &source, const QString &cacheKey, QObject *context, Callback done);

    int pendingCount() const { return int(m_waiting.size()); }

private:
    struct Waiter {
        QPointer<QObject> context;
        Callback done;
    };
    void decode(const QString &key, QByteArray data, QString localPath);
    void finish(const QString &key, const QImage &image);

    Options m_options;
    QNetworkAccessManager m_network;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
};

} // namespace kelo::chat
