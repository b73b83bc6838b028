#pragma once

#include "chat/messages/VoicePlayer.h"
#include "chat/messages/VoiceSourceCache.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace kelo::chat {

// Voice clips play one at a time across the whole program (singleton `VoicePlayback`).
//
// Toggling the message that is playing stops it; toggling any other stops the current one and
// starts that one. A bubble counts as playing from the moment it is toggled, while its clip is
// still loading too. A clip that does not start within the load time-out, or cannot be played,
// stops and its error callback runs.
class VoicePlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The message key of the current playback; empty when nothing plays.
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY currentKeyChanged)

public:
    using PlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;
    // Finds the source to play; calls back exactly once (maybe at once).
    using SourceResolver = std::function<void(const QUrl &uri, const QString &cacheKey, VoiceSourceCache::Done done)>;
    using ErrorCallback = std::function<void()>;

    struct Options {
        PlayerFactory makePlayer;
        SourceResolver resolveSource;
        int loadTimeoutMs = 8000;
    };

    explicit VoicePlayback(Options options, QObject *parent = nullptr);
    ~VoicePlayback() override;

    // The one the composition root provides, or else a Qt Multimedia one caching clips under the
    // user's cache folder, owned by the engine.
    static VoicePlayback *create(QQmlEngine *qml, QJSEngine *js);

    QString currentKey() const;
    bool isPlaying(const QString &key) const;

    void toggle(const QString &key, const QUrl &uri, const QString &cacheKey, ErrorCallback onError);
    // For QML: `options` { cacheKey, onError (a function) }.
    Q_INVOKABLE void toggle(const QString &key, const QString &uri, const QJSValue &options);
    // Stops whatever plays.
    Q_INVOKABLE void stop();

signals:
    void currentKeyChanged();

private:
    struct Playback;
    void start(const QString &key, const QUrl &uri, const QString &cacheKey, ErrorCallback onError);
    void fail(Playback *playback);

    Options m_options;
    std::unique_ptr<Playback> m_current;
    quint64 m_nextId = 0;
};

} // namespace kelo::chat
