/*
 * Keeps at most one Playback record, replacing it on every start. The record owns the load timer
 * and the player, and destroying it stops and detaches the player. A start runs through the
 * optional source resolver (the clip cache, in `create`) before a fresh player from the factory
 * receives the source. Each playback carries an increasing id, so late callbacks from the resolver
 * or player for a replaced playback are ignored. A failure clears the playback first and then runs
 * its error callback. `currentKeyChanged` fires on every start and on each stop that clears a
 * playback.
 */
#include "VoicePlayback.h"

#include <QDir>
#include <QJSEngine>
#include <QQmlEngine>
#include <QStandardPaths>
#include <exception>

namespace kelo::chat {

struct VoicePlayback::Playback {
    // Taken from `m_nextId`; callbacks compare it to tell this playback from later ones.
    quint64 id = 0;
    QString key;
    ErrorCallback onError;
    QTimer loadTimer;
    VoicePlayer *player = nullptr; // deleted later: it may be the sender of the signal that ends it

    ~Playback()
    {
        loadTimer.stop();
        if (player != nullptr) {
            // Disconnecting before `stop` means signals the player emits while stopping reach none
            // of the playback handlers.
            QObject::disconnect(player, nullptr, nullptr, nullptr);
            try {
                player->stop();
            } catch (const std::exception &) {
                // releasing goes on regardless
            }
            player->deleteLater();
        }
    }
};

VoicePlayback::VoicePlayback(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

VoicePlayback::~VoicePlayback() = default;

VoicePlayback *VoicePlayback::create(QQmlEngine *qml, QJSEngine *js)
{
    // A provided instance gets C++ ownership, so the QML engine never deletes it.
    auto *provided = qobject_cast<VoicePlayback *>(js->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    auto *playback = new VoicePlayback({}, qml);
    auto *sources = new VoiceSourceCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), playback);
    // A new player is made for each playback.
    playback->m_options.makePlayer = [] { return std::make_unique<MediaVoicePlayer>(); };
    playback->m_options.resolveSource
        = [sources](const QUrl &uri, const QString &cacheKey, VoiceSourceCache::Done done) {
              sources->resolve(uri, cacheKey, std::move(done));
          };
    return playback;
}

QString VoicePlayback::currentKey() const
{
    return m_current ? m_current->key : QString();
}

bool VoicePlayback::isPlaying(const QString &key) const
{
    return m_current && m_current->key == key;
}

void VoicePlayback::toggle(const QString &key, const QUrl &uri, const QString &cacheKey, ErrorCallback onError)
{
    // Matching is by key only, so toggling a bubble whose clip is still loading stops it too.
    if (isPlaying(key)) {
        stop();
        return;
    }
    start(key, uri, cacheKey, std::move(onError));
}

void VoicePlayback::toggle(const QString &key, const QString &uri, const QJSValue &options)
{
    const QString cacheKey = options.property(QStringLiteral("cacheKey")).toString();
    const QJSValue onError = options.property(QStringLiteral("onError"));
    ErrorCallback callback;
    if (onError.isCallable()) {
        callback = [onError]() mutable { onError.call(); };
    }
    const QJSValue cacheKeyValue = options.property(QStringLiteral("cacheKey"));
    // A non-string `cacheKey` becomes empty, and the cache then passes the address through
    // uncached.
    toggle(key, QUrl(uri), cacheKeyValue.isString() ? cacheKey : QString(), std::move(callback));
}

void VoicePlayback::stop()
{
    if (!m_current) {
        return;
    }
    // Destroying the record stops the player and schedules its deletion.
    m_current.reset();
    emit currentKeyChanged();
}

void VoicePlayback::start(const QString &key, const QUrl &uri, const QString &cacheKey, ErrorCallback onError)
{
    // The previous playback is dropped without its own notification and without its error
    // callback; the one emit below covers it.
    m_current.reset();
    auto playback = std::make_unique<Playback>();
    Playback *raw = playback.get();
    raw->id = ++m_nextId;
    raw->key = key;
    raw->onError = std::move(onError);
    raw->loadTimer.setSingleShot(true);
    raw->loadTimer.setInterval(m_options.loadTimeoutMs);
    // With the default 8000 ms, a clip that has not reported started by then fails.
    connect(&raw->loadTimer, &QTimer::timeout, this, [this, raw] {
        if (m_current.get() == raw) {
            fail(raw);
        }
    });
    m_current = std::move(playback);
    // The timer starts before the source is resolved, so download time counts against the
    // time-out.
    raw->loadTimer.start();
    emit currentKeyChanged();

    const quint64 id = raw->id;
    // The guard covers a resolver that calls back after this object is gone; the id check drops
    // results for a stopped or replaced playback.
    const auto play = [this, guard = QPointer<VoicePlayback>(this), id](const QUrl &source) {
        if (!guard || !m_current || m_current->id != id) {
            return; // stopped or replaced while the source was found
        }
        Playback *current = m_current.get();
        std::unique_ptr<VoicePlayer> player;
        try {
            // A factory that throws is treated like one that gives no player.
            player = m_options.makePlayer ? m_options.makePlayer() : nullptr;
        } catch (const std::exception &) {
            player.reset();
        }
        if (!player || source.isEmpty()) {
            fail(current);
            return;
        }
        // The Playback now owns the player and deletes it later.
        current->player = player.release();
        connect(current->player, &VoicePlayer::started, this, [this, id] {
            if (m_current && m_current->id == id) {
                m_current->loadTimer.stop();
            }
        });
        connect(current->player, &VoicePlayer::finished, this, [this, id] {
            if (m_current && m_current->id == id) {
                stop();
            }
        });
        connect(current->player, &VoicePlayer::failed, this, [this, id] {
            if (m_current && m_current->id == id) {
                fail(m_current.get());
            }
        });
        current->player->play(source);
    };
    const bool playable = uri.isValid() && !uri.isEmpty()
        && (uri.scheme() == QLatin1String("http") || uri.scheme() == QLatin1String("https") || uri.isLocalFile());
    if (!playable) {
        play(QUrl());
        return;
    }
    if (m_options.resolveSource) {
        // The resolver may call `play` right away, before `start` returns.
        m_options.resolveSource(uri, cacheKey, play);
    } else {
        play(uri);
    }
}

void VoicePlayback::fail(Playback *playback)
{
    // Copied first, because `stop` destroys the Playback that holds the callback.
    ErrorCallback callback = playback->onError;
    stop();
    if (callback) {
        callback();
    }
}

} // namespace kelo::chat
