#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace kelo::chat {

// Where a voice clip is played from. A remote clip (http or https) with a cache key is kept in
// "voice-cache/" under the cache folder, named by voiceCacheFileName(key): an existing non-empty
// file is used; otherwise the clip is downloaded to a temporary name beside it and, on status 200,
// moved into place. On another status the remote address is used; on a download error the cached
// file if one exists, else the remote address. Everything else plays from its own address.
class VoiceSourceCache : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QUrl &source)>;

    // Clips larger than this are not cached (they play from the remote address).
    static constexpr qint64 kMaxClipBytes = 16LL * 1024 * 1024;

    // `cacheDir` is the folder that holds "voice-cache/"; empty disables caching.
    explicit VoiceSourceCache(QString cacheDir, QObject *parent = nullptr);

    // The file a clip of `cacheKey` is kept in.
    QString cachedFilePath(const QString &cacheKey) const;
    // The temporary download name for `finalPath` at `nowMs`: "<final>.tmp-<ms>-<4 base-36 chars>".
    static QString temporaryPath(const QString &finalPath, qint64 nowMs);

    // Calls `done` exactly once, later or at once, with the source to play.
    void resolve(const QUrl &uri, const QString &cacheKey, Done done);

private:
    QString m_cacheDir;
    QNetworkAccessManager m_network;
};

} // namespace kelo::chat
