/*
 * Resolves a voice clip address to a cached local file where it can, else to the original address.
 * A keyed remote http(s) clip that is already cached returns at once. Otherwise it is downloaded
 * into a uniquely named temporary file beside the target and renamed into place on a 200 reply.
 * Each branch calls `done` once. Failures fall back to a cache file that appeared meanwhile, or to
 * the remote address.
 */
#include "VoiceSourceCache.h"

#include "chat/messages/MessageRules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <memory>

namespace kelo::chat {

namespace {

bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    // A zero-byte file counts as not cached, so an empty leftover is fetched again.
    return info.isFile() && info.size() > 0;
}

} // namespace

VoiceSourceCache::VoiceSourceCache(QString cacheDir, QObject *parent)
    : QObject(parent)
    , m_cacheDir(std::move(cacheDir))
{
}

QString VoiceSourceCache::cachedFilePath(const QString &cacheKey) const
{
    return QDir(m_cacheDir).filePath(QStringLiteral("voice-cache/") + voiceCacheFileName(cacheKey));
}

QString VoiceSourceCache::temporaryPath(const QString &finalPath, qint64 nowMs)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (int i = 0; i < 4; ++i) {
        // Four random characters plus the millisecond time keep concurrent downloads of one key in
        // separate temporary files.
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    }
    return finalPath + QStringLiteral(".tmp-") + QString::number(nowMs) + QLatin1Char('-') + suffix;
}

void VoiceSourceCache::resolve(const QUrl &uri, const QString &cacheKey, Done done)
{
    const QString key = cacheKey.trimmed();
    // A key that names only dots would point at the folder itself or its parent.
    const QString fileName = voiceCacheFileName(key);
    const bool usableName = !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..");
    // Without a key, a usable name, a cache folder or an http(s) address, the clip plays straight
    // from the original address.
    if (key.isEmpty() || !usableName || m_cacheDir.isEmpty() || !isRemoteMediaUrl(uri.toString())) {
        done(uri);
        return;
    }
    const QString finalPath = cachedFilePath(key);
    if (nonEmptyFile(finalPath)) {
        done(QUrl::fromLocalFile(finalPath));
        return;
    }
    if (!QDir().mkpath(QFileInfo(finalPath).absolutePath())) {
        done(uri);
        return;
    }
    const QString tmpPath = temporaryPath(finalPath, QDateTime::currentMSecsSinceEpoch());
    auto file = std::make_shared<QFile>(tmpPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        done(uri);
        return;
    }
    QNetworkRequest request(uri);
    // The policy refuses redirects from https to http. The 30000 ms transfer time-out aborts a
    // stalled download.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network.get(request);
    // Shared pointers let both reply handlers reach the open file and the running byte count.
    auto written = std::make_shared<qint64>(0);
    auto failedWrite = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, written, failedWrite] {
        const QByteArray chunk = reply->readAll();
        *written += chunk.size();
        // An oversized clip or a short write aborts the reply, which then finishes with an error
        // and its temporary file is removed.
        if (*written > kMaxClipBytes || file->write(chunk) != chunk.size()) {
            *failedWrite = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, file, failedWrite, finalPath, tmpPath, uri, done] {
        reply->deleteLater();
        file->write(reply->readAll());
        file->close();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || *failedWrite) {
            QFile::remove(tmpPath);
            // Another download may have completed the file meanwhile, so that file is used if it
            // is non-empty.
            done(nonEmptyFile(finalPath) ? QUrl::fromLocalFile(finalPath) : uri);
            return;
        }
        // Any other status, such as 204 or 206, leaves the download uncached.
        if (status != 200) {
            QFile::remove(tmpPath);
            done(uri);
            return;
        }
        QFile::remove(finalPath); // an empty leftover
        // QFile::rename does not overwrite, hence the removal above. If it still fails, a file
        // renamed by a parallel download is used when non-empty.
        if (!QFile::rename(tmpPath, finalPath)) {
            QFile::remove(tmpPath);
            done(nonEmptyFile(finalPath) ? QUrl::fromLocalFile(finalPath) : uri);
            return;
        }
        done(QUrl::fromLocalFile(finalPath));
    });
}

} // namespace kelo::chat
