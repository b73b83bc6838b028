/*
 * Loads pictures for the bubbles. request() first looks in the in-memory QCache. Otherwise it
 * groups callers for the same key in m_waiting, so only the first one starts a load. File and qrc
 * pictures are read directly; remote ones are fetched through the network manager, which uses its
 * disk cache when a folder is set. Decoding runs on a worker thread through readPicture. finish()
 * then stores a non-null result and calls each waiter whose context still exists. Every callback
 * runs later on this object's thread, never inside request itself.
 */
#include "ImageCache.h"

#include "chat/messages/MessageRules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QJSEngine>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace kelo::chat {

namespace {

// Reads a picture, upright, scaled down to fit `maxSide`; a null image when it cannot be read.
QImage readPicture(const QByteArray &data, const QString &localPath, int maxSide)
{
    // The buffer is declared outside the branch so it stays alive until reader.read() has finished
    // with it.
    QBuffer buffer;
    QImageReader reader;
    if (localPath.isEmpty()) {
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(localPath);
    }
    reader.setAutoTransform(true);
    // size() reads only the header; when it is unknown the picture is decoded at full size.
    // Example: 4000x3000 with maxSide 2048 is read at 2048x1536.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide)) {
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // The format conversion happens here, on the worker thread, together with decoding.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ImageCache::ImageCache(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Costs are in KiB, since finish charges each picture its byte size / 1024. A zero or negative
    // option is clamped to 1.
    m_memory.setMaxCost(std::max(1, m_options.memoryKiB));
    if (!m_options.diskCacheDir.isEmpty()) {
        // The disk cache is parented to the member network manager, so it lives as long as this
        // object.
        auto *disk = new QNetworkDiskCache(&m_network);
        disk->setCacheDirectory(m_options.diskCacheDir);
        disk->setMaximumCacheSize(m_options.diskCacheBytes);
        m_network.setCache(disk);
    }
}

ImageCache *ImageCache::create(QQmlEngine *qml, QJSEngine *js)
{
    // An instance the composition root set as a property of the JS engine, named after the class,
    // comes first. It is marked C++-owned so the engine does not delete it.
    auto *provided = qobject_cast<ImageCache *>(js->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    Options options;
    options.diskCacheDir = defaultDiskCacheDir();
    // Otherwise the QML engine is the parent and owns the new instance.
    return new ImageCache(options, qml);
}

QString ImageCache::defaultDiskCacheDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("image-cache"));
}

QString ImageCache::keyFor(const QUrl &source, const QString &cacheKey)
{
    const QString key = cacheKey.trimmed();
    // The "key:" prefix keeps cache keys apart from addresses used as keys. Example: " abc " gives
    // "key:abc"; an empty or blank key gives the address string.
    return key.isEmpty() ? source.toString() : QStringLiteral("key:") + key;
}

bool ImageCache::acceptsSource(const QUrl &source)
{
    const QString scheme = source.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        return source.isLocalFile() && !source.toLocalFile().isEmpty();
    }
    if (scheme == QLatin1String("qrc")) {
        return !source.path().isEmpty();
    }
    // Every other scheme is left to isRemoteMediaUrl.
    return isRemoteMediaUrl(source.toString());
}

QImage ImageCache::cached(const QString &key) const
{
    const QImage *image = m_memory.object(key);
    return image ? *image : QImage();
}

void ImageCache::request(const QUrl &source, const QString &cacheKey, QObject *context, Callback done)
{
    const QString key = keyFor(source, cacheKey);
    // A memory hit is still delivered through a queued call, so done never runs inside request.
    // The guard drops the call if context is destroyed first.
    if (const QImage *hit = m_memory.object(key)) {
        const QImage image = *hit;
        QMetaObject::invokeMethod(
            this,
            [guard = QPointer<QObject>(context), done = std::move(done), image] {
                if (guard) {
                    done(image);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // Every caller is queued, but only the first caller for a key starts a load; later ones wait
    // for the same finish.
    const bool inFlight = m_waiting.contains(key);
    m_waiting[key].append(Waiter {context, std::move(done)});
    if (inFlight) {
        return;
    }
    // A refused address fails through a queued finish, which also removes the waiting list just
    // added.
    if (!acceptsSource(source)) {
        QMetaObject::invokeMethod(
            this, [this, key] { finish(key, {}); }, Qt::QueuedConnection);
        return;
    }
    const QString scheme = source.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        decode(key, {}, source.toLocalFile());
        return;
    }
    if (scheme == QLatin1String("qrc")) {
        // qrc:/path maps to the Qt resource path :/path.
        decode(key, {}, QLatin1Char(':') + source.path());
        return;
    }
    QNetworkRequest request(source);
    // PreferCache lets the disk cache answer without the network when it holds the reply.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network.get(request);
    const qint64 limit = m_options.maxDownloadBytes;
    // The limit is checked against bytes received and against the announced total. Aborting makes
    // the reply finish with an error, so the picture fails.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        // deleteLater keeps the reply valid for the rest of this handler.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            finish(key, {});
            return;
        }
        decode(key, reply->readAll(), {});
    });
}

void ImageCache::decode(const QString &key, QByteArray data, QString localPath)
{
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        finish(key, watcher->result());
    });
    // data and localPath are moved into the task. finished is delivered on this object's thread,
    // where finish runs.
    watcher->setFuture(QtConcurrent::run(readPicture, std::move(data), std::move(localPath), m_options.maxSide));
}

void ImageCache::finish(const QString &key, const QImage &image)
{
    if (!image.isNull()) {
        // QCache takes ownership and may evict older pictures. It deletes a picture whose cost
        // exceeds the maximum instead of keeping it.
        m_memory.insert(key, new QImage(image), std::max<int>(1, int(image.sizeInBytes() / 1024)));
    }
    // The list is taken out before callbacks run, so a callback that requests the same key starts
    // with a fresh list.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &waiter : waiters) {
        // Waiters whose context was destroyed are skipped. The others are each called once with
        // the same image, which is null on failure.
        if (waiter.context) {
            waiter.done(image);
        }
    }
}

} // namespace kelo::chat
