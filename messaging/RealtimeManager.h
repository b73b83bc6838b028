#pragma once

#include "messaging/AppRealtime.h"
#include "messaging/RealtimeClient.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <memory>

// The app-wide owner of the current realtime client. It relays the current client's status and
// events and asks subscribers to resynchronise after every (re)connection. Callbacks of a client it
// has let go reach nobody.
namespace kelo::messaging {

struct RealtimeManagerOptions {
    RealtimeClientFactory createClient; // required
    // Records an analytics event; must not throw. Optional.
    std::function<void(const QString &event, const QJsonObject &properties)> track;
};

class RealtimeManager : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RealtimeManager)
    QML_UNCREATABLE("provided by the application")
    Q_PROPERTY(QString status READ getStatus NOTIFY statusChanged)

public:
    explicit RealtimeManager(RealtimeManagerOptions options, QObject *parent = nullptr);
    ~RealtimeManager() override;

    // Creates the current client when there is none, then connects it.
    void connect();
    // Lets the current client go and closes it; the status becomes "closed".
    void close();
    // "idle" before the first client.
    QString getStatus() const { return m_status; }
    void setAppState(const QString &state);
    // Calls every resync subscriber (resyncRequested).
    void requestResync();

    bool hasClient() const { return m_client != nullptr; }

signals:
    void statusChanged(const QString &status);
    void outboxEvent(const kelo::core::ImOutboxEvent &event);
    void resyncRequested();

private:
    void onClientStatus(quint64 clientId, const QString &status);

    RealtimeManagerOptions m_options;
    std::unique_ptr<RealtimeClient> m_client;
    quint64 m_clientId = 0;
    QString m_status = QString::fromLatin1(WS_STATUS_IDLE);
};

} // namespace kelo::messaging
